/*
 * Runs the server with its standard input and output on two pipes and turns what it prints into
 * lines. readMore() does the reading: it collects bytes in partial_ and moves complete lines to
 * lines_, the backlog that waitForLine(), command() and hasLine() search. Lines that match no
 * request stay there in order of arrival. start() has to come first, because it sets the process
 * id and descriptors the others work on, and closeAndWait() gives them up again.
 */
#include "brenmoor/tests/testserverprocess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

TestServerProcess::~TestServerProcess()
{
    closeAndWait();
}

bool TestServerProcess::start(const std::vector<std::string> &arguments)
{
    int in[2], out[2];
    // Close-on-exec matters here: a child that kept the write end of its own input would never see
    // that input end.
    if (pipe2(in, O_CLOEXEC) != 0)
        return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    std::vector<std::string> argv{KORVEX_CORBA_TEST_SERVER};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char *> cargv;
    // cargv points into the strings of argv, so argv must not change before execv.
    for (auto &a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Dies with the test; dup2 clears close-on-exec on the copies.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no signal will come, so the child checks
        // for that itself.
        if (getppid() != parent)
            _exit(127);
        dup2(in[0], 0);
        dup2(out[1], 1);
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    // The child has its own copies of these. With out[1] still open here, readMore() would never
    // see the end of the output.
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    if (pid_ < 0) {
        closeAndWait();
        return false;
    }
    const std::string ready = waitForLine("READY ");
    if (ready.empty())
        return false;
    // "READY 4711" leaves "4711" after the six characters of the prefix; a port of 0 or -1 counts
    // as a failed start.
    port_ = std::atoi(ready.c_str() + 6);
    return port_ > 0;
}

// True once at least one complete line was added; false at the deadline, on an error or at the end
// of the output. An unfinished line waits in partial_ for the next call.
bool TestServerProcess::readMore(std::chrono::steady_clock::time_point until)
{
    if (fromChild_ < 0)
        return false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fromChild_, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        char buffer[4096];
        ssize_t n = read(fromChild_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            eof_ = n == 0; // the server closed its output: it is ending
            return false;
        }
        partial_.append(buffer, static_cast<std::size_t>(n));
        std::size_t nl;
        bool any = false;
        while ((nl = partial_.find('\n')) != std::string::npos) {
            lines_.push_back(partial_.substr(0, nl));
            partial_.erase(0, nl + 1);
            any = true;
        }
        if (any)
            return true;
    }
}

std::string TestServerProcess::waitForLine(const std::string &prefix)
{
    // One deadline covers the whole wait, so unrelated lines that arrive do not extend it.
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        for (auto it = lines_.begin(); it != lines_.end(); ++it) {
            if (it->compare(0, prefix.size(), prefix) == 0) {
                std::string line = *it;
                lines_.erase(it);
                return line;
            }
        }
        if (!readMore(until))
            return {};
    }
}

bool TestServerProcess::hasLine(const std::string &prefix) const
{
    for (const auto &line : lines_)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

std::string TestServerProcess::command(const std::string &line)
{
    if (toChild_ < 0)
        return {};
    const std::string text = line + "\n";
    if (write(toChild_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return {};
    const std::string name = line.substr(0, line.find(' '));
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        for (auto it = lines_.begin(); it != lines_.end(); ++it) {
            // For "tags 7,0,4,42" the name is "tags", and the first 7 + 4 = 11 characters of a
            // failure must be "ERROR tags ".
            if (*it == "OK " + name || it->compare(0, 7 + name.size(), "ERROR " + name + " ") == 0) {
                std::string answer = *it;
                lines_.erase(it);
                return answer;
            }
        }
        if (!readMore(until))
            return {};
    }
}

bool TestServerProcess::suspend()
{
    suspended_ = pid_ > 0 && kill(pid_, SIGSTOP) == 0;
    return suspended_;
}

bool TestServerProcess::resume()
{
    if (!suspended_)
        return false;
    suspended_ = false;
    return kill(pid_, SIGCONT) == 0;
}

int TestServerProcess::closeAndWait()
{
    // A stopped process cannot notice that its input closed, so it has to run again first.
    resume();
    if (toChild_ >= 0) {
        close(toChild_);
        toChild_ = -1;
    }
    int code = -1;
    if (pid_ > 0) {
        // Read what is left so the server never blocks on a full pipe while
        // it shuts down; the end of its output comes with its exit.
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (readMore(until)) {
        }
        int status = 0;
        // No end of output by the deadline: the kill keeps waitpid from blocking, and the code
        // stays -1.
        if (!eof_)
            kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        if (eof_ && WIFEXITED(status))
            code = WEXITSTATUS(status);
        pid_ = -1;
    }
    if (fromChild_ >= 0) {
        close(fromChild_);
        fromChild_ = -1;
    }
    return code;
}
