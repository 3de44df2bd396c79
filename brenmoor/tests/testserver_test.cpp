// The CORBA test server reached by a plain omniORB client: every operation
// the connection library uses, in both locator forms, and callbacks pushed
// back over the client's own connection.
#include "brenmoor/recordconversion.h"
#include "brenmoor/tests/clientorb.h"
#include "brenmoor/tests/testserverprocess.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <omniORB4/omniORB.h>
#include <vector>

namespace {

// Asks the locator for a service by name and gives its reference as text. The text is empty for a
// service that is unknown or switched off, which the tests compare with "" directly.
std::string serviceIor(KORVEX_ORB::KorvexIORLocatorX2_ptr locator, const char *name)
{
    // The String_var owns the string the call returns and frees it once the copy for the caller is
    // made.
    CORBA::String_var text = locator->GetServiceIOR(name);
    return text.in();
}

// The caller owns the reference returned; the tests put it into an Object_var, which releases it.
CORBA::Object_ptr toObject(const std::string &ior)
{
    return ClientOrb::orb()->string_to_object(ior.c_str());
}

// "COUNTS a=1 b=2" as a map.
std::map<std::string, long> counts(TestServerProcess &server)
{
    // Stays empty if no counts can be read. Looking up a missing name with [] then gives 0, so a
    // test that expects a call fails instead of crashing.
    std::map<std::string, long> out;
    EXPECT_EQ(server.command("counts"), "OK counts");
    std::string line = server.waitForLine("COUNTS");
    // Six is the length of "COUNTS", so `pos` stands on the space before the first item, and at
    // each turn on the space before the next. In "COUNTS a=1 b=2" the first item runs from 7 to 10
    // and gives a=1. The second starts at 11, finds no further space and ends at the line's
    // length, 14, which also ends the loop. A line no longer than the word itself skips the loop.
    std::size_t pos = 6;
    while (pos < line.size()) {
        std::size_t start = pos + 1;
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        std::string item = line.substr(start, end - start);
        std::size_t eq = item.find('=');
        out[item.substr(0, eq)] = std::atol(item.c_str() + eq + 1);
        pos = end;
    }
    return out;
}

// Keeps what each callback delivered as one batch, so that a test can tell two calls from one and
// see an empty call too. The ORB runs onNewTags() on a thread of its own, so the test must hold
// `mutex` while it reads `batches`.
class TagsReceiver : public POA_KORVEX_ORB::CallBackItemsAccessor
{
public:
    void onNewTags(const KORVEX_ORB::SeqTagsValue &tags) override
    {
        std::vector<Korvex::TTag> batch(tags.length());
        for (CORBA::ULong i = 0; i < tags.length(); ++i)
            Korvex::convertTagsValue(tags[i], batch[i]);
        // Taken only after the conversion, which works on the local batch; the lock guards just
        // the shared list.
        std::lock_guard<std::mutex> lock(mutex);
        batches.push_back(batch);
    }
    std::mutex mutex;
    std::vector<std::vector<Korvex::TTag>> batches;
};

// Collects the messages of all calls in one list and counts the calls separately, because a call
// with an empty sequence adds nothing to the list. As with the tags, a test reads both members
// under `mutex`.
class MessageReceiver : public POA_KORVEX_ORB::CallBackMessageAccessor
{
public:
    void OnNewMessage(const KORVEX_ORB::SeqMessages &messages) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++calls;
        for (CORBA::ULong i = 0; i < messages.length(); ++i) {
            // A fresh record for each message, so nothing carries over from the one before.
            Korvex::CMessageBase m;
            Korvex::convertMessageItem(messages[i], m);
            received.push_back(m);
        }
    }
    std::mutex mutex;
    int calls = 0;
    std::vector<Korvex::CMessageBase> received;
};

// A callback servant active on the client's bidirectional POA for the
// life of the holder.
template <class Servant>
struct ActiveServant
{
    // Declared before `id`: members are initialized in this order, and activating the object needs
    // the servant. The holder keeps the reference that comes with `new`, while the POA takes one
    // of its own.
    Servant *servant = new Servant;
    PortableServer::ObjectId_var id = ClientOrb::bidirPoa()->activate_object(servant);

    ~ActiveServant()
    {
        // Takes the object out of the POA first, so no new call is sent to it, and then drops the
        // holder's own reference. A call still running keeps the servant alive through the POA's
        // reference. A plain delete would not wait for that.
        ClientOrb::bidirPoa()->deactivate_object(id);
        servant->_remove_ref();
    }
};

// Gives each test a server process of its own, so call counts, hung operations and registered
// callbacks never carry over. A test calls start() first, then narrows `locatorObject` to the
// locator form it expects, and from there reaches the services and sends the server commands.
class TestServer : public ::testing::Test
{
protected:
    void start(std::vector<std::string> arguments)
    {
        // Port 0 lets the system choose a free port, so that parallel runs do not collide; the
        // locator is then looked up at the port that the server reports.
        arguments.insert(arguments.begin(), {"--address", "127.0.0.1", "--port", "0"});
        ASSERT_TRUE(server.start(arguments));
        locatorObject = ClientOrb::locator(server.port());
    }

    TestServerProcess server;
    CORBA::Object_var locatorObject;
};

TEST_F(TestServer, V2LocatorHandsOutEveryServiceThatIsSwitchedOn)
{
    start({"--mode", "v2", "--services", "TagSyncV2,KorvexTool,OPCClient,MessageServer", "--version", "7.1 test"});
    KORVEX_ORB::KorvexIORLocatorX2_var locator = KORVEX_ORB::KorvexIORLocatorX2::_narrow(locatorObject);
    ASSERT_FALSE(CORBA::is_nil(locator));
    CORBA::String_var version = locator->KorvexVersion();
    EXPECT_STREQ(version.in(), "7.1 test");

    // `o` is used again for each service. Assigning to it releases the previous reference, but the
    // narrowed ones hold their own and stay usable.
    CORBA::Object_var o = toObject(serviceIor(locator, "TagSync"));
    KORVEX_ORB::KorvexServer_var tagSync = KORVEX_ORB::KorvexServer::_narrow(o);
    EXPECT_FALSE(CORBA::is_nil(tagSync));
    o = toObject(serviceIor(locator, "TagSyncV2"));
    KORVEX_ORB::KorvexServerV2_var tagSyncV2 = KORVEX_ORB::KorvexServerV2::_narrow(o);
    ASSERT_FALSE(CORBA::is_nil(tagSyncV2));
    o = toObject(serviceIor(locator, "SCADAServer"));
    KORVEX_ORB::SCADAServerX2_var scada = KORVEX_ORB::SCADAServerX2::_narrow(o);
    ASSERT_FALSE(CORBA::is_nil(scada));
    o = toObject(serviceIor(locator, "KorvexTool"));
    // _narrow returns a reference that the caller must release; the temporary _var does so once
    // the check is done.
    EXPECT_FALSE(CORBA::is_nil(KORVEX_ORB::KorvexTools_var(KORVEX_ORB::KorvexTools::_narrow(o))));
    o = toObject(serviceIor(locator, "OPCClient"));
    EXPECT_FALSE(CORBA::is_nil(KORVEX_ORB::KorvexOPCProtocol_var(KORVEX_ORB::KorvexOPCProtocol::_narrow(o))));
    o = toObject(serviceIor(locator, "MessageServer"));
    KORVEX_ORB::MessageServer_var messageServer = KORVEX_ORB::MessageServer::_narrow(o);
    ASSERT_FALSE(CORBA::is_nil(messageServer));
    // An unknown name is answered like a service that is switched off: with an empty string and no
    // exception.
    EXPECT_EQ(serviceIor(locator, "NoSuchService"), "");
    // A reference of another interface narrows to nil without an exception.
    EXPECT_TRUE(CORBA::is_nil(KORVEX_ORB::MessageServer_var(KORVEX_ORB::MessageServer::_narrow(scada))));

    // What the liveness check calls, through the inherited operations.
    EXPECT_TRUE(scada->CheckIsAlive());
    EXPECT_EQ(scada->GetRedundanceStatus(), KORVEX_ORB::RedundanceMaster);
    KORVEX_ORB::ItemsAccessor_var items = tagSyncV2->GetItemsInterface();
    KORVEX_ORB::SeqTagsValue_var tags = items->GetTags(KORVEX_ORB::SeqLong());
    EXPECT_EQ(tags->length(), 0u);
    KORVEX_ORB::MessageAccessor_var messages = messageServer->GetMessagesInterface();
    messages->SendMessages(KORVEX_ORB::SeqMessages());
    messages->SendMessages(KORVEX_ORB::SeqMessages());

    // The counts come from the server's side, so they show that the calls above really arrived
    // there. SendMessages was called twice and has to show 2, and the version query from the start
    // of the test counts as well.
    auto c = counts(server);
    EXPECT_EQ(c["CheckIsAlive"], 1);
    EXPECT_EQ(c["GetRedundanceStatus"], 1);
    EXPECT_EQ(c["GetTags"], 1);
    EXPECT_EQ(c["SendMessages"], 2);
    EXPECT_EQ(c["KorvexVersion"], 1);
}

TEST_F(TestServer, V2OptionalServicesSwitchedOffAnswerEmpty)
{
    // No --services here, so only what the server offers in any case is left: TagSync and
    // SCADAServer.
    start({"--mode", "v2"});
    KORVEX_ORB::KorvexIORLocatorX2_var locator = KORVEX_ORB::KorvexIORLocatorX2::_narrow(locatorObject);
    ASSERT_FALSE(CORBA::is_nil(locator));
    for (const char *name : {"TagSyncV2", "KorvexTool", "OPCClient", "MessageServer"})
        EXPECT_EQ(serviceIor(locator, name), "") << name;
    EXPECT_NE(serviceIor(locator, "TagSync"), "");
    EXPECT_NE(serviceIor(locator, "SCADAServer"), "");
    // The locator has an operation of its own for the message server, which must agree with the
    // lookup by name.
    CORBA::String_var messageServer = locator->GetMessageServerIOR();
    EXPECT_STREQ(messageServer.in(), "");
    // The plain tag service is not the V2 one.
    CORBA::Object_var o = toObject(serviceIor(locator, "TagSync"));
    EXPECT_TRUE(CORBA::is_nil(KORVEX_ORB::KorvexServerV2_var(KORVEX_ORB::KorvexServerV2::_narrow(o))));
}

// A client finds out which locator it has reached by narrowing: the V2 form gives nil here and the
// older one succeeds. The older form has one operation per service instead of a lookup by name.
TEST_F(TestServer, V1LocatorIsNotTheV2OneAndHandsOutPlainScadaServer)
{
    start({"--mode", "v1", "--services", "MessageServer"});
    EXPECT_TRUE(
        CORBA::is_nil(KORVEX_ORB::KorvexIORLocatorX2_var(KORVEX_ORB::KorvexIORLocatorX2::_narrow(locatorObject))));
    KORVEX_ORB::KorvexIORLocator_var locator = KORVEX_ORB::KorvexIORLocator::_narrow(locatorObject);
    ASSERT_FALSE(CORBA::is_nil(locator));

    CORBA::String_var text = locator->GetKorvexServerIOR();
    CORBA::Object_var o = toObject(text.in());
    KORVEX_ORB::KorvexServer_var korvexServer = KORVEX_ORB::KorvexServer::_narrow(o);
    ASSERT_FALSE(CORBA::is_nil(korvexServer));
    // Assigning frees the previous string, which is no longer needed once toObject() has read it.
    text = locator->GetSCADAServerIOR();
    o = toObject(text.in());
    KORVEX_ORB::SCADAServer_var scada = KORVEX_ORB::SCADAServer::_narrow(o);
    ASSERT_FALSE(CORBA::is_nil(scada));
    // `o` still refers to the SCADA server just narrowed, so this checks that the same object does
    // not pass for the X2 interface.
    EXPECT_TRUE(CORBA::is_nil(KORVEX_ORB::SCADAServerX2_var(KORVEX_ORB::SCADAServerX2::_narrow(o))));
    text = locator->GetMessageServerIOR();
    o = toObject(text.in());
    EXPECT_FALSE(CORBA::is_nil(KORVEX_ORB::MessageServer_var(KORVEX_ORB::MessageServer::_narrow(o))));
    EXPECT_TRUE(scada->CheckIsAlive());
}

TEST_F(TestServer, RedundancyFollowsTheRoleAndTheCommands)
{
    start({"--role", "slave"});
    KORVEX_ORB::KorvexIORLocatorX2_var locator = KORVEX_ORB::KorvexIORLocatorX2::_narrow(locatorObject);
    CORBA::Object_var o = toObject(serviceIor(locator, "SCADAServer"));
    KORVEX_ORB::SCADAServerX2_var scada = KORVEX_ORB::SCADAServerX2::_narrow(o);
    ASSERT_FALSE(CORBA::is_nil(scada));
    EXPECT_EQ(scada->GetRedundanceStatus(), KORVEX_ORB::RedundanceSlave);
    // The answer comes once the role has changed, so the next query must already see it. The
    // reference stays the same throughout: a change of role does not need a new connection.
    EXPECT_EQ(server.command("master"), "OK master");
    EXPECT_EQ(scada->GetRedundanceStatus(), KORVEX_ORB::RedundanceMaster);
    EXPECT_EQ(server.command("slave"), "OK slave");
    EXPECT_EQ(scada->GetRedundanceStatus(), KORVEX_ORB::RedundanceSlave);
}

TEST_F(TestServer, TagsArriveOverTheClientsOwnConnection)
{
    start({"--services", "TagSyncV2"});
    KORVEX_ORB::KorvexIORLocatorX2_var locator = KORVEX_ORB::KorvexIORLocatorX2::_narrow(locatorObject);
    CORBA::Object_var o = toObject(serviceIor(locator, "TagSyncV2"));
    KORVEX_ORB::KorvexServerV2_var korvexServer = KORVEX_ORB::KorvexServerV2::_narrow(o);
    KORVEX_ORB::ItemsAccessor_var items = korvexServer->GetItemsInterface();

    // Before any registration there is nobody to push to.
    EXPECT_EQ(server.command("tags 1,7,7,1"), "ERROR tags no callback");

    // Must live until the end of the test: `receiver` points to the servant that this holder owns,
    // and the server calls it until then.
    ActiveServant<TagsReceiver> active;
    TagsReceiver *receiver = active.servant;
    // Activation only gave an object id; the server needs a reference that it can call, made by
    // the bidirectional POA.
    CORBA::Object_var ref = ClientOrb::bidirPoa()->id_to_reference(active.id);
    KORVEX_ORB::CallBackItemsAccessor_var callback = KORVEX_ORB::CallBackItemsAccessor::_narrow(ref);
    items->SetCallBack(callback);
    // Waits for the first part of the line; the rest tells which of the two callbacks the server
    // has registered.
    EXPECT_EQ(server.waitForLine("SETCALLBACK"), "SETCALLBACK items");

    // The client refuses every incoming connection, so these can only come
    // back over the connection it opened itself.
    EXPECT_EQ(server.command("tags 5,7,7,-42,192,1700000000000000 6,12,12,two%20words,0,99,1 7,4,3,255"),
              "OK tags");
    // A call with no tags must arrive as a call of its own, found below as the empty second batch.
    EXPECT_EQ(server.command("tags"), "OK tags");
    {
        // Both commands have been answered, so both batches should be in by now; the lock is for
        // the ORB thread that stored them.
        std::lock_guard<std::mutex> lock(receiver->mutex);
        ASSERT_EQ(receiver->batches.size(), 2u);
        const auto &batch = receiver->batches[0];
        ASSERT_EQ(batch.size(), 3u);
        EXPECT_EQ(batch[0].uid, 5u);
        EXPECT_EQ(batch[0].value.type(), SVT_INT32);
        EXPECT_EQ(batch[0].value.toInt32(), -42);
        EXPECT_EQ(batch[0].quality, 192);
        EXPECT_EQ(batch[0].time.microseconds, 1700000000000000LL);
        EXPECT_TRUE(batch[0].time.isValid());
        EXPECT_EQ(batch[1].value.toString(), "two words");
        // The final 1 in 6,12,12,two%20words,0,99,1 marks the time as invalid, yet its 99
        // microseconds are still delivered.
        EXPECT_FALSE(batch[1].time.isValid());
        EXPECT_EQ(batch[1].time.microseconds, 99);
        EXPECT_EQ(batch[2].value.type(), SVT_INT8);
        // Sent as 7,4,3,255: value type 3 is read as a signed 8-bit number, so 255 becomes 255 -
        // 256 = -1. The declared tag type 4 arrives separately and does not affect this.
        EXPECT_EQ(batch[2].value.toInt32(), -1);
        EXPECT_EQ(batch[2].valueType, 4u);
        EXPECT_TRUE(receiver->batches[1].empty());
    }
}

TEST_F(TestServer, MessagesArriveAndABadKindIsRefusedBeforeTheServant)
{
    start({"--services", "MessageServer"});
    KORVEX_ORB::KorvexIORLocatorX2_var locator = KORVEX_ORB::KorvexIORLocatorX2::_narrow(locatorObject);
    CORBA::Object_var o = toObject(serviceIor(locator, "MessageServer"));
    KORVEX_ORB::MessageServer_var messageServer = KORVEX_ORB::MessageServer::_narrow(o);
    KORVEX_ORB::MessageAccessor_var accessor = messageServer->GetMessagesInterface();

    ActiveServant<MessageReceiver> active;
    MessageReceiver *receiver = active.servant;
    CORBA::Object_var ref = ClientOrb::bidirPoa()->id_to_reference(active.id);
    KORVEX_ORB::CallBackMessageAccessor_var callback = KORVEX_ORB::CallBackMessageAccessor::_narrow(ref);
    accessor->SetCallBack(callback);
    EXPECT_EQ(server.waitForLine("SETCALLBACK"), "SETCALLBACK messages");

    EXPECT_EQ(server.command("message 9 3 100 200 a=7:1 =7:2 a=12:x%2Cy b=7:@12:oops"), "OK message");
    // Sends an empty sequence, which reaches the servant as a call without messages.
    EXPECT_EQ(server.command("nomessages"), "OK nomessages");
    const std::string refused = server.command("message 10 5 0 0");
    // rfind() with position 0 can match only at the very beginning, so this tests that the answer
    // starts with "ERROR message", whatever reason follows.
    EXPECT_EQ(refused.rfind("ERROR message", 0), 0u) << refused;
    {
        std::lock_guard<std::mutex> lock(receiver->mutex);
        // One call for message 9 and one for the empty sequence. Message 10 with kind 5 would have
        // made it three, so the refusal happened before the servant was reached.
        EXPECT_EQ(receiver->calls, 2);
        ASSERT_EQ(receiver->received.size(), 1u);
        const Korvex::CMessageBase &m = receiver->received[0];
        EXPECT_EQ(m.id, 9u);
        EXPECT_EQ(m.kind, 3);
        EXPECT_EQ(m.time1.microseconds, 100);
        EXPECT_EQ(m.time2.microseconds, 200);
        // Four parameters were sent; =7:2 has no name and is dropped by the conversion. Both named
        // "a" stay, and the second one's %2C is read as a comma.
        ASSERT_EQ(m.params.size(), 3u);
        EXPECT_EQ(m.params[0].first, "a");
        EXPECT_EQ(m.params[0].second.toInt32(), 1);
        EXPECT_EQ(m.params[1].second.toString(), "x,y");
        // Code 7 named, a text sent: the code's kind, holding zero.
        EXPECT_EQ(m.params[2].first, "b");
        EXPECT_EQ(m.params[2].second.type(), SVT_INT32);
    }
}

TEST_F(TestServer, HungCallTimesOutForTheClientAndAnswersAfterRelease)
{
    start({});
    KORVEX_ORB::KorvexIORLocatorX2_var locator = KORVEX_ORB::KorvexIORLocatorX2::_narrow(locatorObject);
    CORBA::Object_var o = toObject(serviceIor(locator, "SCADAServer"));
    KORVEX_ORB::SCADAServerX2_var scada = KORVEX_ORB::SCADAServerX2::_narrow(o);
    ASSERT_EQ(server.command("hang CheckIsAlive"), "OK hang");
    // The call stays hung until released, so only the client's own
    // time-out can end it, however long that takes.
    omniORB::setClientCallTimeout(scada, 300);
    // The limit of 300 milliseconds belongs to this one reference, so other calls to the server
    // are not cut short.
    EXPECT_THROW(scada->CheckIsAlive(), CORBA::TIMEOUT);
    EXPECT_EQ(server.command("release CheckIsAlive"), "OK release");
    // Zero takes the reference's own limit away again, so that a slow host cannot make the next
    // call fail.
    omniORB::setClientCallTimeout(scada, 0);
    EXPECT_TRUE(scada->CheckIsAlive());
    // The call that timed out counts too: the client stopped waiting for it, but it had already
    // reached the server.
    EXPECT_EQ(counts(server)["CheckIsAlive"], 2);
}

TEST_F(TestServer, EndOfInputEndsTheServerEvenWithACallHung)
{
    start({});
    // Set before the first call, so that the call is sure to be caught, and not released in this
    // test.
    ASSERT_EQ(server.command("hang GetRedundanceStatus"), "OK hang");
    KORVEX_ORB::KorvexIORLocatorX2_var locator = KORVEX_ORB::KorvexIORLocatorX2::_narrow(locatorObject);
    CORBA::Object_var o = toObject(serviceIor(locator, "SCADAServer"));
    KORVEX_ORB::SCADAServerX2_var scada = KORVEX_ORB::SCADAServerX2::_narrow(o);
    omniORB::setClientCallTimeout(scada, 300);
    // The client gives up here, while the server still holds the call when its input is closed on
    // the next line.
    EXPECT_THROW(scada->GetRedundanceStatus(), CORBA::TIMEOUT);
    // An exit code of 0 shows an orderly end: the server does not wait for the hung call to
    // return.
    EXPECT_EQ(server.closeAndWait(), 0);
}

// Each case needs a process of its own, since the process ends at once. start() then returns false
// because no running server comes of it, and closeAndWait() still gives the exit code, 2 for an
// unknown mode, service or callback setting.
TEST(TestServerCommandLine, BadArgumentsExitWithTwoAndHelpWithZero)
{
    {
        TestServerProcess server;
        EXPECT_FALSE(server.start({"--mode", "v3"}));
        EXPECT_EQ(server.closeAndWait(), 2);
    }
    {
        TestServerProcess server;
        EXPECT_FALSE(server.start({"--services", "Nope"}));
        EXPECT_EQ(server.closeAndWait(), 2);
    }
    {
        TestServerProcess server;
        EXPECT_FALSE(server.start({"--callbacks", "sometimes"}));
        EXPECT_EQ(server.closeAndWait(), 2);
    }
    {
        TestServerProcess server;
        // Help does not lead to a running server either, so start() fails just as for a bad
        // argument; only the exit code tells the two apart.
        EXPECT_FALSE(server.start({"--help"}));
        EXPECT_EQ(server.closeAndWait(), 0);
    }
}

} // namespace
