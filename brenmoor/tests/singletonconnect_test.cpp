// Connecting through a V2 locator and receiving tags and messages through
// the callback servants. Built against each deliverable of the library.
#include "brenmoor/tests/lanhost.h"
#include "brenmoor/tests/singletonfixture.h"
#include "brenmoor/testserver/iiopaddress.h"

namespace {

TEST_F(SingletonTest, ConnectsThroughV2AndDeliversTagsAndMessagesAsRecords)
{
    TestServerProcess server;
    startServer(server, {"--mode", "v2", "--services", "TagSyncV2,MessageServer", "--version", "9.2"});
    // Only the address goes into the list; the port was set by startServer(), which therefore has
    // to come before start().
    singleton.AddIPToConnectionList("127.0.0.1");
    start();
    // The connect slot writes this line, and the state queried below is only settled once the
    // connection is up.
    ASSERT_TRUE(events.waitForCount("connect 127.0.0.1", 1));
    EXPECT_TRUE(singleton.IsConnected());
    EXPECT_EQ(singleton.GetIDLVersion(), 2);
    EXPECT_EQ(singleton.GetKorvexVersion(), "9.2");
    EXPECT_EQ(singleton.GetCurrentIP(), "127.0.0.1");
    EXPECT_FALSE(CORBA::is_nil(singleton.GetKorvexServerV2()));
    EXPECT_FALSE(CORBA::is_nil(singleton.GetSCADAServerX2()));
    // KorvexTool is not among the services the server was started with, so its reference stays
    // nil.
    EXPECT_TRUE(CORBA::is_nil(singleton.GetKorvexTools()));

    CallbackItemAccessorImpl *items = singleton.GetCallbackItemAccessor();
    ASSERT_NE(items, nullptr);
    // Asking again gives the same servant, so slots subscribed through either pointer end up on
    // one object.
    EXPECT_EQ(singleton.GetCallbackItemAccessor(), items);
    // The server can push tags only once it knows the callback, so this wait has to come before
    // the first "tags" command.
    EXPECT_EQ(server.waitForLine("SETCALLBACK items"), "SETCALLBACK items");
    EventLog tags;
    items->SubscribeOnNewItem([&](const std::vector<Korvex::TTag> &batch) {
        std::string line = "batch";
        for (const auto &tag : batch)
            line += " " + std::to_string(tag.uid) + ":" + std::to_string(tag.valueType) + ":" + tag.value.toString()
                    + (tag.time.isValid() ? "" : ":invalid");
        tags.add(line);
    });
    // The server's call returns only after the slots ran.
    ASSERT_EQ(server.command("tags 5,7,7,-42 6,12,12,two%20words,192,77,1"), "OK tags");
    // Without any tags the server still makes the call, and the slot runs with an empty batch.
    ASSERT_EQ(server.command("tags"), "OK tags");
    // A tag is sent as uid, tag type, value type and value, then optionally quality, time and an
    // invalid flag. The second one, 6,12,12,two%20words,192,77,1, thus gives uid 6, type 12, "two
    // words" and, from the last 1, ":invalid". The empty batch leaves the bare word "batch".
    EXPECT_EQ(tags.lines(), (std::vector<std::string>{"batch 5:7:-42 6:12:two words:invalid", "batch"}));

    EXPECT_TRUE(singleton.CheckMessageServerIsPresent());
    CallbackMessageAccessorImpl *messages = singleton.GetCallbackMessageAccessor();
    ASSERT_NE(messages, nullptr);
    EventLog received;
    messages->SubscribeOnNewMessage([&](const Korvex::CMessageBase &m) {
        std::string line = std::to_string(m.id) + " kind " + std::to_string(m.kind);
        for (const auto &p : m.params)
            line += " " + p.first + "=" + p.second.toString();
        received.add(line);
    });
    EXPECT_FALSE(server.hasLine("SETCALLBACK messages")); // not known to the server yet
    // Getting the message accessor does not announce it to the server; this call does, on the
    // connection that is already up.
    singleton.SetCallbackToServ();
    EXPECT_EQ(server.waitForLine("SETCALLBACK messages"), "SETCALLBACK messages");
    ASSERT_EQ(server.command("message 31 2 10 20 n=7:5 =7:6 n=12:x"), "OK message");
    ASSERT_EQ(server.command("nomessages"), "OK nomessages");
    // Message 31 of kind 2 keeps both parameters named n, while the nameless =7:6 is dropped. The
    // empty sequence sent by "nomessages" adds no line, since the slot runs per message and not
    // per call.
    EXPECT_EQ(received.lines(), (std::vector<std::string>{"31 kind 2 n=5 n=x"}));

    singleton.Stop();
    EXPECT_TRUE(events.waitForCount("disconnect 127.0.0.1|connection error", 2));
    EXPECT_FALSE(singleton.IsConnected());
    EXPECT_FALSE(static_cast<bool>(singleton));
    // The version found on connecting outlives the connection: it is still 2 after Stop().
    EXPECT_EQ(singleton.GetIDLVersion(), 2);
}

// A server that calls back over connections of its own (no bidirectional
// GIOP) goes to the LAN address that our references publish, and so calls
// from that address, not from the one we reached it at.
TEST_F(SingletonTest, CallbacksArriveFromALocalServerOnAHostWithALanAddress)
{
    std::string why;
    if (!LanHost::ready(&why))
        GTEST_SKIP() << "no private network namespace with a LAN address: " << why;
    TestServerProcess server;
    // An ASSERT inside connectTo() only returns from connectTo(); the macro around it ends this
    // test as well.
    ASSERT_NO_FATAL_FAILURE(connectTo(server, {"--callbacks", "connect", "--services", "MessageServer"}));
    CallbackItemAccessorImpl *items = singleton.GetCallbackItemAccessor();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(server.waitForLine("SETCALLBACK items"), "SETCALLBACK items");
    PortableServer::POA_var poa = singleton.GetPOA();
    CORBA::Object_var reference = poa->servant_to_reference(items);
    int port = 0;
    std::string key, host;
    // Takes the published host out of the reference; the port and key are not needed here.
    ASSERT_TRUE(iiopAddress(reference, port, key, &host));
    EXPECT_EQ(host, LanHost::lanAddress);

    // Both slots write into this one log, so its lines also show the order between tags and
    // messages.
    EventLog received;
    items->SubscribeOnNewItem(
        [&](const std::vector<Korvex::TTag> &batch) { received.add("tags " + std::to_string(batch.size())); });
    CallbackMessageAccessorImpl *messages = singleton.GetCallbackMessageAccessor();
    ASSERT_NE(messages, nullptr);
    messages->SubscribeOnNewMessage(
        [&](const Korvex::CMessageBase &m) { received.add("message " + std::to_string(m.id)); });
    singleton.SetCallbackToServ();
    EXPECT_EQ(server.waitForLine("SETCALLBACK messages"), "SETCALLBACK messages");

    EXPECT_EQ(server.command("tags 1,7,7,1 2,7,7,2"), "OK tags");
    EXPECT_EQ(server.command("message 8 0 0 0"), "OK message");
    EXPECT_EQ(server.command("tags"), "OK tags");
    // Each command is answered only after its slot has run, so the lines are complete without a
    // wait and stand in the order of the commands: two tags, message 8, an empty batch.
    EXPECT_EQ(received.lines(), (std::vector<std::string>{"tags 2", "message 8", "tags 0"}));
}

} // namespace
