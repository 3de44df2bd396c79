#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <vector>

// Starts the CORBA test server as a child process and talks to it through
// its standard input and output. The child dies with the test process and
// exits when its input closes; the destructor closes the input and reaps
// it. Waits have generous deadlines and end as soon as the line arrives.
class TestServerProcess
{
public:
    static constexpr std::chrono::seconds deadline{60};

    TestServerProcess() = default;
    TestServerProcess(const TestServerProcess &) = delete;
    TestServerProcess &operator=(const TestServerProcess &) = delete;
    ~TestServerProcess();

    // Starts the server with these arguments and waits for "READY <port>".
    bool start(const std::vector<std::string> &arguments);
    int port() const { return port_; }

    // Sends one command line and waits for its "OK" or "ERROR" answer;
    // returns that answer line ("" when none came).
    std::string command(const std::string &line);
    // The first unread line that starts with `prefix`, taken out of the
    // backlog; "" when none came before the deadline.
    std::string waitForLine(const std::string &prefix);
    // Whether a line with this prefix already arrived (nothing is waited
    // for and nothing taken).
    bool hasLine(const std::string &prefix) const;

    // Stops the server process (SIGSTOP): its connections stay open and
    // nothing answers. resume() lets it go on; closing resumes it first.
    bool suspend();
    bool resume();

    // Closes the server's input and waits for it to end; its exit code,
    // or -1 when it had to be killed or did not end normally.
    int closeAndWait();

private:
    bool readMore(std::chrono::steady_clock::time_point until);

    int pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    int port_ = -1;
    bool eof_ = false;
    bool suspended_ = false;
    std::string partial_;
    std::deque<std::string> lines_;
};
