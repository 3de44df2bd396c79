#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Replaces the contents of a file so that it is never seen half written: the
// bytes go to a temporary file beside it, which takes the original's
// permission bits (and owner, where allowed), is flushed to disk and then
// renamed over the original. When any step fails the temporary file is
// removed and the original is left as it was.
class FileReplacer
{
public:
    virtual ~FileReplacer() = default;

    // True when path now holds exactly bytes. A symbolic link is followed:
    // its target is replaced and the link stays.
    bool replace(const std::string &path, const std::vector<char> &bytes);

    // Why the last replace failed; empty after a success.
    const std::string &error() const { return m_error; }

protected:
    // The steps that touch the disk; a test overrides one to fail there.
    virtual bool writeAll(int fd, const char *data, std::size_t size);
    virtual bool syncFile(int fd);
    virtual bool renameFile(const std::string &from, const std::string &to);

private:
    bool fail(const std::string &what);

    std::string m_error;
};
