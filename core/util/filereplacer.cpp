#include "core/util/filereplacer.h"

#include "core/util/descriptorwrite.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Temporary names: "." + the file's name + kMark + six random characters.
// The mark is what removeLeftovers() looks for, so keep both in step.
const char kMark[] = ".replacing-";
constexpr std::size_t kRandomPart = 6;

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

// The target a path names: links followed, also for a file not there yet
// (then its folder is resolved).
std::string resolve(const std::string &path)
{
    if (char *resolved = ::realpath(path.c_str(), nullptr)) {
        std::string target = resolved;
        std::free(resolved);
        return target;
    }
    return path;
}

} // namespace

bool FileReplacer::replace(const std::string &path, const std::vector<char> &bytes)
{
    return store(path, bytes.data(), bytes.size(), false);
}

bool FileReplacer::replace(const std::string &path, const char *data, std::size_t size)
{
    return store(path, data, size, false);
}

bool FileReplacer::write(const std::string &path, const char *data, std::size_t size)
{
    return store(path, data, size, true);
}

FileReplacer::~FileReplacer()
{
    abort();
}

bool FileReplacer::begin(const std::string &path)
{
    return open(path, true);
}

bool FileReplacer::store(const std::string &path, const char *data, std::size_t size,
                         bool mayCreate)
{
    return open(path, mayCreate) && append(data, size) && commit();
}

bool FileReplacer::open(const std::string &path, bool mayCreate)
{
    abort();
    m_error.clear();
    errno = 0;

    const std::string target = resolve(path);
    struct stat original{};
    bool exists = ::stat(target.c_str(), &original) == 0;
    if (!exists && !(mayCreate && errno == ENOENT))
        return fail("cannot inspect " + target);
    if (exists && !S_ISREG(original.st_mode)) {
        errno = 0;
        return fail(target + " is not a regular file");
    }
    // The rename would succeed on the folder's rights alone; the file's own
    // decide whether the caller may change it.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return fail("may not write " + target);

    std::string temp = folderOf(target) + "/." + nameOf(target) + kMark
                       + std::string(kRandomPart, 'X');
    const int fd = ::mkstemp(&temp[0]);
    if (fd < 0)
        return fail("cannot create a temporary file beside " + target);
    // Held until the file is closed: removeLeftovers() leaves a temporary
    // file alone while a replacement still writes it.
    ::flock(fd, LOCK_EX);
    m_fd = fd;
    m_temp = temp;
    m_target = target;

    bool ok = true;
    if (exists) {
        errno = 0;
        // Only root may give a file away; anyone else whose file belongs to
        // another user is refused here rather than taking the file over.
        if ((original.st_uid != ::geteuid() || original.st_gid != ::getegid())
            && !changeOwner(fd, original.st_uid, original.st_gid))
            ok = fail("cannot keep the owner and group of " + target);
        // After the owner: a change of owner clears the set-id bits.
        else if (::fchmod(fd, original.st_mode & 07777) != 0)
            ok = fail("cannot keep the permissions of " + target);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, 0666 & ~mask) != 0)
            ok = fail("cannot set the permissions of " + temp);
    }
    if (!ok)
        abort();
    return ok;
}

bool FileReplacer::append(const char *data, std::size_t size)
{
    if (m_fd < 0) {
        errno = 0;
        return fail("no replacement under way");
    }
    errno = 0;
    if (writeAll(m_fd, data, size))
        return true;
    fail("cannot write " + m_temp);
    abort();
    return false;
}

bool FileReplacer::commit()
{
    if (m_fd < 0) {
        errno = 0;
        return fail("no replacement under way");
    }
    bool ok = true;
    errno = 0;
    if (!syncFile(m_fd))
        ok = fail("cannot flush " + m_temp + " to disk");
    errno = 0;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && ok)
        ok = fail("cannot close " + m_temp);
    if (ok && (errno = 0, !renameFile(m_temp, m_target)))
        ok = fail("cannot rename " + m_temp + " to " + m_target);
    if (!ok) {
        abort();
        return false;
    }
    m_temp.clear();
    syncFolder(folderOf(m_target));
    return true;
}

void FileReplacer::abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
}

bool FileReplacer::isTemporaryName(const std::string &name)
{
    const std::size_t markSize = sizeof kMark - 1;
    if (name.size() < 1 + 1 + markSize + kRandomPart || name[0] != '.')
        return false;
    return name.compare(name.size() - kRandomPart - markSize, markSize, kMark) == 0;
}

int FileReplacer::removeLeftovers(const std::string &folder)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name))
            continue;
        struct stat st{};
        const std::string path = folder + "/" + name;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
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

bool FileReplacer::changeOwner(int fd, unsigned uid, unsigned gid)
{
    return ::fchown(fd, uid_t(uid), gid_t(gid)) == 0;
}

bool FileReplacer::fail(const std::string &what)
{
    const int code = errno;
    m_error = what;
    if (code != 0)
        m_error += std::string(": ") + std::strerror(code);
    return false;
}
