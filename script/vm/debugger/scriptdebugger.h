#pragma once

#include "core/values/scriptvariant.h"
#include "script/vm/debugger/debugprogram.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LogContext;
class RpcService;
class RpcServiceClient;
class ScriptMachine;

// Runs and steps script machines for a remote caller, and calls such a
// service. One object may do both: the editor serves its own machine under
// the context "local" on the in-process channel "local" and calls itself
// through a client of that channel.
//
// Wire contract of the methods "run" and "runStep" (per context): four
// arguments in (externals map, breakpoint pcs, step pcs, step over) and six
// results out (output, errors, externals, statics, stack, pc or -1). Every
// request for a registered context is answered with six values; a failure
// inside the run is told in the errors text.
//
// Threads: set-up and the client calls run on the caller's thread; serverRun
// runs on the worker thread of the service link that carried the request;
// clientRunProxy and the result callback run on the client link's thread.
// A program's machine is used by one call at a time: serverRun holds the
// program's lock (programLock) for the whole call, and whoever else touches
// that machine or the values bound into it (the editor replacing the
// machine, the value model) takes the same lock.
class ScriptDebugger
{
public:
    using ResultCallback = std::function<void(const std::string &output, const std::string &errors,
                                              const ScriptVariant &externals, const ScriptVariant &statics,
                                              const ScriptVariant &stack, std::int32_t pc)>;
    using ProgramLock = std::shared_ptr<std::recursive_mutex>;

    // The error text a caller gets for a reply without six values.
    static const char *const serverErrorText;

    ScriptDebugger();
    // Deletes the client, then the service, then an owned log context, so
    // that no link thread logs through a deleted context.
    ~ScriptDebugger();
    ScriptDebugger(const ScriptDebugger &) = delete;
    ScriptDebugger &operator=(const ScriptDebugger &) = delete;

    void setLogContext(LogContext *log, bool owned);
    // A new context of that name under the process-wide top context, owned.
    void createLogContext(const std::string &name);

    // Replace the service (dropping every method registration) by one
    // listening on a TCP port (0 picks a free one) or an in-process channel.
    // The TCP form listens on the loopback addresses unless `addresses`
    // names others: whoever reaches the port may run scripts. False when the
    // listener could not be opened.
    bool listen(std::uint16_t port, const std::vector<std::string> &addresses = {});
    bool listen(const std::string &channel);
    // The TCP port listened on, 0 when none.
    std::uint16_t tcpPort() const;

    // Serves `machine` under `context`; ignored while no service exists.
    void registerProgram(ScriptMachine &machine, const std::string &context, DebugProgram::Hook onCall = {},
                         DebugProgram::Hook onStart = {}, DebugProgram::Hook onFinish = {});
    // The lock serverRun holds while it uses the program of that context;
    // the same object for the debugger's whole life, made on first request.
    ProgramLock programLock(const std::string &context);

    // Replace the client by one connected to host and port (unconnected for
    // port 0) or to an in-process channel. A request still waiting for its
    // reply is dropped: its result callback is never called.
    void connect(const std::string &context, const std::string &host, std::int32_t port);
    void connect(const std::string &context, const std::string &channel);
    void disconnect();

    void setResultCallback(ResultCallback callback);
    void setApplyExternals(bool on) { m_applyExternals = on; }

    std::int32_t connectionCount() const;
    bool isConnected() const;

    // Send "run" / "runStep" to the client context; false, sending nothing,
    // without a connected client.
    bool clientRun(const ScriptVariant &externals, const ScriptVariant &breakpoints, const ScriptVariant &stepPcs);
    bool clientRunStep(const ScriptVariant &externals, const ScriptVariant &breakpoints,
                       const ScriptVariant &stepPcs, bool stepOver);

    // Unpacks a reply and hands it to the result callback.
    void clientRunProxy(std::vector<ScriptVariant> &results);
    // Runs or steps the program of `context`; see the class comment.
    void serverRun(const std::vector<ScriptVariant> &arguments, std::vector<ScriptVariant> &results,
                   const std::string &context, bool step);

private:
    void startService();
    bool sendCall(const char *method, std::vector<ScriptVariant> arguments);
    void replaceClient();
    bool findProgram(const std::string &context, DebugProgram &program) const;
    void runProgram(const DebugProgram &program, const std::vector<ScriptVariant> &arguments, bool step,
                    std::string &output, std::string &errors);

    LogContext *m_log = nullptr;
    bool m_ownsLog = false;
    std::atomic<bool> m_applyExternals{false};
    std::string m_clientContext;
    std::unique_ptr<RpcServiceClient> m_client;
    std::unique_ptr<LogContext> m_serviceLog;
    std::unique_ptr<RpcService> m_service;

    // Guards the program map and the lock map: the editor may register
    // while a link thread looks up.
    mutable std::mutex m_mapLock;
    std::map<std::string, DebugProgram> m_programs;
    std::map<std::string, ProgramLock> m_programLocks;

    // Replies carry the client generation they were sent under; a reply of
    // an earlier client (replaced or being destroyed) is dropped.
    std::atomic<std::uint64_t> m_clientGeneration{0};
    std::mutex m_callbackLock;
    ResultCallback m_resultCallback;
};
