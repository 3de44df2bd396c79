/*
 * Reads and writes whole files, runs a program and collects its output, tests access and handles
 * path text through plain POSIX calls. No state is kept between calls, and failures come back as
 * false. Descriptors are opened close-on-exec so that a program started by runProcess() does not
 * inherit them.
 */
#include "core/util/fileutils.h"

#include "core/util/descriptorwrite.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Splits at single blanks without any quoting, so two blanks in a row yield an empty part: "a  b"
// gives "a", "" and "b".
std::vector<std::string> splitAtBlanks(const std::string &text)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type blank = text.find(' ', start);
        if (blank == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
}

} // namespace

std::string toBackslashes(const std::string &path)
{
    std::string result = path;
    for (char &c : result)
        if (c == '/')
            c = '\\';
    return result;
}

bool readFile(const std::string &path, std::vector<char> &bytes, bool addTerminator)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A folder opens for reading too, and lseek on it reports a bogus size.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size == 0) {
        ::close(fd);
        return true;
    }
    if (size < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(size);
    // The terminator counts in the size: a file of 10 bytes gives 11.
    bytes.resize(length + (addTerminator ? 1 : 0));
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::read(fd, bytes.data() + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        // An end of file here means the file shrank after it was measured; the length check below
        // then fails the call.
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done != length)
        return false;
    if (addTerminator)
        bytes[length] = '\0';
    return true;
}

bool writeFile(const std::string &path, const char *data, std::size_t size, bool append)
{
    // Without `append` the open itself empties the file, before the first byte is written.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0)
        return false;
    const bool written = writeAllToDescriptor(fd, data, size);
    // Closed even after a failed write, and checked because some file systems report write errors
    // only here.
    const bool closed = ::close(fd) == 0;
    return written && closed;
}

bool writeFile(const std::string &path, const std::vector<char> &bytes, bool append)
{
    return writeFile(path, bytes.data(), bytes.size(), append);
}

bool runProcess(const std::string &program, const std::string &argumentText, std::string &output)
{
    std::vector<std::string> arguments = splitAtBlanks(argumentText);
    std::vector<char *> argv;
    std::string name = program;
    argv.push_back(name.data());
    // argv points into `arguments` and `name`, so neither may change until the spawn is done.
    for (std::string &a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input reads as empty, error output is dropped, standard
    // output goes to the pipe.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The duplicate on descriptor 1 is not close-on-exec, so it is the one pipe end the program
    // keeps.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawnError =
        posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawnError != 0) {
        ::close(pipeFds[0]);
        return false;
    }
    std::string collected;
    char buffer[4096];
    // The end of file arrives only when all write ends are closed, which is why the parent closes
    // its own first. A descendant that keeps the output open prolongs this loop.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        collected.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    // Waiting comes after reading, since a program blocked on a full pipe would never exit. The
    // exit status is collected but not reported: true does not mean the program succeeded.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    output = std::move(collected);
    return true;
}

// Tries a real open rather than judging permission bits; a folder opens too and is ruled out by
// its type.
bool canRead(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool isFile = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return isFile;
}

bool canWrite(const std::string &path)
{
    // Non-blocking, so a FIFO without a reader answers at once.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // Only a missing file leads to the folder check; an existing folder fails to open for writing
    // and ends here.
    if (errno != ENOENT)
        return false;
    std::string folder = ".";
    const std::string::size_type slash = path.rfind('/');
    if (slash != std::string::npos)
        folder = slash == 0 ? "/" : path.substr(0, slash);
    // Creating an entry needs both write and search permission on the folder.
    return isDirectory(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// Adds a slash only where the folder does not already end in either kind of separator; an empty
// folder leaves the name alone.
std::string joinPath(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    if (isSeparator(folder.back()))
        return folder + name;
    return folder + "/" + name;
}

std::string baseName(const std::string &path)
{
    std::string::size_type end = path.size();
    if (end > 0 && isSeparator(path[end - 1]))
        --end;
    // The search starts before a dropped trailing separator: "logs/app/" has end 8, finds the
    // slash at 4 and yields "app".
    const std::string::size_type separator = path.find_last_of("/\\", end == 0 ? 0 : end - 1);
    if (end == 0 || separator == std::string::npos)
        return std::string();
    return path.substr(separator + 1, end - separator - 1);
}

bool isDirectory(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// False also when the folder already exists. Parent folders are not created.
bool makeDir(const std::string &path)
{
    if (isDirectory(path))
        return false;
    return ::mkdir(path.c_str(), 0777) == 0;
}
