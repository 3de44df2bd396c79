/*
 * Drives a GrpcMainObjectSingleton against two TestTagServer objects that share one port on two
 * loopback addresses. Tests either step the control cycle by hand, which makes connect attempts
 * countable, or let Start run the control thread and wait for a condition. Signals land in Events,
 * whose mutex and condition variable carry them from the connection's threads to the test's own;
 * the servers' counters show the other side of the wire. Tests about threads hold a slot or a
 * server call open and bound the time taken, so that a wait for the wrong thing shows.
 */
#include "orlanthe/connection/grpcmainobjectsingleton.h"
#include "orlanthe/protocol/tagvalueconversions.h"
#include "orlanthe/tests/testtagserver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace Korvex;
namespace proto = korvex::scadaserver::proto;
using namespace std::chrono_literals;

namespace {

// Upper bound for waits that normally end far sooner; its full length is spent only when a test is
// about to fail.
constexpr auto kGenerous = std::chrono::seconds(30);

// What the connection told its subscribers, in order, for tests to wait on.
class Events
{
public:
    // The return value is the subscriber's verdict on the connect: false makes the connection undo
    // it. The address is recorded either way, so a refused connect still counts in connects().
    bool onConnect(const std::string &address)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connects_.push_back(address);
        cv_.notify_all();
        return acceptConnect_;
    }
    void onDisconnect(const std::string &address, const std::string &reason)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        disconnects_.push_back({address, reason});
        cv_.notify_all();
    }
    void onTags(const std::vector<TTag> &tags)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batches_.push_back(tags);
        cv_.notify_all();
    }
    void setAcceptConnect(bool accept)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        acceptConnect_ = accept;
    }

    // This getter and the two after it return copies made under the lock, so a test can read the
    // result while the connection's threads go on adding.
    std::vector<std::string> connects() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return connects_;
    }
    std::vector<std::pair<std::string, std::string>> disconnects() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return disconnects_;
    }
    std::vector<std::vector<TTag>> batches() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return batches_;
    }
    // Looks at the condition on entry, after each wake-up and once more when the time is up, and
    // returns the last answer.
    bool waitFor(const std::function<bool()> &condition) const
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, kGenerous, [&] {
            // The condition runs with the mutex released. It usually calls connects() or
            // batches(), which lock this same mutex, or IsConnected(), which waits for the
            // connection's lock; a control thread holding that lock may itself be waiting here to
            // record an event. Keeping the mutex would deadlock in both cases.
            lock.unlock();
            const bool met = condition();
            lock.lock();
            return met;
        });
    }
    // The slots capture this object's address, so it has to stay alive for as long as the
    // connection can still raise a signal.
    void subscribeAll(GrpcMainObjectSingleton &connection)
    {
        connection.SubscribeOnConnect([this](const std::string &a) { return onConnect(a); });
        connection.SubscribeOnDisconnect([this](const std::string &a, const std::string &r) { onDisconnect(a, r); });
        connection.SubscribeOnTags([this](const std::vector<TTag> &t) { onTags(t); });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool acceptConnect_ = true;
    std::vector<std::string> connects_;
    std::vector<std::pair<std::string, std::string>> disconnects_;
    std::vector<std::vector<TTag>> batches_;
};

// The 10 ms cycle and resubscribe delay let the control and stream threads move on quickly. Fields
// not set here, such as streamJoin and controlJoin, keep their defaults unless a test changes
// them.
GrpcMainObjectSingleton::Timings shortTimings()
{
    GrpcMainObjectSingleton::Timings t;
    t.cycle = 10ms;
    // Calls meant to succeed get ample time, even under a sanitizer.
    t.callDeadline = 20s;
    t.setTagsDeadline = 20s;
    t.resubscribeDelay = 10ms;
    return t;
}

// Takes pairs of unique id and value text. The number travels as text beside its type code, so {5,
// "12"} is received as tag 5 holding the 32-bit integer 12.
proto::TagsUpdate updateOf(std::initializer_list<std::pair<std::int32_t, const char *>> tags)
{
    proto::TagsUpdate update;
    for (const auto &t : tags) {
        proto::TagValue *value = update.add_tags();
        value->set_unique(t.first);
        value->set_type(proto::TYPE_INT32);
        value->set_value(t.second);
        value->set_quality(192);
        value->set_timestamp_us(1700000000000000);
    }
    return update;
}

// The std::int32_t argument gives the variant its 32-bit integer kind, which SetTagsAnswers
// expects on the wire as TYPE_INT32. valueType is left at its default here.
TTag intTag(std::uint32_t uid, std::int32_t v)
{
    TTag tag;
    tag.uid = uid;
    tag.value.setValue(v);
    return tag;
}

// The connection is an object of the fixture's own and not getInstance(), so no address, slot or
// user count carries over from one test to the next. The servers are declared before it and
// therefore outlive it.
class GrpcConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The connection takes one port for its whole address list, so both servers have to listen
        // on the same number.
        port = startOnSharedPort(first, second);
        ASSERT_NE(port, 0);
        connection.setTimings(shortTimings());
        connection.SetPort(port);
    }

    // Stopping here comes before the members are destroyed. That matters because events is
    // declared after connection and so goes first, while the connection's slots still point to it.
    void TearDown() override { connection.Stop(); }

    // Both servers, so an attempt that ought to fail shows up as a call.
    TestTagServer first;  // 127.0.0.1
    TestTagServer second; // 127.0.0.2
    int port = 0;
    GrpcMainObjectSingleton connection;
    Events events;
};

} // namespace

TEST(CombineResultANDGrpc, NoSlotIsFalseAndTheFirstFalseStopsTheCalls)
{
    boost::signals2::signal<bool(const std::string &), combineResultANDGrpc> signal;
    // With no slot there is nobody to accept, and the combined answer is false. This is what
    // undoes a connect that has no subscriber.
    EXPECT_FALSE(signal("a"));
    std::vector<int> called;
    signal.connect([&](const std::string &) { called.push_back(1); return true; });
    EXPECT_TRUE(signal("a"));
    signal.connect([&](const std::string &) { called.push_back(2); return false; });
    signal.connect([&](const std::string &) { called.push_back(3); return true; });
    EXPECT_FALSE(signal("a"));
    // The signal calls a slot only when the combiner asks for its result, so stopping at a false
    // leaves the rest uncalled. The first call with a slot adds 1; the last adds 1 and 2 and never
    // gets to slot 3.
    EXPECT_EQ(called, (std::vector<int>{1, 1, 2}));
}

TEST_F(GrpcConnectionTest, RotationSkipsAFailingServerAndWraps)
{
    events.subscribeAll(connection);
    first.setVersionFails(true);
    connection.AddIPToConnectionList("127.0.0.1");
    connection.AddIPToConnectionList("127.0.0.2");
    // nextAddress only reports the cursor. An attempt moves it on by one whether it succeeds or
    // not, which is why it shows .2 after .1 has failed and .1 again after .2 has answered.
    EXPECT_EQ(connection.nextAddress(), "127.0.0.1");

    connection.runControlCycleOnce(); // .1 refuses
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(connection.GetCurrentIP(), "127.0.0.1");
    EXPECT_EQ(connection.nextAddress(), "127.0.0.2");
    EXPECT_TRUE(events.disconnects().empty()); // a failed attempt is silent
    EXPECT_EQ(first.versionCalls(), 1);

    connection.runControlCycleOnce(); // .2 answers
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(events.connects(), std::vector<std::string>{"127.0.0.2"});
    EXPECT_EQ(connection.nextAddress(), "127.0.0.1"); // wrapped

    // Liveness: one GetVersion per cycle while connected.
    connection.runControlCycleOnce();
    // One call came from the connect attempt and one from the check in the cycle just run.
    EXPECT_EQ(second.versionCalls(), 2);
    EXPECT_TRUE(connection.IsConnected());

    // .2 goes away: the next check drops it, and the rotation finds .1.
    second.stop();
    connection.runControlCycleOnce();
    // The cycle that finds the loss ends disconnected; trying the next address is left to the
    // cycle after it.
    EXPECT_FALSE(connection.IsConnected());
    ASSERT_EQ(events.disconnects().size(), 1u);
    EXPECT_EQ(events.disconnects()[0].first, "127.0.0.2");
    EXPECT_EQ(events.disconnects()[0].second, "connection lost or redundance status changed");
    // The cursor wrapped to .1 when .2 connected, so the next attempt lands on this server and
    // would be refused again as in the first cycle.
    first.setVersionFails(false);
    connection.runControlCycleOnce();
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(connection.GetCurrentIP(), "127.0.0.1");
    EXPECT_EQ(events.connects(), (std::vector<std::string>{"127.0.0.2", "127.0.0.1"}));
}

TEST_F(GrpcConnectionTest, StartBeginsWithTheSmallestAddressWhateverTheOrderAdded)
{
    connection.AddIPToConnectionList("127.0.0.2");
    connection.AddIPToConnectionList("127.0.0.1");
    EXPECT_EQ(connection.nextAddress(), "127.0.0.2"); // the first added took the cursor
    boost::signals2::connection c1, c2;
    // The slots come in through Start's own arguments here, without subscribeAll, so this also
    // shows that Start subscribes the functions it is given.
    connection.Start([&](const std::string &a) { return events.onConnect(a); },
                     [&](const std::string &a, const std::string &r) { events.onDisconnect(a, r); }, c1, c2);
    ASSERT_TRUE(events.waitFor([&] { return !events.connects().empty(); }));
    EXPECT_EQ(events.connects()[0], "127.0.0.1");
    // The second server was not asked at all, so .1 was the first attempt and not what a rotation
    // past .2 arrived at.
    EXPECT_EQ(second.versionCalls(), 0);
    connection.Stop();
    EXPECT_FALSE(connection.isStarted());
    EXPECT_FALSE(connection.IsConnected());
    ASSERT_EQ(events.disconnects().size(), 1u);
    // A requested stop has a reason text of its own, different from the one a failed liveness
    // check gives.
    EXPECT_EQ(events.disconnects()[0].second, "connection error");
}

TEST_F(GrpcConnectionTest, AConnectNobodyWantsIsUndoneAtOnce)
{
    std::vector<std::string> reasons;
    connection.SubscribeOnDisconnect([&](const std::string &, const std::string &r) { reasons.push_back(r); });
    connection.AddIPToConnectionList("127.0.0.1");
    connection.runControlCycleOnce();
    EXPECT_FALSE(connection.IsConnected());
    // A server that does not answer leaves no disconnect event, but here the server did answer and
    // the connect was undone afterwards, which does raise the signal.
    EXPECT_EQ(reasons, std::vector<std::string>{"connect failed or not master"});

    // A subscriber that answers false does the same.
    events.setAcceptConnect(false);
    events.subscribeAll(connection);
    connection.runControlCycleOnce();
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(events.connects().size(), 1u);
    // One reason for each cycle: the slot from the start of the test is still subscribed and hears
    // the second undone connect as well.
    EXPECT_EQ(reasons.size(), 2u);
}

TEST_F(GrpcConnectionTest, MasterOnlyNeverKeepsASlave)
{
    events.subscribeAll(connection);
    connection.ConnectToMasterOnly(true);
    first.setMaster(false);
    connection.AddIPToConnectionList("127.0.0.1");
    connection.AddIPToConnectionList("127.0.0.2");
    connection.runControlCycleOnce();
    // The slave is turned down before the connect signal is raised, so subscribers see nothing at
    // all, neither a connect nor a disconnect.
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(first.redundanceCalls(), 1);
    EXPECT_TRUE(events.connects().empty());

    connection.runControlCycleOnce();
    ASSERT_TRUE(connection.IsConnected());
    EXPECT_EQ(connection.GetCurrentIP(), "127.0.0.2");
    connection.runControlCycleOnce();
    EXPECT_TRUE(connection.IsConnected());
    // One call from the connect attempt and one from the check after it. Because the role is asked
    // again while connected, the switch-over below is noticed although the server still answers.
    EXPECT_EQ(second.redundanceCalls(), 2);

    second.setMaster(false); // a switch-over on the server side
    connection.runControlCycleOnce();
    EXPECT_FALSE(connection.IsConnected());
    ASSERT_EQ(events.disconnects().size(), 1u);
    EXPECT_EQ(events.disconnects()[0].second, "connection lost or redundance status changed");
}

TEST_F(GrpcConnectionTest, ControlThreadReconnectsAfterTheServerComesBack)
{
    events.subscribeAll(connection);
    connection.AddIPToConnectionList("127.0.0.1");
    boost::signals2::connection c1, c2;
    // With null functions the verdict on a connect is left to the slots that subscribeAll has
    // added.
    connection.Start(nullptr, nullptr, c1, c2);
    ASSERT_TRUE(events.waitFor([&] { return events.connects().size() == 1; }));
    first.stop();
    ASSERT_TRUE(events.waitFor([&] { return events.disconnects().size() == 1; }));
    EXPECT_EQ(events.disconnects()[0].second, "connection lost or redundance status changed");
    // The server has to return on the same address and port, the only pair this connection can
    // try: with a single entry the rotation wraps to it each time.
    ASSERT_EQ(first.start("127.0.0.1", port), port);
    ASSERT_TRUE(events.waitFor([&] { return events.connects().size() == 2; }));
    EXPECT_TRUE(connection.IsConnected());
}

TEST_F(GrpcConnectionTest, ClearedListKeepsTheConnectionButTriesNothingAfterItsLoss)
{
    events.subscribeAll(connection);
    connection.AddIPToConnectionList("127.0.0.1");
    connection.runControlCycleOnce();
    ASSERT_TRUE(connection.IsConnected());
    connection.ClearIPToConnectionList();
    // The check goes to the server in use and does not need the list, so emptying the list does
    // not end a working connection.
    connection.runControlCycleOnce();
    EXPECT_TRUE(connection.IsConnected());
    first.stop();
    connection.runControlCycleOnce();
    EXPECT_FALSE(connection.IsConnected());
    // Without an address the cycle makes no attempt. The second server's count stays at 0,
    // although it is running on the same port.
    connection.runControlCycleOnce();
    EXPECT_EQ(second.versionCalls(), 0);
    EXPECT_EQ(connection.nextAddress(), "");
    // The first address added to an empty list takes the cursor, so the next cycle tries it
    // without another Start.
    connection.AddIPToConnectionList("127.0.0.2");
    connection.runControlCycleOnce();
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(connection.GetCurrentIP(), "127.0.0.2");
}

TEST_F(GrpcConnectionTest, SecondStartWhileConnectedCallsOnlyTheNewConnectFunction)
{
    events.subscribeAll(connection);
    connection.AddIPToConnectionList("127.0.0.1");
    boost::signals2::connection c1, c2;
    connection.Start(nullptr, nullptr, c1, c2);
    ASSERT_TRUE(events.waitFor([&] { return connection.IsConnected(); }));

    std::vector<std::string> heard;
    boost::signals2::connection c3, c4;
    // The connection is already up, so the new function is told about it directly. Raising the
    // signal would have reported the same connect to the old subscribers a second time.
    connection.Start([&](const std::string &a) { heard.push_back(a); return true; }, nullptr, c3, c4);
    EXPECT_EQ(heard, std::vector<std::string>{"127.0.0.1"}); // at once, on this thread
    EXPECT_EQ(events.connects().size(), 1u);                 // the signal was not raised
    EXPECT_TRUE(connection.IsConnected());

    // The refusal of this one function ends a connection the others had accepted. It also stays on
    // the signal as a slot, now held by c1, and turns down later connects until it is
    // disconnected.
    connection.Start([](const std::string &) { return false; }, nullptr, c1, c2);
    EXPECT_FALSE(connection.IsConnected());
    // The control thread may already have retried and added further disconnects, so the count is
    // left open and only the first reason is checked.
    ASSERT_FALSE(events.disconnects().empty());
    EXPECT_EQ(events.disconnects()[0].second, "connection error");
    // The refusing subscriber leaves; the control thread reconnects. Its
    // cycles may already have retried (and been refused) before it left, each
    // raising the signal once more, so the wait is for a connection that stays.
    c1.disconnect();
    ASSERT_TRUE(events.waitFor([&] { return connection.IsConnected() && events.connects().size() >= 2; }));
    connection.Stop(); // before `heard` goes
}

TEST_F(GrpcConnectionTest, SecondStartWhileDisconnectedOnlyAddsTheSlots)
{
    boost::signals2::connection c1, c2, c3, c4;
    events.subscribeAll(connection);
    connection.Start(nullptr, nullptr, c1, c2); // no address: the thread idles
    // Atomic because the slot sets it on the control thread while the test reads it on its own.
    std::atomic<bool> called{false};
    connection.Start([&](const std::string &) { called = true; return true; }, nullptr, c3, c4);
    // While disconnected there is no address to report, so the function is not called at once as
    // it is in the test before.
    EXPECT_FALSE(called);
    EXPECT_TRUE(c3.connected());
    EXPECT_TRUE(connection.isStarted());
    // The new slot hears the next connect.
    connection.AddIPToConnectionList("127.0.0.2");
    ASSERT_TRUE(events.waitFor([&] { return events.connects().size() == 1; }));
    // The lock is held through the whole signal: once this answers, every
    // slot has run.
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_TRUE(called);
    connection.Stop();
}

TEST_F(GrpcConnectionTest, StreamDeliversBatchesAndResubscribesAfterItsEnd)
{
    events.subscribeAll(connection);
    connection.AddIPToConnectionList("127.0.0.1");
    connection.runControlCycleOnce();
    ASSERT_TRUE(connection.IsConnected());
    // The subscription runs on a thread of its own, so its request may reach the server after the
    // cycle has returned; the wait comes before the requests are read.
    ASSERT_TRUE(first.waitUntil([&] { return first.openStreams() == 1; }));
    const auto requests = first.subscribeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].unique_ids_size(), 0);
    EXPECT_TRUE(requests[0].send_initial_values());
    EXPECT_EQ(requests[0].update_interval_ms(), 100);

    first.pushUpdate(updateOf({{5, "12"}, {6, "-3"}}));
    first.pushUpdate(proto::TagsUpdate()); // empty: nothing raised
    first.pushUpdate(updateOf({{7, "1"}}));
    // The stream keeps its order, so once the update with uid 7 has arrived as the second batch,
    // the empty one sent before it has been passed over and is not merely late.
    ASSERT_TRUE(events.waitFor([&] { return events.batches().size() == 2; }));
    const auto batches = events.batches();
    ASSERT_EQ(batches[0].size(), 2u);
    EXPECT_EQ(batches[0][0].uid, 5u);
    EXPECT_EQ(batches[0][0].value.toInt32(), 12);
    EXPECT_EQ(batches[0][0].valueType, std::uint32_t(SVT_INT32));
    EXPECT_EQ(batches[0][0].quality, 192);
    EXPECT_EQ(batches[0][1].value.toInt32(), -3);
    ASSERT_EQ(batches[1].size(), 1u);
    EXPECT_EQ(batches[1][0].uid, 7u);

    // A stream that ends with OK and one that ends with an error status are treated alike: one new
    // subscription each, which takes subscribeCalls() from 1 to 2 to 3, while the connection stays
    // up. Waiting for openStreams() as well makes sure the next step finds a stream to act on.
    first.endStream();
    ASSERT_TRUE(first.waitUntil([&] { return first.subscribeCalls() == 2 && first.openStreams() == 1; }));
    first.endStream(grpc::Status(grpc::StatusCode::INTERNAL, "feed broke"));
    ASSERT_TRUE(first.waitUntil([&] { return first.subscribeCalls() == 3 && first.openStreams() == 1; }));
    first.pushUpdate(updateOf({{8, "2"}}));
    ASSERT_TRUE(events.waitFor([&] { return events.batches().size() == 3; }));
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_TRUE(events.disconnects().empty());

    // A disconnect ends the stream on the server too.
    connection.disconnect("connection error");
    EXPECT_TRUE(first.waitUntil([&] { return first.openStreams() == 0; }));
}

TEST_F(GrpcConnectionTest, ASlotThatThrowsDoesNotSilenceTheStream)
{
    std::atomic<int> seen{0};
    // Needed although its answer is trivial: with no connect slot the combined answer is false and
    // the connect would be undone before a stream could be used.
    connection.SubscribeOnConnect([](const std::string &) { return true; });
    // Only the first batch throws, as seen is 0 just once. The exception ends that stream and the
    // connector subscribes again, hence the wait for a second subscribeCalls(). The batch that
    // threw is not delivered again, so the single recorded batch is uid 2.
    connection.SubscribeOnTags([&](const std::vector<TTag> &tags) {
        if (seen++ == 0)
            throw std::runtime_error("sink failed");
        events.onTags(tags);
    });
    connection.AddIPToConnectionList("127.0.0.1");
    connection.runControlCycleOnce();
    ASSERT_TRUE(connection.IsConnected());
    first.pushUpdate(updateOf({{1, "1"}}));
    ASSERT_TRUE(first.waitUntil([&] { return first.subscribeCalls() == 2 && first.openStreams() == 1; }));
    first.pushUpdate(updateOf({{2, "2"}}));
    ASSERT_TRUE(events.waitFor([&] { return events.batches().size() == 1; }));
    EXPECT_EQ(events.batches()[0][0].uid, 2u);
    EXPECT_TRUE(connection.IsConnected());
    // The tags slot refers to seen in this function's frame, so the stream has to end before the
    // test returns.
    connection.Stop();
}

TEST_F(GrpcConnectionTest, AnUpdateThatDoesNotParseEndsOnlyItsStream)
{
    GrpcMainObjectSingleton::Timings timings = shortTimings();
    // A join waited out would show as an abandoned thread.
    timings.streamJoin = 10s;
    connection.setTimings(timings);
    events.subscribeAll(connection);
    connection.AddIPToConnectionList("127.0.0.1");
    connection.runControlCycleOnce();
    ASSERT_TRUE(connection.IsConnected());
    ASSERT_TRUE(first.waitUntil([&] { return first.openStreams() == 1; }));

    // The server holds the call after the update the connector cannot
    // read; the connector cancels it and subscribes again.
    first.pushInvalidUtf8Update();
    first.pushUpdate(updateOf({{9, "4"}}));
    ASSERT_TRUE(events.waitFor([&] { return events.batches().size() == 1; }));
    EXPECT_EQ(events.batches()[0][0].uid, 9u);
    // The first subscription and one replacement: the unreadable update cost its stream and
    // nothing more, and the update pushed after it came through on the new one.
    EXPECT_EQ(first.subscribeCalls(), 2);
    EXPECT_TRUE(first.waitUntil([&] { return first.openStreams() == 1; }));
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_TRUE(events.disconnects().empty());

    // Stop does not wait for a server that holds its calls.
    first.pushInvalidUtf8Update();
    // Three writes are the unreadable update, the good one and the second unreadable one. Waiting
    // for the third puts Stop after the point where the server has sent it.
    ASSERT_TRUE(first.waitUntil([&] { return first.updatesWritten() == 3; }));
    const auto begin = std::chrono::steady_clock::now();
    connection.Stop();
    // The bound is 5 s, half the join time of 10 s. A Stop that sat out the join would break it
    // and also leave a thread counted as abandoned.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, timings.streamJoin / 2);
    EXPECT_EQ(connection.abandonedThreads(), 0);
    EXPECT_TRUE(first.waitUntil([&] { return first.openStreams() == 0; }));
}

namespace {

// A control call the server holds open while the connection ends.
struct HeldCallCase
{
    // Becomes part of the generated test name, for which gtest accepts only letters, digits and
    // underscores and wants no duplicates.
    const char *name;
    // Set in both cases that hold the redundance call, as this is the mode in which the connection
    // asks for the server's role.
    bool masterOnly;
    bool redundanceHeld; // else GetVersion
    bool whileConnected; // the liveness check, else the connect attempt
    bool byLastUser;     // the last RemoveRef, else Stop
};

class HeldControlCallTest : public GrpcConnectionTest, public ::testing::WithParamInterface<HeldCallCase>
{
};

} // namespace

// Whichever call the control thread is blocked in, ending the connection has to cancel it instead
// of waiting for its deadline. Start runs a real control thread here because the test's own thread
// must stay free to end the connection during the call.
TEST_P(HeldControlCallTest, EndingTheConnectionCancelsTheCallInFlight)
{
    const HeldCallCase c = GetParam();
    // The held call would run out long after the bound below.
    const GrpcMainObjectSingleton::Timings timings = shortTimings();
    events.subscribeAll(connection);
    connection.ConnectToMasterOnly(c.masterOnly);
    connection.AddIPToConnectionList("127.0.0.1");
    // Makes the test the only user, so that the RemoveRef below is the last one and stops the
    // connection. The cases that end with Stop do not depend on the count.
    connection.AddRef();
    const auto hold = [&] { c.redundanceHeld ? first.setRedundanceHeld(true) : first.setVersionHeld(true); };
    // For the connect attempt the hold has to be in place before Start, or the call could be
    // answered first. For the liveness check it may come only after the connect, which would
    // otherwise hang itself.
    if (!c.whileConnected)
        hold();
    boost::signals2::connection c1, c2;
    connection.Start(nullptr, nullptr, c1, c2);
    if (c.whileConnected) {
        ASSERT_TRUE(events.waitFor([&] { return connection.IsConnected(); }));
        hold();
    }
    // One held call means that the control thread is inside it now, so the time measured below is
    // that of a cancellation.
    ASSERT_TRUE(first.waitUntil([&] { return first.callsHeld() == 1; }));

    const auto begin = std::chrono::steady_clock::now();
    if (c.byLastUser)
        connection.RemoveRef();
    else
        connection.Stop();
    // The bound is 10 s, half of the 20 s deadline: ample for a cancelled call, yet out of reach
    // for one left to run out.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, timings.callDeadline / 2);
    EXPECT_FALSE(connection.isStarted());
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(connection.abandonedThreads(), 0);
    // The cancelled check is no lost connection: only the stop's reason.
    const std::vector<std::pair<std::string, std::string>> expected =
        c.whileConnected ? std::vector<std::pair<std::string, std::string>>{{"127.0.0.1", "connection error"}}
                         : std::vector<std::pair<std::string, std::string>>{};
    EXPECT_EQ(events.disconnects(), expected);
    // The cancellation has to reach the server too; otherwise its handler would still be holding
    // the call.
    EXPECT_TRUE(first.waitUntil([&] { return first.callsHeld() == 0; }));
}

// The two ways of ending are split over the two calls: Stop with GetVersion held, the last
// RemoveRef with the redundance call held. Both are tried at the connect attempt and during the
// check.
INSTANTIATE_TEST_SUITE_P(
    Calls, HeldControlCallTest,
    ::testing::Values(HeldCallCase{"VersionAtConnect", false, false, false, false},
                      HeldCallCase{"VersionCheck", false, false, true, false},
                      HeldCallCase{"RedundanceCheckLastUser", true, true, true, true},
                      HeldCallCase{"RedundanceAtConnectLastUser", true, true, false, true}),
    [](const ::testing::TestParamInfo<HeldCallCase> &info) { return std::string(info.param.name); });

TEST_F(GrpcConnectionTest, TheLastUserLeavingFromATagsSlotDuringACheckEndsAtOnce)
{
    // The control thread is inside its liveness check (held by the server)
    // when a tags slot lets go of the last reference: the stream thread
    // then waits for the control thread, which must not wait for it in turn.
    GrpcMainObjectSingleton::Timings timings = shortTimings();
    timings.streamJoin = 10s;
    connection.setTimings(timings);
    events.subscribeAll(connection);
    std::mutex mutex;
    std::condition_variable cv;
    bool left = false;
    std::chrono::steady_clock::duration took{};
    // Runs on the stream thread, so the stop set off by RemoveRef happens on a thread that is
    // itself part of what is being stopped. The time taken is published under the mutex, together
    // with the flag the test waits for.
    connection.SubscribeOnTags([&](const std::vector<TTag> &) {
        const auto begin = std::chrono::steady_clock::now();
        connection.RemoveRef();
        std::lock_guard<std::mutex> lock(mutex);
        took = std::chrono::steady_clock::now() - begin;
        left = true;
        cv.notify_all();
    });
    connection.AddIPToConnectionList("127.0.0.1");
    connection.AddRef();
    boost::signals2::connection c1, c2;
    connection.Start(nullptr, nullptr, c1, c2);
    // The order of these steps sets up the race: the stream must be open before GetVersion is
    // held, since the connect needs that call, and the update is pushed only when the check is in
    // flight, so the slot runs while the control thread is blocked.
    ASSERT_TRUE(first.waitUntil([&] { return first.openStreams() == 1; }));
    first.setVersionHeld(true);
    ASSERT_TRUE(first.waitUntil([&] { return first.callsHeld() == 1; }));
    first.pushUpdate(updateOf({{1, "1"}}));

    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, kGenerous, [&] { return left; }));
    // The bound is 5 s. Had the control thread waited for the stream thread in turn, the two would
    // have blocked each other until a join time ran out.
    EXPECT_LT(took, timings.streamJoin / 2);
    lock.unlock();
    EXPECT_FALSE(connection.isStarted());
    // The stream thread letting go of itself is no thread abandoned.
    EXPECT_EQ(connection.abandonedThreads(), 0);
    const std::vector<std::pair<std::string, std::string>> expected{{"127.0.0.1", "connection error"}};
    EXPECT_EQ(events.disconnects(), expected);
    EXPECT_TRUE(first.waitUntil([&] { return first.openStreams() == 0 && first.callsHeld() == 0; }));
}

TEST_F(GrpcConnectionTest, StopCancelsAWriteThatATagsSlotWaitsFor)
{
    GrpcMainObjectSingleton::Timings timings = shortTimings();
    // The write's deadline and the stream's join time both lie far beyond
    // the bound below: a wait for the write shows as time, not as a thread
    // let go.
    timings.streamJoin = 60s;
    connection.setTimings(timings);
    // Starts as true so that the false expected at the end can only come from SetTags having
    // returned.
    std::atomic<bool> written{true};
    std::string error;
    connection.SubscribeOnConnect([](const std::string &) { return true; });
    // The slot blocks the stream thread inside SetTags for as long as the server's latch keeps the
    // call. Stop waits for that thread, so it has to cancel the write as well as the stream.
    connection.SubscribeOnTags([&](const std::vector<TTag> &) { written = connection.SetTags({intTag(1, 1)}, error); });
    first.setSetTagsLatchClosed(true);
    connection.AddIPToConnectionList("127.0.0.1");
    boost::signals2::connection c1, c2;
    connection.Start(nullptr, nullptr, c1, c2);
    ASSERT_TRUE(first.waitUntil([&] { return first.openStreams() == 1; }));
    first.pushUpdate(updateOf({{1, "1"}}));
    ASSERT_TRUE(first.waitUntil([&] { return first.callsHeld() == 1; }));

    const auto begin = std::chrono::steady_clock::now();
    connection.Stop();
    // Half of 20 s: a Stop that let the write run to its deadline would take twice the bound.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, timings.setTagsDeadline / 2);
    EXPECT_EQ(connection.abandonedThreads(), 0);
    EXPECT_FALSE(written);
    // Code 1 is gRPC's CANCELLED. rfind with position 0 compares only the start, because the text
    // in the brackets is not the test's own. The string is read after Stop, when the stream thread
    // that wrote it has ended.
    EXPECT_EQ(error.rfind("grpc code 1 (", 0), 0u) << error;
    EXPECT_TRUE(first.waitUntil([&] { return first.callsHeld() == 0; }));
}

TEST_F(GrpcConnectionTest, SetTagsAnswers)
{
    // A leftover text shows that a successful call clears the error and does not merely leave it
    // alone.
    std::string error = "stale";
    EXPECT_TRUE(connection.SetTags({}, error)); // empty: true even while disconnected
    EXPECT_EQ(error, "");
    EXPECT_FALSE(connection.SetTags({intTag(1, 1)}, error));
    EXPECT_EQ(error, "not connected to Korvex");

    events.subscribeAll(connection);
    connection.AddIPToConnectionList("127.0.0.1");
    connection.runControlCycleOnce();
    ASSERT_TRUE(connection.IsConnected());

    EXPECT_TRUE(connection.SetTags({intTag(3, 30), intTag(7, -70)}, error));
    EXPECT_EQ(error, "");
    // Both tags travel in one request and in the order given, with the numbers turned into text.
    ASSERT_EQ(first.setTagsRequests().size(), 1u);
    const proto::SetTagsRequest sent = first.setTagsRequests()[0];
    ASSERT_EQ(sent.tags_size(), 2);
    EXPECT_EQ(sent.tags(0).unique(), 3);
    EXPECT_EQ(sent.tags(0).type(), proto::TYPE_INT32);
    EXPECT_EQ(sent.tags(0).value(), "30");
    EXPECT_EQ(sent.tags(1).value(), "-70");

    proto::SetTagsResponse refusal;
    refusal.set_success(false);
    refusal.set_error_message("write refused");
    refusal.add_failed_unique_ids(3);
    refusal.add_failed_unique_ids(7);
    first.setSetTagsReply(refusal);
    EXPECT_FALSE(connection.SetTags({intTag(3, 1), intTag(7, 1)}, error));
    // The failed ids follow the server's message, joined by commas without spaces. With the list
    // cleared below, the whole bracket is left out.
    EXPECT_EQ(error, "write refused (failed unique: 3,7)");
    refusal.clear_failed_unique_ids();
    first.setSetTagsReply(refusal);
    EXPECT_FALSE(connection.SetTags({intTag(3, 1)}, error));
    EXPECT_EQ(error, "write refused");

    first.setSetTagsStatus(grpc::Status(grpc::StatusCode::INTERNAL, "broken"));
    EXPECT_FALSE(connection.SetTags({intTag(3, 1)}, error));
    // 13 is the number of grpc::StatusCode::INTERNAL. A call that fails as a whole reports the
    // gRPC code and message, while a refusal inside a successful call reports the server's own
    // text.
    EXPECT_EQ(error, "grpc code 13 (broken)");

    // Set back to OK so that the next failure can come only from the closed latch.
    first.setSetTagsStatus(grpc::Status::OK);
    first.setSetTagsLatchClosed(true);
    GrpcMainObjectSingleton::Timings t = shortTimings();
    t.setTagsDeadline = 300ms; // the held call outlasts it however slow the machine
    connection.setTimings(t);
    EXPECT_FALSE(connection.SetTags({intTag(3, 1)}, error));
    // Code 4 is gRPC's DEADLINE_EXCEEDED, reached after the 300 ms set above; the new timing
    // applies although the connection was already up.
    EXPECT_EQ(error.rfind("grpc code 4 (", 0), 0u) << error;
}

// The tags slot is parked first, then another thread disconnects, and only then may the slot go on
// and call SetTags. SetTags needs the connection's lock, so a disconnect that kept the lock while
// waiting for the stream thread would block the slot it waits for until the join time ran out.
TEST_F(GrpcConnectionTest, DisconnectDoesNotKeepTheLockFromASinkThatWritesTags)
{
    std::mutex m;
    std::condition_variable cv;
    bool inSlot = false, release = false, disconnectSignalled = false;
    std::atomic<bool> setTagsDone{false}, setTagsResult{true}, doneBeforeDisconnectReturned{false};
    GrpcMainObjectSingleton::Timings t = shortTimings();
    // Ample for the sink to finish; a wait under the lock would run it out.
    t.streamJoin = std::chrono::seconds(20);
    connection.setTimings(t);
    connection.SubscribeOnConnect([](const std::string &) { return true; });
    connection.SubscribeOnDisconnect([&](const std::string &, const std::string &) {
        std::lock_guard<std::mutex> lock(m);
        disconnectSignalled = true;
        cv.notify_all();
    });
    connection.SubscribeOnTags([&](const std::vector<TTag> &) {
        std::unique_lock<std::mutex> lock(m);
        inSlot = true;
        cv.notify_all();
        // Waiting releases the mutex, which the disconnect slot needs to report that it was
        // called.
        cv.wait(lock, [&] { return release; });
        lock.unlock();
        std::string error;
        setTagsResult = connection.SetTags({intTag(1, 1)}, error);
        setTagsDone = true;
    });
    connection.AddIPToConnectionList("127.0.0.1");
    connection.runControlCycleOnce();
    ASSERT_TRUE(connection.IsConnected());
    first.pushUpdate(updateOf({{1, "1"}}));
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, kGenerous, [&] { return inSlot; }));
    }
    // On its own thread because disconnect waits for the parked slot, which this test's thread has
    // to release.
    std::thread host([&] {
        connection.disconnect("connection error");
        doneBeforeDisconnectReturned = setTagsDone.load();
    });
    {
        std::unique_lock<std::mutex> lock(m);
        // Once the signal has been raised the connection is already down, so the SetTags that
        // follow the release must answer false and cannot reach the server.
        ASSERT_TRUE(cv.wait_for(lock, kGenerous, [&] { return disconnectSignalled; }));
        release = true;
        cv.notify_all();
    }
    host.join();
    // The slot had finished its SetTags before disconnect returned, so disconnect did wait for the
    // stream thread and did not let go of it.
    EXPECT_TRUE(doneBeforeDisconnectReturned);
    EXPECT_EQ(connection.abandonedThreads(), 0);
    EXPECT_FALSE(setTagsResult);
    EXPECT_FALSE(connection.IsConnected());
}

TEST_F(GrpcConnectionTest, StopWhileTheCycleWaitsForTheLockEndsTheControlThread)
{
    GrpcMainObjectSingleton::Timings t = shortTimings();
    // Ample for the thread to end; a join under the lock would run it out.
    t.controlJoin = std::chrono::seconds(20);
    connection.setTimings(t);
    std::mutex m;
    std::condition_variable cv;
    bool inSlot = false, release = false;
    connection.SubscribeOnConnect([](const std::string &) { return true; });
    connection.AddIPToConnectionList("127.0.0.1");
    boost::signals2::connection c1, c2;
    connection.Start(nullptr, nullptr, c1, c2);
    ASSERT_TRUE(first.waitUntil([&] { return first.openStreams() == 1; }));
    // A host thread holds the lock inside a disconnect slot while the
    // control thread's next cycle queues for it; then Stop comes.
    connection.SubscribeOnDisconnect([&](const std::string &, const std::string &reason) {
        // Only the host's own disconnect is held. Others that may come while the connection ends
        // pass straight through and do not wait here.
        if (reason != "held")
            return;
        std::unique_lock<std::mutex> lock(m);
        inSlot = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
    });
    std::thread host([&] { connection.disconnect("held"); });
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, kGenerous, [&] { return inSlot; }));
    }
    // On its own thread, since Stop may have to wait for the lock the host holds, and the host
    // goes on only when this test sets release.
    std::thread stopper([&] { connection.Stop(); });
    {
        // Nothing shows how far Stop has got, so the release may come before or after it starts to
        // wait; the checks below hold for both orders.
        std::lock_guard<std::mutex> lock(m);
        release = true;
        cv.notify_all();
    }
    host.join();
    stopper.join();
    EXPECT_FALSE(connection.isStarted());
    EXPECT_FALSE(connection.IsConnected());
    // The control thread ended within its join time: it was not kept
    // from the lock it needed to see the request.
    EXPECT_EQ(connection.abandonedThreads(), 0);
}

TEST_F(GrpcConnectionTest, StartDuringAStopWaitsUntilTheOldControlThreadIsGone)
{
    GrpcMainObjectSingleton::Timings t = shortTimings();
    // Both join times are twice kGenerous, so a thread parked by this test is not given up while
    // the test is still waiting for one of its steps.
    t.streamJoin = std::chrono::seconds(60);
    t.controlJoin = std::chrono::seconds(60);
    connection.setTimings(t);
    std::mutex m;
    std::condition_variable cv;
    bool inSlot = false, release = false, lost = false, startReturned = false, releasedWhenStartReturned = false;
    connection.SubscribeOnConnect([](const std::string &) { return true; });
    connection.SubscribeOnDisconnect([&](const std::string &, const std::string &reason) {
        std::lock_guard<std::mutex> lock(m);
        // Kept once set: a later disconnect with another reason must not take back what the test
        // is waiting for.
        lost = lost || reason == "connection lost or redundance status changed";
        cv.notify_all();
    });
    connection.SubscribeOnTags([&](const std::vector<TTag> &) {
        std::unique_lock<std::mutex> lock(m);
        inSlot = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
    });
    connection.AddIPToConnectionList("127.0.0.1");
    boost::signals2::connection c1, c2;
    connection.Start(nullptr, nullptr, c1, c2);
    ASSERT_TRUE(first.waitUntil([&] { return first.openStreams() == 1; }));
    first.pushUpdate(updateOf({{1, "1"}}));
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, kGenerous, [&] { return inSlot; }));
    }
    // The stream thread sits in its slot; the control thread loses the
    // server and waits for the stream thread, without the lock.
    first.setVersionFails(true);
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, kGenerous, [&] { return lost; }));
    }
    // Stop has to wait for the control thread, which waits for the stream thread, which waits for
    // release. The whole chain stays in place until the test lets the slot go.
    std::thread stopper([&] { connection.Stop(); });
    // Stop has cleared the started flag once it waits for the control
    // thread (nothing signals that, so look until it shows).
    const auto until = std::chrono::steady_clock::now() + kGenerous;
    while (connection.isStarted() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    ASSERT_FALSE(connection.isStarted());
    // Start is expected to block until the Stop is over, so it gets a thread of its own. It notes
    // whether the slot had been released by the time it returned, which tells a Start that waited
    // from one that ran ahead.
    std::thread starter([&] {
        boost::signals2::connection c3, c4;
        connection.Start(nullptr, nullptr, c3, c4);
        std::lock_guard<std::mutex> lock(m);
        // Stop cannot end before the slot is let go.
        releasedWhenStartReturned = release;
        startReturned = true;
        cv.notify_all();
    });
    {
        // A Start that does not wait for the Stop returns now; one that
        // waits cannot until the slot is let go. Either way, go on after
        // a while.
        std::unique_lock<std::mutex> lock(m);
        // The result is left unused on purpose. When Start waits as it should, this runs its full
        // 2 s and the slot is then released; a Start that returns early ends the wait and has
        // already recorded false.
        cv.wait_for(lock, std::chrono::seconds(2), [&] { return startReturned; });
        release = true;
        cv.notify_all();
    }
    stopper.join();
    starter.join();
    EXPECT_TRUE(releasedWhenStartReturned);
    // Only the started flag is checked, not a connection: the server still fails GetVersion, so
    // the new control thread cannot connect.
    EXPECT_TRUE(connection.isStarted());
    EXPECT_EQ(connection.abandonedThreads(), 0);
    // Ends the new control thread while the mutex, the condition variable and the flags its slots
    // refer to still exist.
    connection.Stop();
}

TEST_F(GrpcConnectionTest, TheLastUserLeavingStopsTheConnection)
{
    // Letting go with no user leaves the count at 0. Were it to fall to -1, the two AddRef calls
    // would bring it to 1 and the first RemoveRef below would already stop the connection.
    connection.RemoveRef();
    EXPECT_EQ(connection.userCount(), 0);
    connection.AddRef();
    connection.AddRef();
    events.subscribeAll(connection);
    connection.AddIPToConnectionList("127.0.0.1");
    boost::signals2::connection c1, c2;
    connection.Start(nullptr, nullptr, c1, c2);
    ASSERT_TRUE(events.waitFor([&] { return connection.IsConnected(); }));
    connection.RemoveRef();
    // One user is left, so the connection keeps running; the next RemoveRef takes the count to 0
    // and stops it before returning.
    EXPECT_TRUE(connection.isStarted());
    connection.RemoveRef();
    EXPECT_EQ(connection.userCount(), 0);
    EXPECT_FALSE(connection.isStarted());
    EXPECT_FALSE(connection.IsConnected());
    ASSERT_EQ(events.disconnects().size(), 1u);
    EXPECT_EQ(events.disconnects()[0].second, "connection error");
}

TEST(GrpcConnectionInstance, OnePerProcess)
{
    EXPECT_EQ(&GrpcMainObjectSingleton::getInstance(), &GrpcMainObjectSingleton::getInstance());
}

namespace {

// Connects the process's instance to a server of its own and leaves
// through exit(7), so the instance is destroyed by the static destructors.
[[noreturn]] void connectAndExit()
{
    // Left alive on purpose: exit() runs static destructors only.
    auto *server = new TestTagServer;
    const int port = server->start("127.0.0.1");
    GrpcMainObjectSingleton &connection = GrpcMainObjectSingleton::getInstance();
    connection.SetPort(port);
    connection.AddIPToConnectionList("127.0.0.1");
    // These three are static so that the lambdas below can use them without a capture.
    static std::mutex m;
    static std::condition_variable cv;
    static bool connected = false;
    boost::signals2::connection c1, c2;
    connection.Start(
        [](const std::string &) {
            std::lock_guard<std::mutex> lock(m);
            connected = true;
            cv.notify_all();
            return true;
        },
        nullptr, c1, c2);
    std::unique_lock<std::mutex> lock(m);
    // A connect that does not come leaves through _Exit with code 3, which runs no static
    // destructors and cannot be mistaken for the expected 7.
    if (!cv.wait_for(lock, kGenerous, [] { return connected; }))
        std::_Exit(3);
    // exit() does not unwind this frame, so the lock would stay held. A connect slot waiting for
    // it could then keep the control thread from ending while the instance is being destroyed.
    lock.unlock();
    std::exit(7);
}

} // namespace

TEST(GrpcConnectionInstance, AConnectedInstanceIsStoppedCleanlyAtProcessExit)
{
    // The threadsafe style runs the test binary anew for the child process, so the child does not
    // start as a bare fork of a process in which other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Code 7 is reached only if the static destructors, the connected instance's among them, run
    // to their end; a crash in them would change the exit status.
    EXPECT_EXIT(connectAndExit(), ::testing::ExitedWithCode(7), "");
}
