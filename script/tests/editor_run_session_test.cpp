// The editor's run session against real debuggers: its own in-process
// service running a compiled program, and remote peers on loopback TCP.

#include "builtinsignatures.h"
#include "core/rpc/rpcservice.h"
#include "core/tests/eventually.h"
#include "script/editor/run/scriptrunsession.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/tests/debuggerparts.h"
#include "script/vm/scriptmachine.h"
#include "script/vm/standardlibrary.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

// Upper bound for waits on other threads, not a delay: a wait ends as soon as its condition holds,
// and one that runs out fails the test.
const int generousMs = 30000;

// Builds the externals argument of a run: a map from the name to a one-element array.
// externalsOf("x", 41) is the value that the first test reads back as { x: [ 41 ] }.
ScriptVariant externalsOf(const char *name, std::int32_t value)
{
    ScriptVariant map;
    map.member(name).appendElement(vmInt(value));
    return map;
}

// x is an external int; each statement sits on a line of its own.
const char *const threeLines = "program p;\n"     // 1
                               "var i: int;\n"    // 2
                               "begin\n"          // 3
                               "  writeln(x);\n"  // 4
                               "  i := x + 1;\n"  // 5
                               "  writeln(i);\n"  // 6
                               "end.\n";          // 7

// Line 8 calls a function of the script.
const char *const withCall = "program p;\n"                    // 1
                             "var i: int;\n"                   // 2
                             "function Twice(v: int): int;\n"  // 3
                             "begin\n"                         // 4
                             "  Result := v * 2\n"             // 5
                             "end;\n"                          // 6
                             "begin\n"                         // 7
                             "  i := Twice(x);\n"              // 8
                             "  writeln(i);\n"                 // 9
                             "end.\n";                         // 10

// Calls started() once, then loops until the instruction limit stops it.
// started() holds the run while the test keeps the gate shut.
const char *const endless = "program p;\n"
                            "var i: int;\n"
                            "begin\n"
                            "  started();\n"
                            "  i := 0;\n"
                            "  while true do i := i + 1;\n"
                            "end.\n";

// Opens the gate when a test leaves early: a shut gate would hold the run
// that the session's end waits for.
struct OpenOnExit
{
    // Held by reference, so the gate has to outlive this object.
    Gate &gate;
    ~OpenOnExit() { gate.release(); }
};

// A program compiled the way the editor does it, copied into a machine of
// its own with the built-ins bound, the externals bound to storage here,
// linked, the statics laid out and the instruction limit set.
struct Program
{
    // The compiler keeps its own machine; build() copies it into the member below, and that copy
    // is what the tests bind, link and run.
    ScriptCompiler compiler;
    ScriptMachine machine;
    // Storage that the machine's external variables are bound to. It has to live as long as the
    // machine, and a test can read it directly to see what a run applied.
    std::vector<ScriptVariant> externals;
    std::ostringstream linkErrors;
    // started() waits at the gate when set.
    bool holdAtStart = false;
    Gate gate;

    // Fatal assertions only leave this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well. The order matters: functions and externals are
    // bound before link(), which would otherwise find them unresolved, and the statics follow the
    // link.
    void build(const char *text, std::int32_t limit)
    {
        QStringList signatures = builtinSignatures();
        // Declared for each program, so that any script text may call started() and still compile.
        signatures << "started()";
        compiler.setMode(0);
        compiler.addFunctionDeclarations(signatures, QString());
        compiler.addExternalVariablePairs({"x", "int"});
        DataTree entries;
        entries.setKind(DataTree::List);
        DataTree entry;
        entry["text"] = DataTree(QString::fromUtf8(text));
        entries.append(entry);
        compiler.compile(entries);
        ASSERT_TRUE(compiler.machineRunnable());
        machine = *compiler.machine();
        StandardLibrary::registerBuiltins(&machine);
        if (machine.hasFunction("started"))
            machine.bindFunction("started", [this](const ScriptSlots &, const ScriptSlots &) {
                if (holdAtStart)
                    gate.wait();
            });
        machine.allocateExternals(externals);
        // Sent values are assigned into the slot's own type.
        externals.at(0) = vmInt(0);
        // Set before link(), so that a failed link shows its reason in the assertion message.
        machine.errorStream = &linkErrors;
        ASSERT_TRUE(machine.link()) << linkErrors.str();
        ASSERT_TRUE(machine.allocateStatics());
        // Bounds a run that has no end of its own: when the limit is reached the run comes back
        // paused instead of hanging the test.
        machine.instructionLimit = limit;
    }

    // Source line of an instruction index, or -1 when the index lies outside the program. That
    // covers the pc of -1 which a finished run reports.
    std::int32_t lineOf(std::int32_t pc) const
    {
        return pc >= 0 && static_cast<std::size_t>(pc) < machine.instructions.size()
                   ? machine.instructions[static_cast<std::size_t>(pc)].line
                   : -1;
    }

    // The instruction indexes of a one-based source line, ascending.
    std::vector<std::int32_t> pcsOfLine(std::int32_t line) const
    {
        // Stays empty when the line produced no code, so the tests check for that before they take
        // front().
        std::vector<std::int32_t> pcs;
        for (std::size_t i = 0; i < machine.instructions.size(); ++i)
            if (machine.instructions[i].line == line)
                pcs.push_back(static_cast<std::int32_t>(i));
        return pcs;
    }
};

// Gathers the session's replies as the GUI thread receives them.
struct ReplyLog
{
    explicit ReplyLog(ScriptRunSession &session)
    {
        // The direct connection runs the lambda on whatever thread emits the signal, which is what
        // makes the thread check below mean something; a queued one would move the call to the
        // session's thread and hide a wrong emitter.
        QObject::connect(&session, &ScriptRunSession::replied, &session,
                         [this, &session](ScriptRunReply reply) {
                             // Both flags only go from true to false, so one bad reply stays
                             // visible however many good ones follow.
                             onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
                             // Whoever handles a reply may send the next request.
                             idleAtEachReply = idleAtEachReply && !session.busy();
                             all.push_back(reply);
                         },
                         Qt::DirectConnection);
    }
    // Reply number n (from 1), processing events until it arrives.
    ScriptRunReply waitFor(std::size_t n)
    {
        // The tests run no event loop of their own, so events are processed inside the polled
        // condition. Without that, a reply queued for this thread would not be delivered and the
        // wait would run out.
        const bool arrived = eventually(
            [&] {
                QCoreApplication::processEvents();
                return all.size() >= n;
            },
            generousMs);
        EXPECT_TRUE(arrived) << "reply " << n << " never arrived";
        // A timeout yields a default reply rather than an index past the end; the EXPECT above has
        // already failed the test by then.
        return arrived ? all[n - 1] : ScriptRunReply();
    }

    // Replies in order of arrival; reply n sits at index n - 1.
    std::vector<ScriptRunReply> all;
    bool onGuiThread = true;
    bool idleAtEachReply = true;
};

// A loopback relay in front of a real debugger for one link. Once armed it
// passes on only `cut` more bytes of the debugger's answer and then hangs
// up both sides: a debugger that dies mid-reply. Its listener goes with the
// first link, so a reconnect finds nobody.
class CuttingRelay
{
public:
    // Binds port 0 so that the system picks a free port, then reads the choice back with
    // getsockname. If a step fails, no thread starts and port() stays 0, which the test checks
    // before it connects.
    CuttingRelay(std::uint16_t upstreamPort, std::size_t cut)
        : m_upstreamPort(upstreamPort)
        , m_cut(cut)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_listen, 1) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Started last, once the listening socket is ready and the port is known.
        m_thread = std::thread([this] { relay(); });
    }
    ~CuttingRelay()
    {
        // The flag ends pump() at its next turn, at most about one poll timeout later, and the
        // shutdown wakes an accept() that is still waiting for a client. The descriptor is closed
        // only after the join, so the thread can't be left using a number that has been given to
        // another socket.
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    // Arms once the link's greeting has been answered through the relay: a
    // cut before that would end the link before the request is sent.
    bool arm(int timeoutMs)
    {
        // Any byte passed from the debugger to the client counts as the answered greeting. False
        // means that none came in time, and the relay then stays unarmed.
        if (!eventually([this] { return m_passedUp.load() > 0; }, timeoutMs))
            return false;
        m_armed = true;
        return true;
    }

private:
    // Address and port go in as network byte order; port 0 asks bind() for any free port.
    static sockaddr_in loopback(std::uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }
    void relay()
    {
        // Blocks until the one client comes or the destructor shuts the listener, in which case it
        // returns a negative value and nothing is relayed.
        const int client = ::accept(m_listen, nullptr, nullptr);
        ::shutdown(m_listen, SHUT_RDWR);
        if (client < 0)
            return;
        // If the debugger can't be reached, pump() is skipped and the client's socket is closed
        // straight away, so the client sees a hang-up instead of silence.
        const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = loopback(m_upstreamPort);
        if (upstream >= 0 && ::connect(upstream, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            pump(client, upstream);
        ::close(upstream);
        ::close(client);
    }
    void pump(int client, int upstream)
    {
        char buffer[4096];
        // Bytes of the answer that may still pass. The budget is touched only after arming, so the
        // greeting doesn't use it up.
        std::size_t left = m_cut;
        while (!m_stop) {
            // The timeout of 100 ms lets the loop look at m_stop even when neither side sends
            // anything.
            pollfd links[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
            if (::poll(links, 2, 100) <= 0)
                continue;
            // Tests for any event, not just POLLIN: a hang-up or an error also leads to recv(),
            // whose result of zero or less ends the relay.
            if (links[0].revents) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise
                // SIGPIPE could end the whole test process. A short send also ends the link, so no
                // bytes are lost unnoticed.
                if (n <= 0 || ::send(upstream, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n)
                    return;
            }
            if (links[1].revents) {
                const ssize_t n = ::recv(upstream, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return;
                // With a cut of 40 and two chunks of 30 bytes, the first passes whole and leaves
                // 10; the second passes 10, which is less than 30, so the link ends there. With a
                // cut of 0 nothing is sent and the first chunk ends it.
                std::size_t pass = static_cast<std::size_t>(n);
                if (m_armed)
                    pass = std::min(pass, left);
                if (pass > 0 && ::send(client, buffer, pass, MSG_NOSIGNAL) != static_cast<ssize_t>(pass))
                    return;
                m_passedUp += pass;
                if (m_armed) {
                    left -= pass;
                    if (pass < static_cast<std::size_t>(n))
                        return;
                }
            }
        }
    }

    std::uint16_t m_upstreamPort;
    std::size_t m_cut;
    // The atomics are shared between the test's thread, which arms and stops the relay, and the
    // relay thread, which reads them and counts the bytes passed.
    std::atomic<bool> m_armed{false};
    std::atomic<std::size_t> m_passedUp{0};
    std::atomic<bool> m_stop{false};
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

// Fixture that owns one program, one session on its machine and the log of its replies. start()
// has to come first in a test; run() and step() then send one request each and block until its
// reply is in.
class RunSessionTest : public ::testing::Test
{
protected:
    ScriptRunReply run(const ScriptVariant &externals, const std::vector<std::int32_t> &breakpoints)
    {
        EXPECT_EQ(session->run(externals, intArray(breakpoints)), ScriptRunSession::Send::Sent);
        // The incremented counter is the number, from 1, of the reply that belongs to this
        // request.
        return replies->waitFor(++sent);
    }
    // Sends no externals and no breakpoints, so only the step set and the skip flag decide where
    // the run pauses.
    ScriptRunReply step(const std::vector<std::int32_t> &stepSet, bool skip = false)
    {
        EXPECT_EQ(session->runStep(ScriptVariant(), intArray({}), intArray(stepSet), skip),
                  ScriptRunSession::Send::Sent);
        return replies->waitFor(++sent);
    }
    void start(const char *text, std::int32_t limit = 1000000)
    {
        program.build(text, limit);
        // The session works on the program's own machine, not on a copy: tests read
        // executedCount() there after a run. That is why the program is built completely first.
        session = std::make_unique<ScriptRunSession>(program.machine);
        replies = std::make_unique<ReplyLog>(*session);
    }

    void TearDown() override
    {
        // Opened before the members are destroyed, since a run still held in started() would block
        // the end of the session. replies is null if the test never got through start().
        program.gate.release();
        if (replies)
            EXPECT_TRUE(replies->idleAtEachReply);
    }

    // Declared first and so destroyed last: the machine has to outlive the session that runs it.
    Program program;
    std::unique_ptr<ScriptRunSession> session;
    std::unique_ptr<ReplyLog> replies;
    // Counts only requests sent through run() and step(). A test that calls the session directly
    // has to give waitFor() the reply number itself.
    std::size_t sent = 0;
};

} // namespace

TEST_F(RunSessionTest, RunsToTheEndWithOutputAndTheSentExternals)
{
    ASSERT_NO_FATAL_FAILURE(start(threeLines));
    const ScriptRunReply r = run(externalsOf("x", 41), {});
    // writeln puts a space after each value, hence "41 " and, for i := 41 + 1, "42 ".
    EXPECT_EQ(r.output.toStdString(), "41 \n42 \n");
    EXPECT_EQ(r.errors.toStdString(), "");
    // A pc of -1 means that the program ran to its end; a paused run reports the index of the
    // instruction it will go on with.
    EXPECT_EQ(r.pc, -1);
    EXPECT_EQ(r.externals.toText(), "{ x: [ 41 ] }");
    EXPECT_EQ(program.externals.at(0).toInt32(), 41) << "applied to the bound storage on a fresh run";
    EXPECT_FALSE(session->busy());
    EXPECT_TRUE(replies->onGuiThread);

    // Each fresh run applies the externals sent with it.
    const ScriptRunReply again = run(externalsOf("x", 6), {});
    EXPECT_EQ(again.output.toStdString(), "6 \n7 \n");
}

TEST_F(RunSessionTest, BreakpointThenStepThenRunToTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(start(threeLines));
    const std::vector<std::int32_t> line5 = program.pcsOfLine(5);
    const std::vector<std::int32_t> line6 = program.pcsOfLine(6);
    ASSERT_FALSE(line5.empty());
    ASSERT_FALSE(line6.empty());

    const ScriptRunReply atBreak = run(externalsOf("x", 1), {line5.front()});
    EXPECT_EQ(atBreak.pc, line5.front());
    EXPECT_EQ(atBreak.output.toStdString(), "1 \n");

    const ScriptRunReply stepped = step(line5);
    EXPECT_EQ(stepped.pc, line6.front()) << "stops at the first instruction outside the line";
    EXPECT_EQ(stepped.output.toStdString(), "");

    // The step already computed i as 1 + 1, so continuing prints just 2. A fresh start with x at
    // 99 would have printed 99 and 100.
    const ScriptRunReply done = run(externalsOf("x", 99), {});
    EXPECT_EQ(done.pc, -1);
    EXPECT_EQ(done.output.toStdString(), "2 \n") << "a paused run continues; the externals are not applied again";
}

TEST_F(RunSessionTest, SkipOverCallsReachesTheService)
{
    ASSERT_NO_FATAL_FAILURE(start(withCall));
    const std::vector<std::int32_t> line8 = program.pcsOfLine(8);
    ASSERT_FALSE(line8.empty());
    // Each pass runs the program to its end, so the next one begins with a fresh run that applies
    // x again. Both ways of stepping give the same output, 4 * 2 = 8; only the place of the pause
    // differs.
    for (bool skip : {true, false}) {
        SCOPED_TRACE(skip);
        const ScriptRunReply atCall = run(externalsOf("x", 4), {line8.front()});
        ASSERT_EQ(atCall.pc, line8.front());
        const ScriptRunReply stepped = step(line8, skip);
        const std::int32_t line = program.lineOf(stepped.pc);
        if (skip) {
            EXPECT_EQ(line, 9) << "stepped over the call";
        } else {
            EXPECT_TRUE(line >= 3 && line <= 6) << "stopped inside Twice, line " << line;
        }
        const ScriptRunReply done = run(ScriptVariant(), {});
        EXPECT_EQ(done.pc, -1);
        EXPECT_EQ(done.output.toStdString(), "8 \n");
    }
}

TEST_F(RunSessionTest, StepFromIdleWithAnEmptySetPausesAfterTheFirstInstruction)
{
    ASSERT_NO_FATAL_FAILURE(start(threeLines));
    // With an empty step set no instruction belongs to the line being stepped, so the run pauses
    // as soon as one has executed.
    const ScriptRunReply r = step({});
    EXPECT_EQ(r.pc, program.machine.entryPc + 1);
    EXPECT_EQ(r.output.toStdString(), "");
    EXPECT_EQ(program.machine.executedCount(), 1u);
}

TEST_F(RunSessionTest, TheInstructionLimitComesBackPaused)
{
    ASSERT_NO_FATAL_FAILURE(start(endless, 500));
    const ScriptRunReply first = run(externalsOf("x", 0), {});
    // Paused, not finished: the endless loop can't yield -1. The bound below allows one
    // instruction beyond the limit of 500.
    EXPECT_GE(first.pc, 0);
    EXPECT_LE(program.machine.executedCount(), 501u);
    // Run again continues from there, paused once more by the limit.
    const ScriptRunReply second = run(externalsOf("x", 0), {});
    EXPECT_GE(second.pc, 0);
}

TEST_F(RunSessionTest, ASecondRequestWhileOneIsOutIsRefusedAndTheProgramIsLocked)
{
    ASSERT_NO_FATAL_FAILURE(start(endless, 1000));
    // Holding the run inside started() keeps the session busy for as long as the checks need,
    // instead of racing against a short run.
    program.holdAtStart = true;
    ASSERT_EQ(session->run(externalsOf("x", 0), intArray({})), ScriptRunSession::Send::Sent);
    // Returns once the run has reached the gate, so the program is known to be executing before
    // its lock is tried.
    ASSERT_TRUE(program.gate.waitEntered());

    EXPECT_TRUE(session->busy());
    EXPECT_EQ(session->run(externalsOf("x", 0), intArray({})), ScriptRunSession::Send::Busy);
    EXPECT_EQ(session->runStep(ScriptVariant(), intArray({}), intArray({}), true),
              ScriptRunSession::Send::Busy);
    // Only hands out the lock object without taking it. try_lock() therefore fails while the run
    // holds it and succeeds after the run; the test unlocks it again so that the next request can
    // proceed.
    const ScriptDebugger::ProgramLock lock = session->lockProgram();
    ASSERT_TRUE(lock);
    EXPECT_FALSE(lock->try_lock()) << "the service holds the program while it runs";
    EXPECT_FALSE(session->waitIdle(0));
    EXPECT_TRUE(replies->all.empty());

    program.gate.release();
    ASSERT_TRUE(session->waitIdle(generousMs));
    EXPECT_FALSE(session->busy());
    ASSERT_TRUE(lock->try_lock());
    lock->unlock();
    // The limit of 1000 instructions stopped the loop, hence a paused pc. The request after it
    // continues that run.
    EXPECT_GE(replies->waitFor(1).pc, 0);
    EXPECT_EQ(session->run(externalsOf("x", 0), intArray({})), ScriptRunSession::Send::Sent)
        << "idle again once the reply is in";
    // Waits for the second run as well, so that none is under way when the fixture is taken down.
    replies->waitFor(2);
}

TEST(RunSessionLifetime, DestroyingTheSessionMidRunWaitsForTheRunBeforeTheMachineGoes)
{
    // Large enough that the loop is still far from done when the session is destroyed right after
    // the gate opens.
    const std::uint32_t limit = 5000000;
    auto program = std::make_unique<Program>();
    ASSERT_NO_FATAL_FAILURE(program->build(endless, limit));
    program->holdAtStart = true;
    {
        auto session = std::make_unique<ScriptRunSession>(program->machine);
        // Declared after the session and so destroyed before it: if an assertion leaves the block
        // early, the gate opens first and the session's end can then wait out the run.
        OpenOnExit opener{program->gate};
        ASSERT_EQ(session->run(externalsOf("x", 0), intArray({})), ScriptRunSession::Send::Sent);
        ASSERT_TRUE(program->gate.waitEntered());
        // The loop has all its instructions ahead when the session goes.
        program->gate.release();
        // Has to block until the run is over. The count read below would otherwise be short of the
        // limit, with another thread still changing it.
        session.reset();
    }
    EXPECT_GE(program->machine.executedCount(), limit) << "the run was over when the session was gone";
    EXPECT_EQ(program->machine.runState(), 1);
    // Gone at once: a service thread still running it would touch freed memory.
    program.reset();
}

TEST(RunSessionLifetime, TwoSessionsRunTheirOwnMachines)
{
    // Declared before the sessions, so both machines outlive them.
    Program a, b;
    ASSERT_NO_FATAL_FAILURE(a.build(threeLines, 1000000));
    ASSERT_NO_FATAL_FAILURE(b.build("program q; begin writeln('b') end.", 1000000));
    ScriptRunSession first(a.machine), second(b.machine);
    ReplyLog firstReplies(first), secondReplies(second);
    ASSERT_EQ(second.run(ScriptVariant(), intArray({})), ScriptRunSession::Send::Sent);
    ASSERT_EQ(first.run(externalsOf("x", 3), intArray({})), ScriptRunSession::Send::Sent);
    // Waiting for one session processes events for both, so the other reply may arrive meanwhile;
    // it's kept in its own log until asked for.
    EXPECT_EQ(secondReplies.waitFor(1).output.toStdString(), "b \n");
    EXPECT_EQ(firstReplies.waitFor(1).output.toStdString(), "3 \n4 \n");
}

// A remote debugger serving a program of its own on loopback TCP.
TEST_F(RunSessionTest, RemoteRunGoesToTheRemoteProgram)
{
    ASSERT_NO_FATAL_FAILURE(start(threeLines));
    Program remote;
    ASSERT_NO_FATAL_FAILURE(remote.build("program r; begin writeln('remote', x) end.", 1000000));
    ScriptDebugger server;
    // Port 0 takes any free port; tcpPort() tells which one it was.
    ASSERT_TRUE(server.listen(std::uint16_t(0)));
    server.registerProgram(remote.machine, "far");
    // Lets the served program take over the externals of the request, so x prints as 5 here rather
    // than the 0 that build() stored.
    server.setApplyExternals(true);

    ASSERT_TRUE(session->connectRemote("far", "127.0.0.1", server.tcpPort()));
    EXPECT_TRUE(session->remoteOn());
    // connectRemote() returning true says only that the target was accepted, so the link itself
    // has to be waited for before a request can be sent.
    ASSERT_TRUE(session->waitConnected(generousMs));
    const ScriptRunReply r = run(externalsOf("x", 5), {});
    EXPECT_EQ(r.output.toStdString(), "remote 5 \n");
    EXPECT_EQ(r.pc, -1);
    EXPECT_EQ(program.machine.executedCount(), 0u) << "the local machine did not run";

    session->disconnectRemote();
    EXPECT_FALSE(session->remoteOn());
    EXPECT_EQ(run(externalsOf("x", 1), {}).output.toStdString(), "1 \n2 \n") << "back to the local service";
    session.reset(); // before the server: its link goes first
}

TEST_F(RunSessionTest, ARemoteReplyWithoutSixValuesIsAServerError)
{
    ASSERT_NO_FATAL_FAILURE(start(threeLines));
    // Peers that answer with too few values, down to none.
    for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(5)}) {
        SCOPED_TRACE(count);
        RpcService peer;
        ASSERT_TRUE(peer.listenPort(0));
        // Registered under the program name and method that the session calls, so the request does
        // arrive and only its answer is too short.
        peer.registerMethod("far", "run", [count](const std::vector<ScriptVariant> &, std::vector<ScriptVariant> &results) {
            ScriptVariant text;
            text.setValue(std::string("short"), SVT_STRING);
            results.assign(count, text);
        });
        ASSERT_TRUE(session->connectRemote("far", "127.0.0.1", peer.tcpPort()));
        ASSERT_TRUE(session->waitConnected(generousMs));
        const ScriptRunReply r = run(externalsOf("x", 5), {});
        EXPECT_EQ(r.errors.toStdString(), ScriptDebugger::serverErrorText);
        // The text "short" must not show up as output: an incomplete answer is replaced as a whole
        // by the server error.
        EXPECT_EQ(r.output.toStdString(), "");
        EXPECT_EQ(r.pc, -1);
        EXPECT_FALSE(session->busy());
        session->disconnectRemote();
    }
}

TEST_F(RunSessionTest, ADebuggerThatDiesMidReplyIsAServerError)
{
    ASSERT_NO_FATAL_FAILURE(start(threeLines));
    Program remote;
    ASSERT_NO_FATAL_FAILURE(remote.build(threeLines, 1000000));
    ScriptDebugger server;
    ASSERT_TRUE(server.listen(std::uint16_t(0)));
    server.registerProgram(remote.machine, "far");
    // Cut before the answer, inside its first bytes and further on; the
    // last relay passes it all.
    for (std::size_t cut : {std::size_t(0), std::size_t(3), std::size_t(40), std::size_t(1) << 20}) {
        SCOPED_TRACE(cut);
        // Separates the one cut that is larger than the answer, 1 << 20 bytes, from the small ones
        // of 0, 3 and 40.
        const bool whole = cut > 4096;
        CuttingRelay relay(server.tcpPort(), cut);
        ASSERT_NE(relay.port(), 0);
        ASSERT_TRUE(session->connectRemote("far", "127.0.0.1", relay.port()));
        ASSERT_TRUE(session->waitConnected(generousMs));
        ASSERT_TRUE(relay.arm(generousMs));
        const ScriptRunReply r = run(externalsOf("x", 5), {});
        EXPECT_EQ(r.errors.toStdString(), whole ? "" : ScriptDebugger::serverErrorText);
        // This server isn't told to apply externals, so x keeps the 0 from build() although 5 was
        // sent, and the whole answer reads 0 and 1.
        EXPECT_EQ(r.output.toStdString(), whole ? "0 \n1 \n" : "");
        EXPECT_FALSE(session->busy());
        session->disconnectRemote();
    }
    session.reset();
}

TEST_F(RunSessionTest, RemoteOnWithoutAConnectedPeerIsNotConnected)
{
    ASSERT_NO_FATAL_FAILURE(start(threeLines));
    std::uint16_t deadPort = 0;
    {
        // Listening for a moment yields a port number that was free; the service is gone at the
        // end of the block, so a connection to that port finds nobody.
        RpcService gone;
        ASSERT_TRUE(gone.listenPort(0));
        deadPort = gone.tcpPort();
    }
    struct Target
    {
        const char *host;
        int port;
        bool accepted;
    };
    // Port 0, an empty host and 70000, which is above the largest TCP port 65535, are refused at
    // once. The dead port is well formed and so is accepted, though no link comes up.
    for (const Target &t : {Target{"127.0.0.1", 0, false}, Target{"", 4000, false}, Target{"127.0.0.1", 70000, false},
                            Target{"127.0.0.1", deadPort, true}}) {
        SCOPED_TRACE(std::string(t.host) + ":" + std::to_string(t.port));
        EXPECT_EQ(session->connectRemote("far", t.host, t.port), t.accepted);
        // Remote mode is on even after a refused target, so requests report NotConnected instead
        // of quietly running the local program. The instruction count at the end confirms this.
        EXPECT_TRUE(session->remoteOn());
        EXPECT_EQ(session->run(externalsOf("x", 1), intArray({})), ScriptRunSession::Send::NotConnected);
        EXPECT_EQ(session->runStep(ScriptVariant(), intArray({}), intArray({}), false),
                  ScriptRunSession::Send::NotConnected);
        EXPECT_FALSE(session->busy());
    }
    EXPECT_EQ(program.machine.executedCount(), 0u);
}

TEST_F(RunSessionTest, DisconnectingDropsAnOutstandingRemoteRequest)
{
    ASSERT_NO_FATAL_FAILURE(start(threeLines));
    // Declared before the peer, so that they're still there for a handler running while the peer
    // is destroyed.
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false, released = false;
    RpcService peer;
    ASSERT_TRUE(peer.listenPort(0));
    // Reports that the request has arrived, then blocks until the test sets released, which keeps
    // the request outstanding.
    peer.registerMethod("far", "run", [&](const std::vector<ScriptVariant> &, std::vector<ScriptVariant> &) {
        std::unique_lock<std::mutex> guard(lock);
        entered = true;
        changed.notify_all();
        changed.wait(guard, [&] { return released; });
    });
    ASSERT_TRUE(session->connectRemote("far", "127.0.0.1", peer.tcpPort()));
    ASSERT_TRUE(session->waitConnected(generousMs));
    ASSERT_EQ(session->run(ScriptVariant(), intArray({})), ScriptRunSession::Send::Sent);
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::milliseconds(generousMs), [&] { return entered; }));
    }
    EXPECT_TRUE(session->busy());
    session->disconnectRemote();
    EXPECT_FALSE(session->busy()) << "the dropped request is never answered";
    // This is the first reply the log receives: the dropped request was sent directly, so it
    // raised no counter, and run() waits for reply number 1.
    EXPECT_EQ(run(externalsOf("x", 2), {}).output.toStdString(), "2 \n3 \n");
    {
        // Lets the handler return before the peer goes out of scope.
        std::lock_guard<std::mutex> guard(lock);
        released = true;
    }
    changed.notify_all();
}
