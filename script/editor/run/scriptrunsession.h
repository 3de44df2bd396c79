#pragma once

#include "script/editor/run/scriptrunreply.h"
#include "script/vm/debugger/scriptdebugger.h"

#include <QObject>
#include <QString>

#include <memory>

class ScriptMachine;

// Runs and steps the editor's machine through a debugger, either its own
// service (program "local" on an in-process channel of the session's own)
// or a remote one over TCP, and hands each reply to the GUI thread inside
// the `replied` signal.
//
// Threads: a GUI-thread object. The reply is unpacked on the debugger
// client's thread and left in the session's shared state under its lock; a
// queued call then has the GUI thread take it out and emit it, so that
// thread writes nothing the GUI thread reads without the lock between them.
//
// While a request is outstanding the machine belongs to the service's
// thread: a second request is refused with Busy, and whoever replaces,
// re-binds or links the machine does so between requests, holding
// `lockProgram()`. Destroying the session waits for an outstanding local
// run (the machine's instruction limit bounds it), so the service never
// runs a machine its owner has already freed; a remote request is dropped.
class ScriptRunSession : public QObject
{
    Q_OBJECT
public:
    enum class Send { Sent, NotConnected, Busy };

    // The session serves this machine object for its whole life and must go
    // before it; the window replaces the machine's contents, not the object.
    explicit ScriptRunSession(ScriptMachine &machine, QObject *parent = nullptr);
    ~ScriptRunSession() override;

    // "run" with [externals, breakpoints, undefined, false].
    Send run(const ScriptVariant &externals, const ScriptVariant &breakpoints);
    // "runStep" with [externals, breakpoints, stepSet, skipCalls].
    Send runStep(const ScriptVariant &externals, const ScriptVariant &breakpoints, const ScriptVariant &stepSet,
                 bool skipCalls);

    // A request was sent and its reply has not come back yet.
    bool busy() const;
    // Waits, processing no events, until no request is outstanding; false on
    // timeout.
    bool waitIdle(int timeoutMs);

    // Requests go to the remote debugger serving `program` at host:port
    // from now on; false when it could not connect (requests then answer
    // NotConnected until disconnectRemote).
    bool connectRemote(const QString &program, const QString &host, int port);
    // Back to the local service.
    void disconnectRemote();
    bool remoteOn() const;
    // Waits until the debugger requests go to is connected; false on
    // timeout. Requests to the local service wait for it by themselves.
    bool waitConnected(int timeoutMs);

    // The lock the local service holds while it runs the machine. Hold it
    // only briefly, after busy() said false, and never across run(),
    // runStep(), waitIdle() or the session's end: the service would wait
    // for it while those wait for the service.
    ScriptDebugger::ProgramLock lockProgram();

signals:
    void replied(ScriptRunReply reply);

private:
    struct Shared;

    // Queued from the client's thread, once per reply: emits the oldest
    // reply waiting in the shared state.
    Q_INVOKABLE void deliverReply();

    Send send(bool step, const ScriptVariant &externals, const ScriptVariant &breakpoints,
              const ScriptVariant &stepSet, bool skipCalls);
    ScriptDebugger::ResultCallback resultCallback(bool local);
    void dropRemoteRequest();

    ScriptMachine &m_machine;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<ScriptDebugger> m_localDebugger;
    std::unique_ptr<ScriptDebugger> m_remoteDebugger;
    bool m_remoteOn = false;
};
