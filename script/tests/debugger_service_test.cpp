/*
 * Drives the script debugger through whole request and reply cycles: one ScriptDebugger listens,
 * connects to itself, runs a hand-made machine program and returns six values to a callback. The
 * fixture repeats its tests over an in-process channel and over loopback TCP. A program must be
 * registered after listening, under the context name the client connects with. Runs happen on
 * another thread, so tests wait on the gathered replies or on log lines, and take the program's
 * lock before touching a served machine. The closing tests use separate debuggers and call the
 * server and client ends directly where no link is needed.
 */
#include "core/log/logcontext.h"
#include "core/tests/eventually.h"
#include "core/tests/logcapture.h"
#include "script/tests/debuggerparts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Counts up for the whole process, giving debugger-test-0, debugger-test-1 and so on, so that no
// two listens in it share a name.
std::string uniqueChannel()
{
    static std::atomic<int> next{0};
    return "debugger-test-" + std::to_string(next++);
}

// Needs both ends: the client reports a connection and the listening side counts at least one.
bool waitConnected(ScriptDebugger &d)
{
    return eventually([&] { return d.isConnected() && d.connectionCount() > 0; }, 20000);
}

// Builds the form that replies use for externals: x and 41 become { x: [ 41 ] }, a map of names to
// arrays with one element per slot.
ScriptVariant externalsOf(const char *name, std::int32_t value)
{
    ScriptVariant map;
    map.member(name).appendElement(vmInt(value));
    return map;
}

// One debugger that serves a machine under "local" and calls itself, the
// way the editor uses it, over an in-process channel or loopback TCP.
class DebuggerRoundTrip : public ::testing::TestWithParam<bool>
{
protected:
    // The log context and the callback are in place before the link is opened. The machine gets
    // its own error stream so that a test can see it restored after a run.
    void SetUp() override
    {
        debugger.setLogContext(&log.context, false);
        debugger.setResultCallback(replies.collect());
        startServing();
        machine.errorStream = &machineErrors;
    }

    // Opens a fresh endpoint and connects to it. Tests call it again to replace the link; that
    // drops the registrations, so serve() has to follow.
    void startServing()
    {
        if (GetParam()) {
            // Port 0 lets the system choose a free port, which tcpPort() then tells. The cast
            // selects the port form of listen() rather than the channel name form.
            ASSERT_TRUE(debugger.listen(std::uint16_t(0)));
            ASSERT_NE(debugger.tcpPort(), 0);
        } else {
            channel = uniqueChannel();
            ASSERT_TRUE(debugger.listen(channel));
        }
        connectAs("local");
    }

    // The context names the program that later requests are meant for; it need not be registered,
    // which UnknownContextGetsNoCallback relies on.
    void connectAs(const std::string &context)
    {
        if (GetParam())
            debugger.connect(context, "127.0.0.1", debugger.tcpPort());
        else
            debugger.connect(context, channel);
        ASSERT_TRUE(waitConnected(debugger));
        // An in-process channel renames the context it is given, and the
        // level follows the name: trace again under the new one.
        log.context.setLevel(7);
    }

    // The first hook counts requests, the other two count runs: a run stopped at a breakpoint and
    // then continued gives two calls, one start and one finish.
    void serve()
    {
        debugger.registerProgram(
            machine, "local", [this] { ++calls; }, [this] { ++starts; }, [this] { ++finishes; });
    }

    // Sends one call and waits for its reply.
    Replies::Reply run(const ScriptVariant &externals, std::vector<std::int32_t> breakpoints = {})
    {
        EXPECT_TRUE(debugger.clientRun(externals, intArray(breakpoints), intArray({})));
        // Replies are matched by order: the first call waits for one reply and reads index 0. Use
        // it only where a reply is due, and not after a direct clientRun() that was answered,
        // since that one is not counted in sent.
        EXPECT_TRUE(replies.waitFor(++sent));
        return replies.at(sent - 1);
    }
    Replies::Reply runStep(std::vector<std::int32_t> stepPcs, bool stepOver = false)
    {
        // Sends undefined externals and no breakpoints, so a stop comes from the stepping alone.
        EXPECT_TRUE(debugger.clientRunStep(ScriptVariant(), intArray({}), intArray(stepPcs), stepOver));
        EXPECT_TRUE(replies.waitFor(++sent));
        return replies.at(sent - 1);
    }

    // A test that fails early may leave a run waiting in the gate. It is released here, before the
    // members are destroyed; a second release changes nothing.
    void TearDown() override { gate.release(); }

    // A run held in a host function until the test lets it go.
    void pausingProgram()
    {
        machine.addFunction("pause");
        // The gate is not closed again after release(), so a later run of this program passes
        // straight through.
        machine.bindFunction("pause", [this](const ScriptSlots &, const ScriptSlots &) { gate.wait(); });
        put(machine, CALLX, {vmInt(0), vmInt(0), vmInt(0)});
    }

    // Declared first and so destroyed last: the debugger logs into this context.
    CapturedLog log{"debugger", 7};
    Replies replies;
    std::size_t sent = 0;
    ScriptMachine machine;
    std::ostringstream machineErrors;
    // Storage for the externals, filled by allocateExternals(); with incrementProgram, area[0] is
    // x.
    std::vector<ScriptVariant> area;
    // Atomic because the hooks count on the thread that serves the run while the test reads them.
    std::atomic<int> calls{0}, starts{0}, finishes{0};
    Gate gate;
    std::string channel;
    // Last, so that it goes first: no link thread outlives what it uses.
    ScriptDebugger debugger;
};

} // namespace

TEST_P(DebuggerRoundTrip, RunAppliesExternalsAndAnswersSixValues)
{
    incrementProgram(machine);
    machine.allocateExternals(area);
    // Differs from the 41 sent below: had the request's externals been ignored, the program would
    // write 1 instead of 42.
    area[0] = vmInt(0);
    debugger.setApplyExternals(true);
    serve();

    const Replies::Reply r = run(externalsOf("x", 41));
    EXPECT_EQ(r.output, "42 ");
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(r.externals.toText(), "{ x: [ 42 ] }");
    EXPECT_EQ(r.statics.toText(), "{ k: [ 5 ] }");
    EXPECT_EQ(r.stack.toText(), "[ 7, 8 ]");
    // -1 means that the program is no longer stopped anywhere; a stop reports the pc of the next
    // instruction.
    EXPECT_EQ(r.pc, -1);
    EXPECT_EQ(area[0].toInt32(), 42) << "the bound storage holds the result";
    // Output and errors are captured during the run, so both pointers must be back to what they
    // were: the stream set in SetUp() and null.
    EXPECT_EQ(machine.errorStream, &machineErrors) << "the machine's own streams come back";
    EXPECT_EQ(machine.outputStream, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(log.capture->count("ScriptDebugger::clientRun"), 2) << "clientRun and clientRunProxy";
    EXPECT_EQ(log.capture->count("ScriptDebugger::serverRun STD: 42 "), 1);
}

TEST_P(DebuggerRoundTrip, WithoutApplyExternalsTheMachineKeepsItsValues)
{
    incrementProgram(machine);
    machine.allocateExternals(area);
    area[0] = vmInt(10);
    serve();
    // The 41 is ignored: the storage holds 10, and 10 + 1 is written. That 11 stays in the
    // storage, so the next run gives 12.
    EXPECT_EQ(run(externalsOf("x", 41)).output, "11 ");
    debugger.setApplyExternals(true);
    EXPECT_EQ(run(ScriptVariant()).output, "12 ") << "an undefined externals value sets nothing";
}

TEST_P(DebuggerRoundTrip, BreakpointStopsAndRunContinues)
{
    incrementProgram(machine);
    machine.allocateExternals(area);
    area[0] = vmInt(0);
    debugger.setApplyExternals(true);
    serve();

    // Instruction 9 is the first push after x is written. The run has done 1 + 1 and written 2,
    // but 9 itself has not run, so the stack is still empty.
    Replies::Reply r = run(externalsOf("x", 1), {9});
    EXPECT_EQ(r.output, "2 ");
    EXPECT_EQ(r.pc, 9);
    EXPECT_EQ(r.stack.toText(), "[  ]");
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(finishes, 0);

    // Resumes at 9 with no breakpoints and does only the two pushes. A fresh run would have taken
    // the 100 and written 101.
    r = run(externalsOf("x", 100));
    EXPECT_EQ(r.output, "") << "the second call continues; nothing is written again";
    EXPECT_EQ(r.externals.toText(), "{ x: [ 2 ] }") << "externals are applied only to a fresh run";
    EXPECT_EQ(r.stack.toText(), "[ 7, 8 ]");
    EXPECT_EQ(r.pc, -1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(finishes, 1);
}

TEST_P(DebuggerRoundTrip, StepsOneInstructionOrTheStepSet)
{
    callProgram(machine);
    serve();
    // Runs instruction 0, which pushes the result slot, and stops before 1.
    Replies::Reply r = runStep({});
    EXPECT_EQ(r.pc, 1) << "an empty step set executes one instruction";
    EXPECT_EQ(r.stack.toText(), "[ 0 ]");
    r = runStep({1});
    EXPECT_EQ(r.pc, 2) << "pc 1 is run; pc 2 lies outside the step set";
    EXPECT_EQ(r.stack.toText(), "[ 0, 20 ]");
    // Instruction 2 is the CALL with target 5, so one step lands on the first instruction of f.
    r = runStep({});
    EXPECT_EQ(r.pc, 5) << "a plain step enters the call";
    r = runStep({}, true);
    EXPECT_EQ(r.pc, 6) << "inside the call, stepping over stops at once";
    // Runs on while the pc is in the set: 6, 7 and 8 are executed and the stop comes at 9, the
    // RET.
    r = runStep({6, 7, 8});
    EXPECT_EQ(r.pc, 9);
    // Finishes the same run: RET goes back to 3, which writes 20, and the jump at 4 leads to the
    // end.
    r = run(ScriptVariant());
    EXPECT_EQ(r.output, "20 ");
    EXPECT_EQ(r.pc, -1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(finishes, 1);
}

TEST_P(DebuggerRoundTrip, StepOverRunsThroughACall)
{
    callProgram(machine);
    serve();
    // Executes both pushes and stops at the CALL.
    EXPECT_EQ(runStep({0, 1}).pc, 2);
    const Replies::Reply r = runStep({}, true);
    EXPECT_EQ(r.pc, 3) << "the whole call is one step";
    // The argument is gone and the result slot, which held 0, now holds the copied 20.
    EXPECT_EQ(r.stack.toText(), "[ 20 ]");
}

TEST_P(DebuggerRoundTrip, RuntimeErrorIsTheErrorText)
{
    // Popping from an empty stack fails at the first instruction. The run still counts as
    // finished, and the error comes in a normal reply.
    put(machine, POP, {vmInt(1)});
    serve();
    const Replies::Reply r = run(ScriptVariant());
    EXPECT_EQ(r.errors, "[pc=0] Runtime error:stack underflow\n");
    EXPECT_EQ(r.pc, -1);
    EXPECT_EQ(finishes, 1);
}

// Failures that once left a request unanswered: each is told in the error
// text of a full six-value reply.
TEST_P(DebuggerRoundTrip, FailuresAreAnsweredInTheErrorText)
{
    // prepare sets up the machine, and the bound values if it needs any; onStart becomes the start
    // hook; error is a part of the text expected in the reply.
    struct Case
    {
        const char *name;
        std::function<void(ScriptMachine &, std::vector<ScriptVariant *> &)> prepare;
        std::function<void()> onStart;
        std::string error;
    };
    // The first case leaves out allocateExternals(), so x has no storage. The second binds x to a
    // list whose only entry is null. The third uses a program without externals, so only the hook
    // can fail.
    const std::vector<Case> cases = {
        {"unbound external",
         [](ScriptMachine &m, std::vector<ScriptVariant *> &) { incrementProgram(m); },
         {}, "Unresolved external symbol \"x\""},
        {"binding to a missing value",
         [](ScriptMachine &m, std::vector<ScriptVariant *> &refs) {
             incrementProgram(m);
             refs.assign(1, nullptr);
             m.bindVariable("x", &refs, 0);
         },
         {}, "No valid container found!"},
        {"hook throws",
         [](ScriptMachine &m, std::vector<ScriptVariant *> &) { callProgram(m); },
         [] { throw std::runtime_error("start refused"); }, "start refused"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptMachine m;
        std::vector<ScriptVariant *> refs;
        c.prepare(m, refs);
        // Registers under the same name each time, so every case replaces the machine of the one
        // before.
        debugger.registerProgram(m, "local", {}, c.onStart, {});
        const Replies::Reply r = run(ScriptVariant());
        EXPECT_NE(r.errors.find(c.error), std::string::npos) << r.errors;
        EXPECT_NE(r.errors, ScriptDebugger::serverErrorText) << "the server answered six values";
        EXPECT_EQ(r.externals.type(), SVT_MAP);
        EXPECT_EQ(r.pc, -1);
        // The served machine goes away: under its program's lock, as the
        // editor does it, so the service's last reads of it come first.
        std::lock_guard<std::recursive_mutex> leaving(*debugger.programLock("local"));
    }
}

TEST_P(DebuggerRoundTrip, UnknownContextGetsNoCallback)
{
    incrementProgram(machine);
    serve();
    connectAs("elsewhere");
    // Called directly because run() would wait for a reply. Sending succeeds, as the client does
    // not know which contexts exist; the server's log line shows that the request was handled.
    ASSERT_TRUE(debugger.clientRun(ScriptVariant(), intArray({}), intArray({})));
    ASSERT_TRUE(eventually([&] { return log.capture->count("Unexistent context:elsewhere") == 1; }, 20000));
    EXPECT_EQ(replies.count(), 0u);
}

TEST_P(DebuggerRoundTrip, ListeningAgainDropsRegistrations)
{
    incrementProgram(machine);
    machine.allocateExternals(area);
    area[0] = vmInt(0);
    serve();
    startServing();
    ASSERT_TRUE(debugger.clientRun(ScriptVariant(), intArray({}), intArray({})));
    ASSERT_TRUE(eventually([&] { return log.capture->count("Unexistent context:local") == 1; }, 20000));
    EXPECT_EQ(replies.count(), 0u);
    serve();
    // The unanswered call above was not counted in sent, so this one waits for the first reply.
    // Writing 1 from a start of 0 also shows that the dropped request never ran the program.
    EXPECT_EQ(run(ScriptVariant()).output, "1 ");
}

TEST_P(DebuggerRoundTrip, DisconnectedClientSendsNothing)
{
    debugger.disconnect();
    EXPECT_FALSE(debugger.isConnected());
    // Both request forms report false at once, so a caller must not wait for a reply after that.
    EXPECT_FALSE(debugger.clientRun(ScriptVariant(), intArray({}), intArray({})));
    EXPECT_FALSE(debugger.clientRunStep(ScriptVariant(), intArray({}), intArray({}), false));
    ScriptDebugger fresh;
    EXPECT_FALSE(fresh.clientRun(ScriptVariant(), intArray({}), intArray({}))) << "no client at all";
    EXPECT_EQ(fresh.connectionCount(), 0);
}

// The machine is used by one call at a time, and the editor can take the
// same lock to keep runs away while it replaces the machine.
TEST_P(DebuggerRoundTrip, ARunHoldsTheProgramLock)
{
    pausingProgram();
    serve();
    const ScriptDebugger::ProgramLock lock = debugger.programLock("local");
    EXPECT_EQ(lock, debugger.programLock("local")) << "one lock per program";

    ASSERT_TRUE(debugger.clientRun(ScriptVariant(), intArray({}), intArray({})));
    // Only once the run is inside pause() is it certain to hold the lock; trying earlier could
    // find it free.
    ASSERT_TRUE(gate.waitEntered());
    // The mutex is recursive, so this fails only because another thread owns it.
    EXPECT_FALSE(lock->try_lock()) << "the run holds the program's lock";
    gate.release();
    ASSERT_TRUE(replies.waitFor(1));
    // On success this thread keeps the lock, which makes the next request wait until unlock().
    ASSERT_TRUE(lock->try_lock());

    // Held by the editor, a request waits; it runs once the lock is free.
    ASSERT_TRUE(debugger.clientRun(ScriptVariant(), intArray({}), intArray({})));
    ScriptMachine replacement;
    put(replacement, PUSH, {vmInt(9), vmInt(1)});
    put(replacement, WRITE, {vmInt(1), vmInt(0)});
    // Registered between the request and the unlock, so the request must look up the machine after
    // it gets the lock, not when it arrives.
    debugger.registerProgram(replacement, "local");
    lock->unlock();
    ASSERT_TRUE(replies.waitFor(2));
    EXPECT_EQ(replies.at(1).output, "9 ") << "the waiting call runs the machine registered meanwhile";
    // The replacement goes away under the lock, after the run's last reads.
    std::lock_guard<std::recursive_mutex> leaving(*lock);
}

TEST_P(DebuggerRoundTrip, ReplacedClientDropsItsWaitingRequest)
{
    pausingProgram();
    serve();
    ASSERT_TRUE(debugger.clientRun(ScriptVariant(), intArray({}), intArray({})));
    ASSERT_TRUE(gate.waitEntered());
    // The client goes away while its run is still held in the gate, so the result has no client to
    // return to.
    debugger.disconnect();
    gate.release();
    // The next request on a new client is answered; the dropped one never is.
    startServing();
    serve();
    {
        // The editor's way to change a served machine.
        std::lock_guard<std::recursive_mutex> editing(*debugger.programLock("local"));
        // Clears the code only; the pause function stays known to the machine but is no longer
        // called.
        machine.instructions.clear();
        put(machine, PUSH, {vmInt(5), vmInt(1)});
        put(machine, WRITE, {vmInt(1), vmInt(0)});
    }
    ASSERT_TRUE(debugger.clientRun(ScriptVariant(), intArray({}), intArray({})));
    ASSERT_TRUE(replies.waitFor(1));
    EXPECT_EQ(replies.at(0).output, "5 ");
    // With the output 5 above, a single reply proves that the one received belongs to the new
    // request.
    EXPECT_EQ(replies.count(), 1u);
}

// Runs each fixture test twice, with false as Local and true as Tcp; the suffix makes the
// transport visible in the test's name.
INSTANTIATE_TEST_SUITE_P(Transport, DebuggerRoundTrip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Tcp" : "Local"; });

// Feeds the client end by hand, without a link. A list of five values is one short, so the
// callback gets the fixed error text, pc -1 and undefined values, not the "x" texts.
TEST(ScriptDebugger, ShortRepliesAreServerErrors)
{
    ScriptDebugger debugger;
    Replies replies;
    std::vector<ScriptVariant> five(5, vmText("x"));
    debugger.clientRunProxy(five); // no callback yet: nothing happens
    debugger.setResultCallback(replies.collect());
    debugger.clientRunProxy(five);
    std::vector<ScriptVariant> six = {vmText("out"), vmText("err"), ScriptVariant(), ScriptVariant(),
                                      ScriptVariant(), vmInt(4)};
    debugger.clientRunProxy(six);
    // Three calls but two replies, as the first came before the callback was set.
    ASSERT_EQ(replies.count(), 2u);
    EXPECT_EQ(replies.at(0).output, "");
    EXPECT_EQ(replies.at(0).errors, "SERVER DEBUGGER ERROR!");
    EXPECT_EQ(replies.at(0).pc, -1);
    EXPECT_EQ(replies.at(0).stack.type(), SVT_UNDEFINED);
    EXPECT_EQ(replies.at(1).output, "out");
    EXPECT_EQ(replies.at(1).errors, "err");
    // The order of the six is output, errors, externals, statics, stack and pc.
    EXPECT_EQ(replies.at(1).pc, 4);
}

TEST(ScriptDebugger, RunWithoutArgumentsRunsPlainly)
{
    ScriptDebugger debugger;
    ASSERT_TRUE(debugger.listen(uniqueChannel()));
    ScriptMachine machine;
    std::vector<ScriptVariant> area;
    incrementProgram(machine);
    machine.allocateExternals(area);
    area[0] = vmInt(3);
    // Left over from an earlier use, as it were: a request without arguments must clear the
    // breakpoint and not step. Stopping at 6 would come before the write at 8, so the output 4
    // proves a full run from 3.
    machine.breakpoints = {6};
    machine.steppingOn = true;
    debugger.setApplyExternals(true);
    debugger.registerProgram(machine, "local");
    std::vector<ScriptVariant> results;
    debugger.serverRun({}, results, "local", false);
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results[0].toText(true), "string: 4 ") << "no externals applied, no stop";
    EXPECT_EQ(results[1].toText(true), "string: ");
    EXPECT_EQ(results[5].toText(true), "int32: -1");
    EXPECT_TRUE(machine.breakpoints.empty());
}

TEST(ScriptDebugger, RegisterBeforeListenIsIgnored)
{
    ScriptDebugger debugger;
    ScriptMachine machine;
    debugger.registerProgram(machine, "local");
    ASSERT_TRUE(debugger.listen(uniqueChannel()));
    std::vector<ScriptVariant> results;
    // A served program would give six values even on failure; an empty list means that none was
    // found.
    debugger.serverRun({}, results, "local", false);
    EXPECT_TRUE(results.empty()) << "no program was stored";
}

// Whoever reaches the port may run scripts: the TCP form listens on loopback
// unless told otherwise.
TEST(ScriptDebugger, TcpListensOnLoopbackByDefault)
{
    ScriptDebugger debugger;
    ASSERT_TRUE(debugger.listen(std::uint16_t(0)));
    const std::uint16_t port = debugger.tcpPort();
    ASSERT_NE(port, 0);
    char hexPort[8];
    // The system's tables print ports as four upper-case hexadecimal digits, so 8080 is looked for
    // as 1F90.
    std::snprintf(hexPort, sizeof hexPort, "%04X", port);
    int listening = 0;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        // The first line holds the column titles.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const auto colon = local.rfind(':');
            // State 0A marks a listening socket; rows for connections and for other ports are
            // passed over.
            if (state != "0A" || local.substr(colon + 1) != hexPort)
                continue;
            ++listening;
            const std::string address = local.substr(0, colon);
            const bool loopback = address == "0100007F" || address == "00000000000000000000000001000000";
            EXPECT_TRUE(loopback) << table << ": listening on " << address;
        }
    }
    // Without a matching row the loop would check nothing and the test would pass unnoticed.
    EXPECT_GT(listening, 0);
}

TEST(ScriptDebugger, OwnedLogContextLivesUnderTheTop)
{
    // Held by pointer so that the test can destroy it midway and look at the context tree
    // afterwards.
    auto debugger = std::make_unique<ScriptDebugger>();
    debugger->createLogContext("script-debugger-test");
    bool found = false;
    for (LogContext *child : LogContext::top()->children())
        found = found || child->name() == "script-debugger-test";
    EXPECT_TRUE(found);
    debugger.reset();
    // Searches by name, since a pointer kept from the first loop would refer to a deleted context.
    for (LogContext *child : LogContext::top()->children())
        EXPECT_NE(child->name(), "script-debugger-test") << "deleted with the debugger";
}
