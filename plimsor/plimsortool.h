#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class FileReplacer;

// Exit codes of the program. A file that could not be read or decoded has
// codes of its own, so scripts do not take it for a listing.
namespace PlimsorExit {
constexpr int Ok = 0;
constexpr int Usage = 1;
constexpr int Unreadable = 2;
constexpr int Broken = 3;
constexpr int RewriteFailed = -1;
} // namespace PlimsorExit

// The tag-state file tool: lists every tag of <p>/state.ubjson with its value
// and, given --r, removes the last tag with that UID and rewrites the file.
class PlimsorTool
{
public:
    // Listings go to out, errors to err; the file is rewritten through
    // replacer.
    PlimsorTool(std::ostream &out, std::ostream &err, FileReplacer &replacer);

    // args without the program's name. Returns the exit code.
    int run(const std::vector<std::string> &args);

private:
    int runParsed(const std::string &folder, std::int64_t removeUid);

    std::ostream &m_out;
    std::ostream &m_err;
    FileReplacer &m_replacer;
};
