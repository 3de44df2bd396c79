// A small program for the signal tests: installs the termination-signal
// handlers, then performs the actions named on its command line in order.
//   signalhelper <folder> <action>...
// A first action "own" installs onTerminationSignal with std::signal for
// SIGINT and SIGSEGV instead of calling installSignalHandlers.
// Actions: int, term, segv, abrt, fpe, ill (raise that signal), abort (call
// std::abort), fault (write to a protected page), log1 (a level-1 line).
// Prints the two flags to standard output when it gets to the end.

#include "core/log/logcontext.h"
#include "core/log/logmessage.h"
#include "core/log/logsettings.h"
#include "core/log/terminationsignals.h"
#include "core/util/terminating.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Shows whether the plugin is called: prints what it receives.
class PrintingPlugin : public LogContext::LoggerPlugin
{
public:
    void write(const std::string &line, int32_t level, uint32_t) override
    {
        std::printf("plugin %d: %s\n", level, line.c_str());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    // A test may end this process by a fault on purpose: no core file.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    setLoggingFolder(std::string(argv[1]) + "/");
    setProgramName("helper");
    LogContext::top()->setPlugin(std::make_shared<PrintingPlugin>());
    int first = 2;
    if (argc > 2 && std::string(argv[2]) == "own") {
        // A program that routes the signals to the handler itself.
        std::signal(SIGINT, onTerminationSignal);
        std::signal(SIGSEGV, onTerminationSignal);
        first = 3;
    } else {
        installSignalHandlers();
    }
    for (int i = first; i < argc; ++i) {
        const std::string action = argv[i];
        if (action == "int")
            std::raise(SIGINT);
        else if (action == "term")
            std::raise(SIGTERM);
        else if (action == "segv")
            std::raise(SIGSEGV);
        else if (action == "abrt")
            std::raise(SIGABRT);
        else if (action == "fpe")
            std::raise(SIGFPE);
        else if (action == "ill")
            std::raise(SIGILL);
        else if (action == "abort")
            std::abort();
        else if (action == "fault") {
            void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int *>(page) = 1;
        } else if (action == "log1")
            LogMessage(1) << "before";
        else
            return 3;
    }
    std::printf("terminating=%d stop=%d\n", isTerminating() ? 1 : 0, isStopRequested() ? 1 : 0);
    return 0;
}
