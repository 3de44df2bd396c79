#include "core/log/terminationsignals.h"

#include "core/log/logcontext.h"
#include "core/log/logsink.h"
#include "core/time/timestamp.h"
#include "core/util/terminating.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// Set during static start-up (and again when the handlers are installed), so
// a handler never creates the top context, even one that a program routed to
// onTerminationSignal itself.
std::atomic<LogContext *> g_top{LogContext::top()};

// A bounded text on the stack; what does not fit is cut.
class LineBuffer
{
public:
    void append(const char *text) { append(text, std::strlen(text)); }
    void append(const char *text, std::size_t length)
    {
        const std::size_t room = sizeof m_text - m_size;
        const std::size_t n = length < room ? length : room;
        std::memcpy(m_text + m_size, text, n);
        m_size += n;
    }
    void appendStamp()
    {
        char stamp[TimeStamp::textCapacity];
        append(stamp, TimeStamp(true).formatText(stamp, sizeof stamp, true, true));
    }
    const char *data() const { return m_text; }
    std::size_t size() const { return m_size; }

private:
    char m_text[9216];
    std::size_t m_size = 0;
};

// The line a LogMessage in the top context would write, built without
// allocating: standard error gets "stamp: program: stamp: text", crash.log
// a fresh stamp and the same line when the level is severe enough. The
// plugin is not called here.
void writeSignalLine(const char *text, int level)
{
    const LogContext *top = g_top.load(std::memory_order_acquire);
    if (!top || !top->isEnabled(level))
        return;
    char stamp[TimeStamp::textCapacity];
    const std::size_t stampLength = TimeStamp(true).formatText(stamp, sizeof stamp, true, true);
    LineBuffer line;
    line.append(stamp, stampLength);
    line.append(": ");
    line.append(LogSink::programNameText());
    line.append(": ");
    line.append(stamp, stampLength);
    line.append(": ");
    line.append(top->prefix().c_str());
    line.append(text);

    const std::size_t lineLength = line.size();
    line.append("\n");
    LogSink::writeStandardError(line.data(), line.size());

    if (top->isCrashEnabled(level)) {
        LineBuffer record;
        record.appendStamp();
        record.append("\r\n");
        record.append(line.data(), lineLength);
        record.append("\r\n");
        LogSink::appendCrashLog(record.data(), record.size());
    }
}

// The handler installSignalHandlers sets. A fault raised by the hardware
// (si_code > 0) cannot be ignored: the faulting instruction runs again as
// soon as the handler returns. Once the process is terminating, such a fault
// gets the default action back, so the repeat ends the process instead of
// spinning for ever. Signals sent by raise or kill stay ignored.
void onSignalWithInfo(int signal, siginfo_t *info, void *)
{
    const bool hardwareFault =
        (signal == SIGSEGV || signal == SIGILL || signal == SIGFPE) && info && info->si_code > 0;
    if (hardwareFault && isTerminating()) {
        struct sigaction fallback;
        std::memset(&fallback, 0, sizeof fallback);
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        return;
    }
    onTerminationSignal(signal);
}

} // namespace

void onTerminationSignal(int signal)
{
    const char *text = nullptr;
    int level = 4;
    bool stop = false;
    bool endNow = false;
    switch (signal) {
    case SIGINT:
        text = "recieved sigint.";
        stop = true;
        break;
    case SIGTERM:
        text = "recieved sigterm.";
        stop = true;
        break;
    case SIGILL:
        text = "recieved sigill.";
        level = 1;
        endNow = true;
        break;
    case SIGFPE:
        text = "recieved sigfpe.";
        endNow = true;
        break;
    case SIGSEGV:
        text = "recieved sigsegv.";
        level = 1;
        endNow = true;
        break;
    case SIGABRT:
        text = "recieved sigabrt.";
        level = 1;
        endNow = true;
        break;
    default:
        return;
    }
    const int savedErrno = errno;
    if (markTerminating()) {
        errno = savedErrno;
        return; // a signal after the first is ignored
    }
    if (stop)
        markStopRequested();
    writeSignalLine(text, level);
    if (endNow)
        _exit(1);
    errno = savedErrno;
}

void installSignalHandlers()
{
    // Everything a handler reads must exist before it can run.
    g_top.store(LogContext::top(), std::memory_order_release);
    LogSink::crashLogPathText();
    LogSink::programNameText();

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onSignalWithInfo;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGSEGV, SIGABRT, SIGFPE, SIGILL})
        sigaction(signal, &action, nullptr);
}
