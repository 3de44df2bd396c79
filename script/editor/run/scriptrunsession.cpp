#include "script/editor/run/scriptrunsession.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// The program name the local service serves the machine under.
const char *const localName = "local";

// Each session's service gets a channel of its own: a client of a shared
// name would reach whichever session listened first and run that session's
// machine.
std::string newLocalChannel()
{
    static std::atomic<int> next{0};
    return std::string(localName) + "." + std::to_string(++next);
}

// How long a request waits for the in-process link to come up: the link
// starts on its own thread just after the session is made.
const int localLinkWaitMs = 2000;

enum class Target { None, Local, Remote };

} // namespace

// The outstanding-request state and the replies on their way to the GUI
// thread, shared with the result callbacks that run on the client threads.
struct ScriptRunSession::Shared
{
    std::mutex lock;
    std::condition_variable idle;
    Target pending = Target::None;
    std::deque<ScriptRunReply> replies;

    void begin(Target target)
    {
        std::lock_guard<std::mutex> guard(lock);
        pending = target;
    }
    void end(Target target)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (pending != target)
                return;
            pending = Target::None;
        }
        idle.notify_all();
    }
};

ScriptRunSession::ScriptRunSession(ScriptMachine &machine, QObject *parent)
    : QObject(parent)
    , m_machine(machine)
    , m_shared(std::make_shared<Shared>())
    , m_localDebugger(std::make_unique<ScriptDebugger>())
    , m_remoteDebugger(std::make_unique<ScriptDebugger>())
{
    static const int registered = qRegisterMetaType<ScriptRunReply>("ScriptRunReply");
    Q_UNUSED(registered);

    const std::string channel = newLocalChannel();
    m_localDebugger->listen(channel);
    m_localDebugger->registerProgram(m_machine, localName);
    m_localDebugger->connect(localName, channel);
    m_localDebugger->setResultCallback(resultCallback(true));
    m_localDebugger->setApplyExternals(true);
    m_remoteDebugger->setResultCallback(resultCallback(false));
}

ScriptRunSession::~ScriptRunSession()
{
    // Destroying a debugger joins its link threads, the service's included:
    // a run in progress ends (the instruction limit bounds it) before the
    // machine's owner may free it. Replies still in the event queue are
    // dropped with this object.
    m_localDebugger.reset();
    m_remoteDebugger.reset();
}

ScriptDebugger::ResultCallback ScriptRunSession::resultCallback(bool local)
{
    const Target target = local ? Target::Local : Target::Remote;
    // Runs on the client's link thread: the reply is packed by value into a
    // call queued to this object, and only the shared state is touched here.
    return [this, target](const std::string &output, const std::string &errors, const ScriptVariant &externals,
                          const ScriptVariant &statics, const ScriptVariant &stack, std::int32_t pc) {
        ScriptRunReply reply;
        reply.output = QString::fromUtf8(output.data(), static_cast<int>(output.size()));
        reply.errors = QString::fromUtf8(errors.data(), static_cast<int>(errors.size()));
        reply.externals = externals;
        reply.statics = statics;
        reply.stack = stack;
        reply.pc = pc;
        {
            std::lock_guard<std::mutex> guard(m_shared->lock);
            m_shared->replies.push_back(std::move(reply));
        }
        // Idle before the reply is posted: whoever handles it may send the
        // next request at once.
        m_shared->end(target);
        // The reply itself waits under the shared lock rather than inside the
        // posted call: Qt's event queue hands the call over behind its own
        // locks, which a thread checker cannot see, while this lock it can.
        QMetaObject::invokeMethod(this, "deliverReply", Qt::QueuedConnection);
    };
}

void ScriptRunSession::deliverReply()
{
    ScriptRunReply reply;
    {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        // One call is posted per reply, so the queue holds this call's reply.
        if (m_shared->replies.empty())
            return;
        reply = std::move(m_shared->replies.front());
        m_shared->replies.pop_front();
    }
    emit replied(reply);
}

ScriptRunSession::Send ScriptRunSession::run(const ScriptVariant &externals, const ScriptVariant &breakpoints)
{
    return send(false, externals, breakpoints, ScriptVariant(), false);
}

ScriptRunSession::Send ScriptRunSession::runStep(const ScriptVariant &externals, const ScriptVariant &breakpoints,
                                                 const ScriptVariant &stepSet, bool skipCalls)
{
    return send(true, externals, breakpoints, stepSet, skipCalls);
}

ScriptRunSession::Send ScriptRunSession::send(bool step, const ScriptVariant &externals,
                                              const ScriptVariant &breakpoints, const ScriptVariant &stepSet,
                                              bool skipCalls)
{
    if (busy())
        return Send::Busy;
    ScriptDebugger &debugger = m_remoteOn ? *m_remoteDebugger : *m_localDebugger;
    const Target target = m_remoteOn ? Target::Remote : Target::Local;
    if (!m_remoteOn)
        waitConnected(localLinkWaitMs);
    // Marked before sending: the reply may come before the send returns.
    m_shared->begin(target);
    const bool sent = step ? debugger.clientRunStep(externals, breakpoints, stepSet, skipCalls)
                           : debugger.clientRun(externals, breakpoints, stepSet);
    if (!sent) {
        m_shared->end(target);
        return Send::NotConnected;
    }
    return Send::Sent;
}

bool ScriptRunSession::busy() const
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->pending != Target::None;
}

bool ScriptRunSession::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> guard(m_shared->lock);
    return m_shared->idle.wait_for(guard, std::chrono::milliseconds(std::max(0, timeoutMs)),
                                   [this] { return m_shared->pending == Target::None; });
}

bool ScriptRunSession::waitConnected(int timeoutMs)
{
    const ScriptDebugger &debugger = m_remoteOn ? *m_remoteDebugger : *m_localDebugger;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    while (!debugger.isConnected()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool ScriptRunSession::connectRemote(const QString &program, const QString &host, int port)
{
    dropRemoteRequest();
    m_remoteOn = true;
    if (host.isEmpty() || port <= 0 || port > 65535) {
        m_remoteDebugger->disconnect();
        return false;
    }
    m_remoteDebugger->connect(program.toStdString(), host.toStdString(), port);
    return true;
}

void ScriptRunSession::disconnectRemote()
{
    dropRemoteRequest();
    m_remoteDebugger->disconnect();
    m_remoteOn = false;
}

bool ScriptRunSession::remoteOn() const
{
    return m_remoteOn;
}

void ScriptRunSession::dropRemoteRequest()
{
    // Replacing the remote client drops its outstanding request unanswered;
    // it never used the local machine, so nothing is left waiting for it.
    m_shared->end(Target::Remote);
}

ScriptDebugger::ProgramLock ScriptRunSession::lockProgram()
{
    return m_localDebugger->programLock(localName);
}
