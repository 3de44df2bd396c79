#include "plimsor/plimsortool.h"

#include "core/io/bytestream.h"
#include "core/util/filereplacer.h"
#include "plimsor/filebytes.h"
#include "plimsor/statefilewalk.h"
#include "plimsor/tagsplice.h"
#include "plimsor/tagsyncframe.h"

#include <boost/program_options.hpp>

#include <climits>
#include <cstdint>
#include <exception>
#include <ostream>

namespace po = boost::program_options;

namespace {

// The UID that asks for no removal.
constexpr std::int64_t kNoRemoval = -1;

// The frame decoder says what it found wrong in a file the walk refused.
void reportBroken(const FileBytes &bytes)
{
    ByteBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    ByteStream stream(&buffer, ByteStream::BigEndian);
    Korvex::TagsyncFrame frame;
    frame.readTags(stream, [](std::size_t, Korvex::TTag &) {}, false);
}

} // namespace

PlimsorTool::PlimsorTool(std::ostream &out, std::ostream &err, FileReplacer &replacer)
    : m_out(out)
    , m_err(err)
    , m_replacer(replacer)
{
}

int PlimsorTool::run(const std::vector<std::string> &args)
{
    po::options_description options("Allowed options");
    // One-letter long names: given as --p and --r.
    options.add_options()
        ("help", "print this help")
        ("p", po::value<std::string>(), "Path - path to state.ubjson")
        ("r", po::value<std::int64_t>(), "optional - reset tag by unicalID state.ubjson");
    try {
        po::variables_map vm;
        po::store(po::command_line_parser(args).options(options).run(), vm);
        po::notify(vm);
        if (vm.count("help")) {
            m_out << options << "\n";
            return PlimsorExit::Ok;
        }
        if (!vm.count("p")) {
            m_out << options << "\n";
            return PlimsorExit::Usage;
        }
        // The UID as the listing prints it (unsigned 32-bit); -1 asks for
        // nothing.
        const std::int64_t removeUid = vm.count("r") ? vm["r"].as<std::int64_t>() : kNoRemoval;
        if (removeUid < kNoRemoval || removeUid > std::int64_t(UINT32_MAX))
            throw po::error("the UID " + std::to_string(removeUid)
                            + " of option --r is not between 0 and 4294967295");
        return runParsed(vm["p"].as<std::string>(), removeUid);
    } catch (const std::exception &e) {
        m_err << "error: " << e.what() << "\n";
        m_out << options << "\n";
        return PlimsorExit::Usage;
    } catch (...) {
        m_err << "Exception of unknown type!" << "\n";
        return PlimsorExit::Usage;
    }
}

int PlimsorTool::runParsed(const std::string &folder, std::int64_t removeUid)
{
    const std::string file = folder + "/state.ubjson";
    FileBytes bytes;
    const std::string unreadable = bytes.read(file);
    if (!unreadable.empty()) {
        m_out << "Could not read file " << file << ", exiting." << std::endl;
        m_err << "error: " << file << ": " << unreadable << "\n";
        return PlimsorExit::Unreadable;
    }

    const bool removing = removeUid != kNoRemoval;
    const std::uint32_t wanted = std::uint32_t(removeUid);
    std::size_t found = SIZE_MAX;
    std::size_t cutFrom = 0;
    std::size_t cutTo = 0;
    std::uint32_t tagsLeft = 0;
    if (bytes.size() != 0) {
        // Checked whole before a line is listed: nothing is listed from a
        // file that turns out broken halfway. The last tag must end where the
        // file ends: bytes after it are a file we do not understand, and a
        // rewrite would keep or cut bytes whose meaning we got wrong.
        StateFileWalk walk(bytes.data(), bytes.size());
        if (!walk.check()) {
            reportBroken(bytes);
            m_out << "File " << file << " is broken or corrupt, exiting." << std::endl;
            return PlimsorExit::Broken;
        }
        walk.walk(&m_out, removing, wanted);
        found = walk.found();
        cutFrom = walk.cutFrom();
        cutTo = walk.cutTo();
        tagsLeft = walk.count() - 1;
    }

    if (!removing)
        return PlimsorExit::Ok;

    if (found == SIZE_MAX) {
        m_out << "No tag with UID=" << wanted << ", file not rewritten" << std::endl;
        return PlimsorExit::Ok;
    }
    // Temporary files of a rewrite that crashed are of no use any more.
    FileReplacer::removeLeftovers(folder);
    // Cut in place: the listing is out, the original bytes are not needed
    // any more.
    const std::size_t rewritten = spliceOutRange(bytes.data(), bytes.size(), cutFrom, cutTo, tagsLeft);
    bytes.shrink(rewritten);
    if (rewritten != 0 && m_replacer.replace(file, bytes.data(), rewritten)) {
        m_out << "rewrite file OK" << std::endl;
        return PlimsorExit::Ok;
    }
    m_out << "Could not rewrite file " << std::endl;
    m_err << "error: " << (rewritten != 0 ? m_replacer.error() : std::string("the rewritten file would be too large"))
          << "\n";
    return PlimsorExit::RewriteFailed;
}
