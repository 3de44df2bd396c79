/*
 * Carries one replacement through create, permissions, write, sync, close and rename, with ok
 * dropping to false at the first failure so that later steps are skipped. The message is built
 * from errno as the failing step left it, which is why errno is cleared ahead of the steps a
 * subclass may override. Only the rename touches the target itself.
 */
#include "plimsor/filereplacer.h"

#include "core/util/descriptorwrite.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "state" gives ".", "/state" gives "/" and "a/b/state" gives "a/b".
std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The rename is only durable once the folder's entry is on disk; failing
// here cannot undo it, so it is best effort.
void syncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool FileReplacer::replace(const std::string &path, const std::vector<char> &bytes)
{
    m_error.clear();

    std::string target = path;
    // Renaming over a link would replace the link itself, so the target is resolved first. When
    // that fails the path stays as given and stat() below supplies the reason.
    if (char *resolved = ::realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    struct stat original{};
    if (::stat(target.c_str(), &original) != 0)
        return fail("cannot inspect " + target);

    // The same folder means the same file system, which rename() needs. mkstemp() writes the real
    // name over the X's, so temp names the actual file from here on.
    std::string temp = folderOf(target) + "/." + nameOf(target) + ".XXXXXX";
    const int fd = ::mkstemp(&temp[0]);
    if (fd < 0)
        return fail("cannot create a temporary file beside " + target);

    bool ok = ::fchmod(fd, original.st_mode & 07777) == 0;
    if (!ok) {
        fail("cannot set the permissions of " + temp);
    } else {
        // Only root may give a file away; others keep their own ownership,
        // which is what the original had anyway when they could write it.
        if (original.st_uid != ::geteuid() || original.st_gid != ::getegid())
            (void)::fchown(fd, original.st_uid, original.st_gid);
        errno = 0;
        if (!writeAll(fd, bytes.data(), bytes.size()))
            ok = fail("cannot write " + temp);
        else if ((errno = 0, !syncFile(fd)))
            ok = fail("cannot flush " + temp + " to disk");
    }
    // The descriptor is closed on failure too, but a close error then must not replace the first
    // message.
    errno = 0;
    if (::close(fd) != 0 && ok)
        ok = fail("cannot close " + temp);
    if (ok && (errno = 0, !renameFile(temp, target)))
        ok = fail("cannot rename " + temp + " to " + target);
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folderOf(target));
    return true;
}

bool FileReplacer::writeAll(int fd, const char *data, std::size_t size)
{
    return writeAllToDescriptor(fd, data, size);
}

bool FileReplacer::syncFile(int fd)
{
    return ::fsync(fd) == 0;
}

bool FileReplacer::renameFile(const std::string &from, const std::string &to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileReplacer::fail(const std::string &what)
{
    // Saved first, since building the string may change errno. Zero means no system reason is
    // known and none is added.
    const int code = errno;
    m_error = what;
    if (code != 0)
        m_error += std::string(": ") + std::strerror(code);
    return false;
}
