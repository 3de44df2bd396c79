/*
 * Drives the connection singleton against real test server processes and checks the connect and
 * disconnect events it emits. A typical test starts a server with chosen options, adds addresses,
 * calls start() and waits for an event before it looks at the singleton's references. Commands to
 * the server make it send callbacks, report its call counts or hang. The singleton works on its
 * own thread, so state that changes there is awaited up to a deadline. Expected logs list every
 * disconnect twice, because the signal is emitted twice for each lost connection.
 */
#include "brenmoor/tests/singletonfixture.h"

#include "brenmoor/testserver/iiopaddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

bool lineStartsWith(const std::vector<std::string> &lines, std::size_t from, const std::string &prefix)
{
    // rfind with position 0 can match only at the start of the line, so a prefix further inside
    // does not count.
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0)
            return true;
    return false;
}

// Returns -1 when the server does not accept the command and 0 when the operation is not in its
// list, so callers can tell a dead server from a call not yet made.
long countOf(TestServerProcess &server, const std::string &operation)
{
    if (server.command("counts") != "OK counts")
        return -1;
    const std::string line = server.waitForLine("COUNTS");
    // The leading space and the equals sign make the name match whole: " GetTags=" is not found in
    // " XGetTags=3". The number starts right after the key, and atol stops at the next space.
    const std::string key = " " + operation + "=";
    const std::size_t at = line.find(key);
    return at == std::string::npos ? 0 : std::atol(line.c_str() + at + key.size());
}

// Asks the server until `operation` has been called at least `n` times.
bool waitForCalls(TestServerProcess &server, const std::string &operation, long n)
{
    const auto until = std::chrono::steady_clock::now() + TestServerProcess::deadline;
    // No sleep is needed, as each pass waits for the server's reply; a failed command ends the
    // wait at once instead of using up the deadline.
    while (std::chrono::steady_clock::now() < until) {
        const long seen = countOf(server, operation);
        if (seen < 0)
            return false;
        if (seen >= n)
            return true;
    }
    return false;
}

// The control thread marks the connection down only after its second
// disconnect signal, so a test that saw that signal waits for the state too.
bool becomesDisconnected(const CorbaMainObjectSingleton &singleton)
{
    const auto until = std::chrono::steady_clock::now() + TestServerProcess::deadline;
    while (!singleton.IsDisconnected()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(SingletonTest, V1ServerConnectsAfterTheV2LookupFailsAndServesMessagesThroughV1)
{
    TestServerProcess server;
    // A fatal failure inside connectTo() only leaves that function; the wrapper ends the test too,
    // so nothing below runs without a connection.
    ASSERT_NO_FATAL_FAILURE(connectTo(server, {"--mode", "v1", "--services", "MessageServer"}));
    EXPECT_EQ(singleton.GetIDLVersion(), 1);
    EXPECT_EQ(singleton.GetKorvexVersion(), "prev. version");
    EXPECT_FALSE(CORBA::is_nil(singleton.GetSCADAServer()));
    EXPECT_TRUE(CORBA::is_nil(singleton.GetSCADAServerX2()));
    EXPECT_TRUE(CORBA::is_nil(singleton.GetKorvexServerV2()));
    EXPECT_TRUE(singleton.CheckMessageServerIsPresent());

    // The tag servant goes to the plain KorvexServer's accessor.
    ASSERT_NE(singleton.GetCallbackItemAccessor(), nullptr);
    EXPECT_EQ(server.waitForLine("SETCALLBACK items"), "SETCALLBACK items");

    CallbackMessageAccessorImpl *messages = singleton.GetCallbackMessageAccessor();
    ASSERT_NE(messages, nullptr);
    EventLog received;
    // Subscribed before the servant is handed to the server, so no message can arrive unheard.
    messages->SubscribeOnNewMessage([&](const Korvex::CMessageBase &m) { received.add(std::to_string(m.id)); });
    singleton.SetCallbackToServ();
    EXPECT_EQ(server.waitForLine("SETCALLBACK messages"), "SETCALLBACK messages");
    ASSERT_EQ(server.command("message 8 0 0 0"), "OK message");
    // Read without waiting: the test counts on the server answering OK only after its callback has
    // returned.
    EXPECT_EQ(received.lines(), std::vector<std::string>{"8"});
    // The liveness check probes both accessors of the V1 connection.
    EXPECT_TRUE(waitForCalls(server, "SendMessages", 1));
    EXPECT_TRUE(waitForCalls(server, "GetTags", 1));
}

TEST_F(SingletonTest, MasterOnlyLeavesASlaveForTheNextAddress)
{
    TestServerProcess slave, master;
    startServer(slave, {"--role", "slave"}, "127.0.0.1");
    // Both servers use the same port number on different loopback addresses, because the
    // connection list takes addresses without a port.
    startServer(master, {"--role", "master"}, "127.0.0.2", slave.port());
    singleton.AddIPToConnectionList("127.0.0.2");
    singleton.AddIPToConnectionList("127.0.0.1");
    singleton.ConnectToMasterOnly(true);
    start();
    // The master's connect is the last expected event, so once it is there the whole log can be
    // compared.
    ASSERT_TRUE(events.waitForCount("connect 127.0.0.2", 1));
    const std::vector<std::string> expected{"connect 127.0.0.1", "disconnect 127.0.0.1|disconnect from slave",
                                            "disconnect 127.0.0.1|disconnect from slave", "connect 127.0.0.2"};
    EXPECT_EQ(events.lines(), expected);
    EXPECT_EQ(singleton.GetCurrentIP(), "127.0.0.2");
    // The master stays: its liveness checks go on without a disconnect.
    EXPECT_TRUE(waitForCalls(master, "GetRedundanceStatus", 5));
    EXPECT_EQ(events.lines(), expected);
}

TEST_F(SingletonTest, ServerKilledAndRestartedDisconnectsAndReconnectsWithFreshReferences)
{
    TestServerProcess first;
    startServer(first, {"--services", "TagSyncV2"});
    // Remembered so that the second server can take over the same port, where the singleton goes
    // on looking.
    const int port = first.port();
    singleton.AddIPToConnectionList("127.0.0.1");
    start();
    ASSERT_TRUE(events.waitForCount("connect 127.0.0.1", 1));
    ASSERT_NE(singleton.GetCallbackItemAccessor(), nullptr);
    // Makes sure the liveness check is already running, so that it is the check that notices the
    // loss.
    ASSERT_TRUE(waitForCalls(first, "GetTags", 1));

    EXPECT_EQ(first.closeAndWait(), 0);
    // Three lines are one connect and the two disconnects of the lost connection.
    ASSERT_TRUE(events.waitFor([](const std::vector<std::string> &l) { return l.size() >= 3; }));
    std::vector<std::string> lines = events.lines();
    // Only the start of the reason is fixed; the error text and the object reference after it vary
    // from run to run.
    EXPECT_EQ(lines[1].rfind("disconnect 127.0.0.1|checkAlive[", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" SCADAServerIOR=IOR:"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], lines[1]);
    EXPECT_TRUE(becomesDisconnected(singleton));
    // References of the destroyed ORB are gone. (GetItemsAccessor hands out
    // the stored holder itself, which the control thread may be changing.)
    EXPECT_TRUE(CORBA::is_nil(singleton.GetSCADAServerX2()));
    EXPECT_TRUE(CORBA::is_nil(singleton.GetKorvexServer()));

    TestServerProcess second;
    startServer(second, {"--services", "TagSyncV2"}, "127.0.0.1", port);
    // The log is not cleared between servers, so the reconnect is the second line of this kind.
    ASSERT_TRUE(events.waitForCount("connect 127.0.0.1", 2));
    // Marks where the log stands after the reconnect. The search at the end starts here, since the
    // first server's disconnects lie before it.
    const std::size_t reconnectedAt = events.lines().size();
    CallbackItemAccessorImpl *items = singleton.GetCallbackItemAccessor();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(second.waitForLine("SETCALLBACK items"), "SETCALLBACK items");
    EventLog tags;
    items->SubscribeOnNewItem([&](const std::vector<Korvex::TTag> &batch) { tags.add(std::to_string(batch.size())); });
    ASSERT_EQ(second.command("tags 1,7,7,1"), "OK tags");
    EXPECT_EQ(tags.lines(), std::vector<std::string>{"1"});
    // No probe of a stale object: several liveness checks pass quietly.
    EXPECT_TRUE(waitForCalls(second, "GetTags", 5));
    EXPECT_FALSE(lineStartsWith(events.lines(), reconnectedAt, "disconnect"));
}

TEST_F(SingletonTest, RefusingSubscriberDisconnectsTwiceWithItsReason)
{
    TestServerProcess server;
    startServer(server, {});
    // Set before start() so that the very first connect event is already refused.
    acceptConnection = false;
    singleton.AddIPToConnectionList("127.0.0.1");
    start();
    ASSERT_TRUE(events.waitForCount("disconnect 127.0.0.1|connect subscriber returned false", 2));
    const std::vector<std::string> lines = events.lines();
    // Only the first three lines are compared; whatever a further attempt adds after them does not
    // matter.
    EXPECT_EQ(lines[0], "connect 127.0.0.1");
    EXPECT_EQ(lines[1], "disconnect 127.0.0.1|connect subscriber returned false");
    EXPECT_EQ(lines[2], lines[1]);
}

TEST_F(SingletonTest, UnreachableAddressEmitsNothingAndTheNextAddressConnects)
{
    TestServerProcess server;
    startServer(server, {}, "127.0.0.3");
    // 127.0.0.2 comes first in string order and has no server at that port.
    singleton.AddIPToConnectionList("127.0.0.3");
    singleton.AddIPToConnectionList("127.0.0.2");
    start();
    ASSERT_TRUE(events.waitForCount("connect 127.0.0.3", 1));
    EXPECT_EQ(events.lines(), std::vector<std::string>{"connect 127.0.0.3"});
}

TEST_F(SingletonTest, StopWithoutStartEmitsNothing)
{
    // Subscribes directly, because start() would also set the singleton going, and this test needs
    // it idle.
    disconnectConnection =
        singleton.SubscribeOnDisconnect([this](const std::string &a, const std::string &r) { events.add(a + r); });
    singleton.Stop();
    EXPECT_TRUE(events.lines().empty());
    EXPECT_FALSE(static_cast<bool>(singleton));
}

// Sends a GIOP 1.0 LocateRequest for `key` from `source` to the ORB's port
// on 127.0.0.1; the bytes of the answer, empty when the ORB closed the
// connection without one.
std::string locateFrom(const char *source, int port, const std::string &key)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    // Binding before connecting fixes the source address the ORB sees; the port stays 0, so the
    // system picks one.
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0) {
        close(fd);
        // Not empty, so a connection that could not be made is not mistaken for an ORB that closed
        // without answering.
        return "connect failed";
    }
    std::string body;
    // Appends four bytes, highest first, which is the byte order the header below announces.
    auto putLong = [&body](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            body += static_cast<char>((v >> shift) & 0xFF);
    };
    putLong(1); // request id
    putLong(static_cast<std::uint32_t>(key.size()));
    body += key;
    // The length is given because the text contains zero bytes; without it the string would end
    // after "GIOP\x01". The bytes after the magic are version 1.0, big-endian order and message
    // type 3, LocateRequest.
    std::string message = std::string("GIOP\x01\x00\x00\x03", 8);
    // The size field counts only what follows the 12-byte header: a 20-byte key gives 4 + 4 + 20 =
    // 28.
    const std::uint32_t size = static_cast<std::uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        message += static_cast<char>((size >> shift) & 0xFF);
    message += body;
    std::string answer;
    // With MSG_NOSIGNAL a connection already closed by the other side makes send fail instead of
    // ending the test process with SIGPIPE.
    if (send(fd, message.data(), message.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(message.size())) {
        pollfd p{fd, POLLIN, 0};
        // A closed connection also wakes poll; recv then returns 0 and the answer stays empty, as
        // it does after a time-out.
        if (poll(&p, 1, 60000) > 0) {
            char buffer[256];
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n > 0)
                answer.assign(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return answer;
}

TEST_F(SingletonTest, CallbackServantsAnswerOnlyTheServersAddress)
{
    TestServerProcess server;
    ASSERT_NO_FATAL_FAILURE(connectTo(server, {}));
    CallbackItemAccessorImpl *items = singleton.GetCallbackItemAccessor();
    ASSERT_NE(items, nullptr);
    EventLog tags;
    items->SubscribeOnNewItem([&](const std::vector<Korvex::TTag> &batch) { tags.add(std::to_string(batch.size())); });

    PortableServer::POA_var poa = singleton.GetPOA();
    // The servant's reference carries the port and object key of the client's own ORB, which the
    // hand-made requests need.
    CORBA::Object_var reference = poa->servant_to_reference(items);
    int port = 0;
    std::string key;
    ASSERT_TRUE(iiopAddress(reference, port, key));
    const std::string fromServerAddress = locateFrom("127.0.0.1", port, key);
    // Must come before the look at byte 7, the message type in a GIOP header.
    ASSERT_GE(fromServerAddress.size(), 8u);
    EXPECT_EQ(fromServerAddress.substr(0, 4), "GIOP");
    EXPECT_EQ(fromServerAddress[7], '\x04'); // LocateReply
    // The same request with only the source address changed, so the difference in the answer can
    // come from nothing else.
    EXPECT_EQ(locateFrom("127.0.0.2", port, key), "");

    // The server's own callbacks still arrive.
    ASSERT_EQ(server.command("tags 1,7,7,1 2,7,7,2"), "OK tags");
    // Two tags sent in one call arrive as one batch of size 2, not as two batches.
    EXPECT_EQ(tags.lines(), std::vector<std::string>{"2"});
}

TEST_F(SingletonTest, StartWhileConnectedAsksOnlyTheNewHandler)
{
    TestServerProcess server;
    ASSERT_NO_FATAL_FAILURE(connectTo(server, {}));
    boost::signals2::connection second, secondDisconnect;
    // The new disconnect handler does nothing, so both disconnect lines below come from the
    // fixture's earlier subscription.
    singleton.Start(
        [this](const std::string &address) {
            events.add("second " + address);
            return false;
        },
        [](const std::string &, const std::string &) {}, second, secondDisconnect);
    // The refusal disconnects at once, inside Start, on this thread.
    const std::vector<std::string> expected{"connect 127.0.0.1", "second 127.0.0.1",
                                            "disconnect 127.0.0.1|connection error",
                                            "disconnect 127.0.0.1|connection error"};
    const std::vector<std::string> lines = events.lines();
    // min() keeps the range inside a log that is too short, so the comparison fails cleanly; lines
    // after the fourth are ignored.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::min<std::size_t>(4, lines.size())),
              expected);
    // The second handler captures this test object, so it has to be gone before the object is.
    singleton.UnsubscribeOnConnect(second);
    singleton.UnsubscribeOnDisconnect(secondDisconnect);
}

TEST_F(SingletonTest, LastRemoveRefStopsAndFurtherOnesStayAtZero)
{
    TestServerProcess server;
    startServer(server, {});
    singleton.AddIPToConnectionList("127.0.0.1");
    singleton.AddRef();
    singleton.AddRef();
    start();
    ASSERT_TRUE(events.waitForCount("connect 127.0.0.1", 1));
    // One of two references is left, so the connection must stay; the next RemoveRef takes the
    // count to zero and stops it.
    singleton.RemoveRef();
    EXPECT_TRUE(singleton.IsConnected());
    singleton.RemoveRef();
    EXPECT_TRUE(events.waitForCount("disconnect 127.0.0.1|connection error", 2));
    EXPECT_FALSE(singleton.IsConnected());
    singleton.RemoveRef();
    // One connect and two disconnects: the extra RemoveRef emits nothing.
    EXPECT_EQ(events.lines().size(), 3u);
    // A count that went below zero would need two AddRefs here.
    singleton.UnsubscribeOnConnect(connectConnection);
    singleton.UnsubscribeOnDisconnect(disconnectConnection);
    singleton.AddRef();
    start();
    ASSERT_TRUE(events.waitForCount("connect 127.0.0.1", 2));
    singleton.RemoveRef();
    // The log runs on, so the two disconnects of this second stop make four in all.
    EXPECT_TRUE(events.waitForCount("disconnect 127.0.0.1|connection error", 4));
}

TEST_F(SingletonTest, ToolAndOpcServicesAreHandedOn)
{
    TestServerProcess server;
    ASSERT_NO_FATAL_FAILURE(connectTo(server, {"--services", "KorvexTool,OPCClient"}));
    EXPECT_FALSE(CORBA::is_nil(singleton.GetKorvexTools()));
    EXPECT_FALSE(CORBA::is_nil(singleton.GetKorvexOPCProtocol()));
    EXPECT_TRUE(CORBA::is_nil(singleton.GetKorvexServerV2()));
    EXPECT_FALSE(singleton.CheckMessageServerIsPresent());
    // The server offers no message service, so there is no servant to hand out and callers must
    // expect null.
    EXPECT_EQ(singleton.GetCallbackMessageAccessor(), nullptr);
}

// The disconnect lines of a server that stopped answering the liveness
// check: the call time-out reports it as out of reach.
void expectDroppedAsUnreachable(EventLog &events)
{
    ASSERT_TRUE(events.waitFor([](const std::vector<std::string> &l) { return l.size() >= 3; }));
    const std::vector<std::string> lines = events.lines();
    const std::string expected = "disconnect 127.0.0.1|checkAlive[V2.CheckIsAlive] Caught system exception "
                                 "TRANSIENT -- unable to contact the server.\n SCADAServerIOR=IOR:";
    // Compares up to the start of the object reference, which differs from server to server; the
    // whole line is printed on failure.
    EXPECT_EQ(lines[1].substr(0, expected.size()), expected) << lines[1];
    EXPECT_EQ(lines[2], lines[1]);
}

TEST_F(SingletonTest, ServerThatStopsAnsweringIsDroppedAfterTheCallTimeOut)
{
    TestServerProcess server;
    // Done before connecting, so that the probe of this connection already ends after the short
    // time-out.
    shortenTimeouts();
    ASSERT_NO_FATAL_FAILURE(connectTo(server, {}));
    // Hung until the end of the test: only the client's call time-out can
    // end the probe.
    ASSERT_EQ(server.command("hang CheckIsAlive"), "OK hang");
    expectDroppedAsUnreachable(events);
}

TEST_F(SingletonTest, StoppedServerProcessIsDroppedAsUnreachable)
{
    TestServerProcess server;
    shortenTimeouts();
    ASSERT_NO_FATAL_FAILURE(connectTo(server, {}));
    // Its connection stays open and takes the probe; nothing answers.
    ASSERT_TRUE(server.suspend());
    expectDroppedAsUnreachable(events);
    // A failed ASSERT inside the helper leaves only the helper, so the suspended process is still
    // resumed here.
    ASSERT_TRUE(server.resume());
    // The same process answers again, so the singleton finds it on a later attempt without a new
    // server being started.
    EXPECT_TRUE(events.waitForCount("connect 127.0.0.1", 2));
}

} // namespace
