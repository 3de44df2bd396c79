/*
 * Serves registered script machines to callers over an RPC service, and acts as a client of such a
 * service. On the serving side, registerProgram stores a program and routes its two methods to
 * serverRun, which takes the program's lock, lets runProgram drive the machine and packs six
 * results. On the calling side, sendCall posts the arguments and clientRunProxy unpacks the reply
 * for the result callback. A service must be listening before programs are registered, and a
 * client must be connected before calls are sent. Separate mutexes guard the program maps, the
 * callback and each program's run.
 */
#include "script/vm/debugger/scriptdebugger.h"

#include "core/log/logcontext.h"
#include "core/log/logmessage.h"
#include "core/rpc/rpcservice.h"
#include "core/rpc/rpcserviceclient.h"
#include "script/vm/scriptmachine.h"

#include <exception>
#include <sstream>

const char *const ScriptDebugger::serverErrorText = "SERVER DEBUGGER ERROR!";

namespace {

ScriptVariant textValue(const std::string &text)
{
    ScriptVariant v;
    v.setValue(text, SVT_STRING);
    return v;
}

ScriptVariant int32Value(std::int32_t n)
{
    ScriptVariant v;
    v.setValue(n, SVT_INT32);
    return v;
}

// Points a machine's output and error streams at one call's buffers and puts
// the earlier streams back however the call ends, so the buffers are never
// reachable from the machine after it.
class StreamRedirect
{
public:
    StreamRedirect(ScriptMachine &machine, std::ostream &output, std::ostream &errors)
        : m_machine(machine)
        , m_output(machine.outputStream)
        , m_errors(machine.errorStream)
    {
        machine.outputStream = &output;
        machine.errorStream = &errors;
    }
    ~StreamRedirect()
    {
        m_machine.outputStream = m_output;
        m_machine.errorStream = m_errors;
    }
    StreamRedirect(const StreamRedirect &) = delete;
    StreamRedirect &operator=(const StreamRedirect &) = delete;

private:
    ScriptMachine &m_machine;
    std::ostream *m_output;
    std::ostream *m_errors;
};

void callHook(const DebugProgram::Hook &hook)
{
    // Hooks are optional, and calling an empty std::function would throw.
    if (hook)
        hook();
}

} // namespace

ScriptDebugger::ScriptDebugger() = default;

ScriptDebugger::~ScriptDebugger()
{
    // A client being torn down may still answer its requests: nobody waits
    // for those answers any more.
    ++m_clientGeneration;
    m_client.reset();
    // The service goes before the log context it was constructed with.
    m_service.reset();
    m_serviceLog.reset();
    if (m_ownsLog)
        delete m_log;
}

void ScriptDebugger::setLogContext(LogContext *log, bool owned)
{
    // Setting the same pointer again must not delete it, for instance when merely the ownership
    // changes. Clients and services receive their context when they are made, so a new one reaches
    // those created afterwards.
    if (m_ownsLog && m_log != log)
        delete m_log;
    m_log = log;
    m_ownsLog = owned;
}

void ScriptDebugger::createLogContext(const std::string &name)
{
    setLogContext(new LogContext(LogContext::top(), name), true);
}

void ScriptDebugger::startService()
{
    // The old service is gone before the assignment below deletes the context it was given.
    m_service.reset();
    // The service's thread names its channels through the context it is
    // given, while the client logs through ours on the caller's thread: the
    // service gets a context of its own under ours.
    m_serviceLog.reset(m_log ? new LogContext(m_log) : nullptr);
    m_service = std::make_unique<RpcService>(m_serviceLog.get());
}

bool ScriptDebugger::listen(std::uint16_t port, const std::vector<std::string> &addresses)
{
    // The program entries survive this, but the new service has no methods yet, so each program
    // needs registerProgram again to be reachable.
    startService();
    return m_service->listenPort(port, addresses);
}

bool ScriptDebugger::listen(const std::string &channel)
{
    startService();
    return m_service->listenName(channel);
}

std::uint16_t ScriptDebugger::tcpPort() const
{
    return m_service ? m_service->tcpPort() : 0;
}

void ScriptDebugger::registerProgram(ScriptMachine &machine, const std::string &context, DebugProgram::Hook onCall,
                                     DebugProgram::Hook onStart, DebugProgram::Hook onFinish)
{
    if (!m_service)
        return;
    DebugProgram program;
    program.machine = &machine;
    program.onCall = std::move(onCall);
    program.onStart = std::move(onStart);
    program.onFinish = std::move(onFinish);
    {
        std::lock_guard<std::mutex> guard(m_mapLock);
        // Stored before the methods are registered, so a request arriving at once already finds
        // its program. Registering the same context again replaces the entry.
        m_programs[context] = std::move(program);
    }
    // The callback keeps the context name, not the machine, and looks the program up on each call;
    // a replaced machine is therefore picked up by the next request.
    m_service->registerMethod(context, "run",
                              [this, context](const std::vector<ScriptVariant> &arguments,
                                              std::vector<ScriptVariant> &results) {
                                  serverRun(arguments, results, context, false);
                              });
    m_service->registerMethod(context, "runStep",
                              [this, context](const std::vector<ScriptVariant> &arguments,
                                              std::vector<ScriptVariant> &results) {
                                  serverRun(arguments, results, context, true);
                              });
}

ScriptDebugger::ProgramLock ScriptDebugger::programLock(const std::string &context)
{
    std::lock_guard<std::mutex> guard(m_mapLock);
    // Entries are not removed, so replacing a program keeps its lock and old and new users still
    // exclude each other. The mutex is recursive, so a hook running inside serverRun may take it
    // again on the same thread.
    ProgramLock &lock = m_programLocks[context];
    if (!lock)
        lock = std::make_shared<std::recursive_mutex>();
    return lock;
}

void ScriptDebugger::replaceClient()
{
    // Raised before the old client is destroyed, so an answer delivered during its teardown
    // already counts as outdated.
    ++m_clientGeneration;
    m_client.reset();
    m_client = std::make_unique<RpcServiceClient>(m_log);
}

void ScriptDebugger::connect(const std::string &context, const std::string &host, std::int32_t port)
{
    replaceClient();
    if (port != 0)
        m_client->connectTcp(host, port);
    m_clientContext = context;
}

void ScriptDebugger::connect(const std::string &context, const std::string &channel)
{
    replaceClient();
    m_client->connectName(channel);
    m_clientContext = context;
}

void ScriptDebugger::disconnect()
{
    // The third argument selects the host and port form, and port 0 leaves the new client
    // unconnected; replies still awaited are dropped with the old one.
    connect(std::string(), std::string(), 0);
}

void ScriptDebugger::setResultCallback(ResultCallback callback)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    m_resultCallback = std::move(callback);
}

std::int32_t ScriptDebugger::connectionCount() const
{
    return m_service ? m_service->connectionCount() : 0;
}

bool ScriptDebugger::isConnected() const
{
    return m_client && m_client->isConnected();
}

bool ScriptDebugger::clientRun(const ScriptVariant &externals, const ScriptVariant &breakpoints,
                               const ScriptVariant &stepPcs)
{
    LogMessage(m_log, 7) << "ScriptDebugger::clientRun";
    // The last argument is sent although it is false here, because runProgram ignores breakpoints
    // and step pcs unless it gets all four.
    return sendCall("run", {externals, breakpoints, stepPcs, ScriptVariant(false)});
}

bool ScriptDebugger::clientRunStep(const ScriptVariant &externals, const ScriptVariant &breakpoints,
                                   const ScriptVariant &stepPcs, bool stepOver)
{
    return sendCall("runStep", {externals, breakpoints, stepPcs, ScriptVariant(stepOver)});
}

bool ScriptDebugger::sendCall(const char *method, std::vector<ScriptVariant> arguments)
{
    if (!m_client)
        return false;
    // Remembered at sending time and compared on arrival: a call sent under generation 4 is
    // dropped if connect has raised the counter to 5 meanwhile.
    const std::uint64_t generation = m_clientGeneration.load();
    m_client->beginCall(m_clientContext);
    m_client->addCall(method, arguments, [this, generation](std::vector<ScriptVariant> &results) {
        if (m_clientGeneration.load() == generation)
            clientRunProxy(results);
    });
    return m_client->send();
}

void ScriptDebugger::clientRunProxy(std::vector<ScriptVariant> &results)
{
    ResultCallback callback;
    {
        std::lock_guard<std::mutex> guard(m_callbackLock);
        // Copied so that the callback runs without the mutex; it may then call setResultCallback
        // itself without locking up.
        callback = m_resultCallback;
    }
    if (!callback)
        return;
    LogMessage(m_log, 7) << "ScriptDebugger::clientRunProxy";
    std::string output;
    // These starting values are what the callback gets for a short reply: the fixed error text,
    // empty values and pc -1.
    std::string errors = serverErrorText;
    ScriptVariant externals, statics, stack;
    std::int32_t pc = -1;
    if (results.size() > 5) {
        output = results[0].toString();
        errors = results[1].toString();
        externals = results[2];
        statics = results[3];
        stack = results[4];
        pc = results[5].toInt32();
    }
    callback(output, errors, externals, statics, stack, pc);
}

bool ScriptDebugger::findProgram(const std::string &context, DebugProgram &program) const
{
    std::lock_guard<std::mutex> guard(m_mapLock);
    auto it = m_programs.find(context);
    if (it == m_programs.end())
        return false;
    // A copy, hooks included, lets the caller work on without holding the map lock through a whole
    // run.
    program = it->second;
    return true;
}

void ScriptDebugger::serverRun(const std::vector<ScriptVariant> &arguments, std::vector<ScriptVariant> &results,
                               const std::string &context, bool step)
{
    DebugProgram program;
    // Checked before asking for the lock, since programLock would create an entry for an unknown
    // context. The results are left untouched in that case.
    if (!findProgram(context, program))
        return;
    // Taken before the entry is read again: the editor may replace the
    // machine while this call waits for it.
    const ProgramLock lock = programLock(context);
    std::lock_guard<std::recursive_mutex> running(*lock);
    if (!findProgram(context, program))
        return;
    LogMessage(m_log, 7) << "ScriptDebugger::serverRun";

    // Whatever fails (a hook, an unbound variable, the machine itself), the
    // caller gets six values and the reason in the errors text: a dropped
    // request would leave the editor waiting for an answer that never comes.
    std::string output, errors;
    // By the time a handler below calls this, unwinding has already stored the machine's own error
    // output in errors, so the reason is added after it.
    auto failed = [&errors](const char *what) {
        errors += what;
        errors += "\n";
    };
    try {
        runProgram(program, arguments, step, output, errors);
    } catch (const std::exception &e) {
        failed(e.what());
    } catch (...) {
        failed("unknown exception");
    }

    ScriptMachine &machine = *program.machine;
    results.assign(6, ScriptVariant());
    results[0] = textValue(output);
    LogMessage(m_log, 7) << "ScriptDebugger::serverRun STD: " << output;
    // Each group is read on its own: if one getter throws, its possibly half-filled value is
    // replaced by an empty one of the expected type, and the others are still read.
    const auto readBack = [&](ScriptVariant &value, void (ScriptMachine::*get)(ScriptVariant &) const,
                              ScriptVariantType emptyTag) {
        // A program without such variables still answers an empty map.
        if (emptyTag == SVT_MAP)
            value.clearMap();
        try {
            (machine.*get)(value);
        } catch (const std::exception &e) {
            failed(e.what());
            value = ScriptVariant(emptyTag);
            if (emptyTag == SVT_MAP)
                value.clearMap();
        }
    };
    readBack(results[2], &ScriptMachine::getExternals, SVT_MAP);
    readBack(results[3], &ScriptMachine::getStatics, SVT_MAP);
    readBack(results[4], &ScriptMachine::getStack, SVT_ARRAY);
    // Filled in after the three read-backs, because they may still add to the errors text.
    results[1] = textValue(errors);
    // With run state 1 and pc 42 the caller gets 42; in any other state it gets -1.
    results[5] = int32Value(machine.runState() == 1 ? machine.pc() : -1);
}

void ScriptDebugger::runProgram(const DebugProgram &program, const std::vector<ScriptVariant> &arguments, bool step,
                                std::string &output, std::string &errors)
{
    // Order of a call: the call hook, settings, linking, externals and start hook for a fresh run,
    // the run itself, and the finish hook if it ended.
    ScriptMachine &machine = *program.machine;
    std::ostringstream outputBuffer, errorBuffer;
    // The buffers' texts are kept however the call ends.
    struct Keep
    {
        std::ostringstream &buffer;
        std::string &text;
        // Runs on return and on exceptions alike. The redirect below is declared later and so
        // destroyed earlier: the machine has its former streams back before the texts are taken.
        ~Keep() { text = buffer.str(); }
    } keepOutput{outputBuffer, output}, keepErrors{errorBuffer, errors};

    callHook(program.onCall);
    StreamRedirect redirect(machine, outputBuffer, errorBuffer);
    // The machine outlives the call, so settings of the previous request are reset; otherwise a
    // breakpoint the caller has since removed would still be in the set.
    machine.steppingOn = step;
    machine.breakpointsOn = true;
    machine.stepOver = false;
    machine.breakpoints.clear();
    machine.stepSet.clear();
    if (arguments.size() > 3) {
        const ScriptVariant &breakpoints = arguments[1];
        // An array holding 12 and 40 puts the pcs 12 and 40 into the set.
        for (std::size_t i = 0; i < breakpoints.arraySize(); ++i)
            machine.breakpoints.insert(breakpoints.element(i).toInt32());
        const ScriptVariant &stepPcs = arguments[2];
        for (std::size_t i = 0; i < stepPcs.arraySize(); ++i)
            machine.stepSet.insert(stepPcs.element(i).toInt32());
        machine.stepOver = arguments[3].toBool();
    }
    // Neither the start nor the finish hook is called then, yet serverRun still reads the
    // variables back and answers.
    if (!machine.link())
        return;
    // Noted before the run changes the state. A run that is being continued keeps its variables
    // and gets no second start hook.
    const bool fresh = machine.runState() == 0;
    if (fresh && m_applyExternals && !arguments.empty())
        machine.setExternals(arguments[0]);
    if (fresh)
        callHook(program.onStart);
    machine.run();
    // A run that merely paused is not at state 0, so its finish hook waits for the call that ends
    // it. The hook comes before serverRun reads the machine back, so its changes there show in the
    // reply.
    if (machine.runState() == 0)
        callHook(program.onFinish);
}
