#include "plimsor/plimsortool.h"

#include "core/io/bytestream.h"
#include "core/util/fileutils.h"
#include "plimsor/filereplacer.h"
#include "plimsor/tagsplice.h"
#include "plimsor/tagsyncframe.h"
#include "plimsor/valuetext.h"

#include <boost/program_options.hpp>

#include <cstdint>
#include <exception>
#include <ostream>

#include <sys/stat.h>

namespace po = boost::program_options;

namespace {

// The UID that asks for no removal.
constexpr int kNoRemoval = -1;

// Only a regular file (or a link to one) is read: a folder or a pipe in the
// file's place would otherwise be read as garbage or block.
bool readStateFile(const std::string &file, std::vector<char> &bytes)
{
    struct stat st{};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && readFile(file, bytes, false);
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
        ("p", po::value<std::string>(), "Path - path to state.ubjson")
        ("r", po::value<int>(), "optional - reset tag by unicalID state.ubjson");
    try {
        po::variables_map vm;
        po::store(po::command_line_parser(args).options(options).run(), vm);
        po::notify(vm);
        if (!vm.count("p")) {
            m_out << options << "\n";
            return PlimsorExit::Usage;
        }
        const int removeUid = vm.count("r") ? vm["r"].as<int>() : kNoRemoval;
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

int PlimsorTool::runParsed(const std::string &folder, int removeUid)
{
    const std::string file = folder + "/state.ubjson";
    std::vector<char> bytes;
    if (!readStateFile(file, bytes)) {
        m_out << "Could not read file " << file << ", exiting." << std::endl;
        return PlimsorExit::Unreadable;
    }

    Korvex::TagsyncFrame frame;
    if (!bytes.empty()) {
        ByteBuffer buffer(static_cast<const char *>(bytes.data()), bytes.data() + bytes.size());
        ByteStream stream(&buffer, ByteStream::BigEndian);
        if (frame.readFromByteStream(stream) != 0) {
            m_out << "File " << file << " is broken or corrupt, exiting." << std::endl;
            return PlimsorExit::Broken;
        }
    }

    const bool removing = removeUid != kNoRemoval;
    const std::uint32_t wanted = std::uint32_t(removeUid);
    const std::vector<Korvex::TTag> &tags = frame.tags();
    std::size_t found = tags.size();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const std::uint32_t uid = tags[i].uid;
        m_out << "index[" << i << "] UID=" << uid << " VALUE=" << tagValueText(tags[i].value) << '\n';
        if (removing && uid == wanted) {
            m_out << "reset tag index[" << i << "] UID=" << uid << '\n';
            found = i;
        }
    }
    if (!removing)
        return PlimsorExit::Ok;

    if (found == tags.size()) {
        m_out << "No tag with UID=" << wanted << ", file not rewritten" << std::endl;
        return PlimsorExit::Ok;
    }
    const auto rewritten = spliceOutTag(bytes, frame.tagOffsets(), found);
    if (rewritten && m_replacer.replace(file, *rewritten)) {
        m_out << "rewrite file OK" << std::endl;
        return PlimsorExit::Ok;
    }
    m_out << "Could not rewrite file " << std::endl;
    m_err << "error: " << (rewritten ? m_replacer.error() : std::string("the rewritten file would be too large"))
          << "\n";
    return PlimsorExit::RewriteFailed;
}
