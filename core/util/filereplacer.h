#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Replaces the contents of a file so that it is never seen half written: the
// bytes go to a temporary file beside it, which takes the original's owner,
// group and permission bits, is flushed to disk and then renamed over the
// original. When any step fails the temporary file is removed and the
// original is left as it was.
//
// The rename only needs write access to the folder, so the caller's right to
// write the file itself is checked first: a file the caller may not write is
// refused, as is one whose owner or group the caller cannot give the new
// file (it would silently change hands).
//
// Every program that writes a file whose loss would hurt goes through here.
// Temporary files carry a mark in their name; removeLeftovers() clears those
// a crashed run left behind.
class FileReplacer
{
public:
    FileReplacer() = default;
    // An unfinished replacement is dropped.
    virtual ~FileReplacer();
    FileReplacer(const FileReplacer &) = delete;
    FileReplacer &operator=(const FileReplacer &) = delete;

    // path must exist. True when it now holds exactly the bytes. A symbolic
    // link is followed: its target is replaced and the link stays.
    bool replace(const std::string &path, const std::vector<char> &bytes);
    bool replace(const std::string &path, const char *data, std::size_t size);
    // As replace(), but a missing file is created (mode 0666 less the umask,
    // owned by the caller).
    bool write(const std::string &path, const char *data, std::size_t size);

    // The same in steps, for bytes that arrive over time (a download):
    // begin() makes the temporary file as write() does, append() adds to
    // it, commit() flushes it and renames it over path. A failed step,
    // abort() or the destructor removes the temporary file and leaves path
    // as it was. The steps may run on another thread than begin() did.
    bool begin(const std::string &path);
    bool append(const char *data, std::size_t size);
    bool commit();
    void abort();
    // The temporary file of a replacement begun and not finished, else empty.
    const std::string &temporaryPath() const { return m_temp; }

    // Why the last call failed; empty after a success.
    const std::string &error() const { return m_error; }

    // Removes the temporary files of earlier replacements in folder that no
    // longer run (a crash, a kill). Only files named like ours and owned by
    // the caller are touched. Returns how many were removed.
    static int removeLeftovers(const std::string &folder);
    // Whether a file name is one of our temporary names.
    static bool isTemporaryName(const std::string &name);

protected:
    // The steps that touch the disk; a test overrides one to fail there.
    virtual bool writeAll(int fd, const char *data, std::size_t size);
    virtual bool syncFile(int fd);
    virtual bool renameFile(const std::string &from, const std::string &to);
    virtual bool changeOwner(int fd, unsigned uid, unsigned gid);

private:
    bool open(const std::string &path, bool mayCreate);
    bool store(const std::string &path, const char *data, std::size_t size, bool mayCreate);
    bool fail(const std::string &what);

    std::string m_error;
    int m_fd = -1;
    std::string m_temp;   // while a replacement is under way
    std::string m_target;
};
