// Connecting through a V2 locator and receiving tags and messages through
// the callback servants. Built against each deliverable of the library.
#include "brenmoor/tests/singletonfixture.h"

namespace {

TEST_F(SingletonTest, ConnectsThroughV2AndDeliversTagsAndMessagesAsRecords)
{
    TestServerProcess server;
    startServer(server, {"--mode", "v2", "--services", "TagSyncV2,MessageServer", "--version", "9.2"});
    singleton.AddIPToConnectionList("127.0.0.1");
    start();
    ASSERT_TRUE(events.waitForCount("connect 127.0.0.1", 1));
    EXPECT_TRUE(singleton.IsConnected());
    EXPECT_EQ(singleton.GetIDLVersion(), 2);
    EXPECT_EQ(singleton.GetKorvexVersion(), "9.2");
    EXPECT_EQ(singleton.GetCurrentIP(), "127.0.0.1");
    EXPECT_FALSE(CORBA::is_nil(singleton.GetKorvexServerV2()));
    EXPECT_FALSE(CORBA::is_nil(singleton.GetSCADAServerX2()));
    EXPECT_TRUE(CORBA::is_nil(singleton.GetKorvexTools()));

    CallbackItemAccessorImpl *items = singleton.GetCallbackItemAccessor();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(singleton.GetCallbackItemAccessor(), items);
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
    ASSERT_EQ(server.command("tags"), "OK tags");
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
    singleton.SetCallbackToServ();
    EXPECT_EQ(server.waitForLine("SETCALLBACK messages"), "SETCALLBACK messages");
    ASSERT_EQ(server.command("message 31 2 10 20 n=7:5 =7:6 n=12:x"), "OK message");
    ASSERT_EQ(server.command("nomessages"), "OK nomessages");
    EXPECT_EQ(received.lines(), (std::vector<std::string>{"31 kind 2 n=5 n=x"}));

    singleton.Stop();
    EXPECT_TRUE(events.waitForCount("disconnect 127.0.0.1|connection error", 2));
    EXPECT_FALSE(singleton.IsConnected());
    EXPECT_FALSE(static_cast<bool>(singleton));
    EXPECT_EQ(singleton.GetIDLVersion(), 2);
}

} // namespace
