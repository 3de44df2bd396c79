/*
 * Runs RpcService and RpcServiceClient against each other inside one process. A request is built
 * with beginCall and addCall and goes out with send; the replies reach the callbacks later, so the
 * tests gather them in Results and wait with eventually. The RpcRoundTrip tests run over both an
 * in-process name and loopback TCP, while the rest look at single cases such as lost links,
 * time-outs, reordered replies and refused peers. Objects used by callbacks or service methods are
 * shared between threads, which is why they lock or are atomic.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/net/listenermemory.h"
#include "core/rpc/rpcframe.h"
#include "core/rpc/rpcservice.h"
#include "core/rpc/rpcserviceclient.h"
#include "core/tests/eventually.h"
#include "core/tests/rpctestparts.h"
#include "core/tests/logcapture.h"

namespace {

void registerMath(RpcService &service)
{
    // Without arguments the sum stays 0, so an empty call still gives one value and can be told
    // from an unanswered one.
    service.registerMethod("math", "add", [](const std::vector<ScriptVariant> &in, std::vector<ScriptVariant> &out) {
        int32_t sum = 0;
        for (const ScriptVariant &v : in)
            sum += v.toInt32();
        out.push_back(number(sum));
    });
    // The one argument is the length of the text, which lets a test choose the reply size; at(0)
    // throws when it is absent.
    service.registerMethod("math", "blob", [](const std::vector<ScriptVariant> &in, std::vector<ScriptVariant> &out) {
        ScriptVariant text;
        text.setValue(std::string(static_cast<size_t>(in.at(0).toInt32()), 'q'));
        out.push_back(text);
    });
}

// A service and a connected client over "local" or loopback TCP.
class RpcRoundTrip : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The methods are in place before the service listens, so no client can call them too
        // early.
        registerMath(service);
        if (GetParam()) {
            // Port 0 lets the system pick a free one, and tcpPort then tells the client which it
            // was.
            ASSERT_TRUE(service.listenPort(0));
            client.connectTcp("127.0.0.1", service.tcpPort());
        } else {
            ASSERT_TRUE(service.listenName("local"));
            client.connectName("local");
        }
        // The two ends learn of the link at different moments, so both are waited for before a
        // test body starts.
        ASSERT_TRUE(eventually([&] { return client.isConnected() && service.connectionCount() == 1; }));
    }

    // Declared before the client that is given its context, so it is also destroyed after it.
    CapturedLog clientLog{"rpc-client", 7};
    RpcService service;
    RpcServiceClient client{&clientLog.context};
    Results results;
};

} // namespace

TEST_P(RpcRoundTrip, CallsComeBackWithResults)
{
    for (int32_t i = 0; i < 3; ++i) {
        client.beginCall("math");
        client.addCall("add", {number(i), number(10)}, results.collect());
        client.addCall("add", {number(100)}, results.collect());
        ASSERT_TRUE(client.send());
    }
    // Two calls in each of three requests make six results, in the order sent: 10, 100, 11, 100,
    // 12, 100. Index 4 is therefore the first call of the last request, 2 + 10.
    ASSERT_TRUE(eventually([&] { return results.count() == 6; }));
    EXPECT_EQ(results.at(0).at(0).toInt32(), 10);
    EXPECT_EQ(results.at(1).at(0).toInt32(), 100);
    EXPECT_EQ(results.at(4).at(0).toInt32(), 12);
    EXPECT_EQ(client.pendingCount(), 0u);
    EXPECT_EQ(clientLog.capture->count("RpcServiceClient::calling math.add"), 6);
}

TEST_P(RpcRoundTrip, LargeRepliesAreSplitAndJoined)
{
    client.beginCall("math");
    client.addCall("blob", {number(200000)}, results.collect());
    ASSERT_TRUE(client.send());
    // The bigger limit leaves time for the large reply; the comparison after it covers the full
    // text, so a lost, repeated or swapped piece would show.
    ASSERT_TRUE(eventually([&] { return results.count() == 1; }, 30000));
    EXPECT_EQ(results.at(0).at(0).toString(), std::string(200000, 'q'));
}

TEST_P(RpcRoundTrip, UnknownContextAndMethod)
{
    // Both calls of this request name a context nobody registered; each is expected to leave its
    // own log line and no result.
    client.beginCall("nowhere");
    client.addCall("add", {}, results.collect());
    client.addCall("other", {}, results.collect());
    ASSERT_TRUE(client.send());
    client.beginCall("math");
    client.addCall("add", {number(1)}, results.collect());
    client.addCall("missing", {}, results.collect());
    ASSERT_TRUE(client.send());
    // Of the four calls only math.add reaches its callback, yet no request may stay pending
    // because of the three that failed.
    ASSERT_TRUE(eventually([&] { return results.count() == 1 && client.pendingCount() == 0; }));
    // The log line is waited for apart from the results. Once the second request has been logged,
    // the two lines of the first can be counted at once.
    ASSERT_TRUE(eventually([&] { return clientLog.capture->count("Unexistent method:math.missing().") == 1; }));
    EXPECT_EQ(clientLog.capture->count("Unexistent context:nowhere in call "), 2);
    EXPECT_EQ(results.at(0).at(0).toInt32(), 1);
}

TEST_P(RpcRoundTrip, ManyCallersAtOnce)
{
    constexpr int threads = 4;
    constexpr int calls = 25;
    std::vector<std::unique_ptr<RpcServiceClient>> clients;
    // Results holds a mutex and can be neither copied nor moved, so the vector gets its full size
    // here and must not grow later.
    std::vector<Results> gathered(threads);
    for (int t = 0; t < threads; ++t) {
        clients.emplace_back(new RpcServiceClient);
        // Every client of an in-process name has a link of its own.
        if (GetParam())
            clients.back()->connectTcp("127.0.0.1", service.tcpPort());
        else
            clients.back()->connectName("local");
    }
    // Four new links and the one of the fixture make five.
    ASSERT_TRUE(eventually([&] { return service.connectionCount() == threads + 1; }));
    std::vector<std::thread> callers;
    // Each thread takes its own copy of t, as the loop goes on changing the variable while the
    // threads run.
    for (int t = 0; t < threads; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < calls; ++i) {
                clients[t]->beginCall("math");
                // The sum tells the caller and the call apart: thread 2 in round 7 expects 2007,
                // so a reply handed to the wrong client or out of order fails the check below.
                clients[t]->addCall("add", {number(t * 1000), number(i)}, gathered[t].collect());
                clients[t]->send();
            }
        });
    // The fixture's client shares its queue with a caller thread of its own.
    std::thread shared([&] {
        for (int i = 0; i < calls; ++i) {
            client.beginCall("math");
            client.addCall("add", {number(i)}, results.collect());
            client.send();
        }
    });
    // Joining only means that the requests were handed over. The replies come in on the link
    // threads, hence the waiting that follows.
    for (auto &c : callers)
        c.join();
    shared.join();
    for (int t = 0; t < threads; ++t) {
        ASSERT_TRUE(eventually([&] { return gathered[t].count() == calls; }));
        for (int i = 0; i < calls; ++i)
            EXPECT_EQ(gathered[t].at(i).at(0).toInt32(), t * 1000 + i);
    }
    ASSERT_TRUE(eventually([&] { return results.count() == calls; }));
}

INSTANTIATE_TEST_SUITE_P(Transports, RpcRoundTrip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // Becomes the last part of the test name, so a failure shows which
                             // transport it belongs to.
                             return info.param ? "tcp" : "local";
                         });

TEST(RpcClient, SendWithoutConnectionIsRefused)
{
    RpcServiceClient client;
    client.beginCall("math");
    client.addCall("add", {}, nullptr);
    // A refused request must leave nothing behind: with no link there is no reply that could ever
    // clear it from the pending ones.
    EXPECT_FALSE(client.send());
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST(RpcClient, RequestInFlightIsAnsweredEmptyWhenTheLinkDies)
{
    SlowMethod slow; // outlives the service that calls it
    RpcService service;
    slow.registerOn(service, 1);
    ASSERT_TRUE(service.listenPort(0));
    RpcServiceClient client;
    client.reconnectPause = TimeStamp(0.02);
    client.connectTcp("127.0.0.1", service.tcpPort());
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    Results results;
    client.beginCall("slow");
    client.addCall("wait", {}, results.collect());
    ASSERT_TRUE(client.send());
    // Closing earlier could cut the link before the request had arrived, and the test is about a
    // call already running in the service.
    ASSERT_TRUE(eventually([&] { return slow.entered.load(); }));
    client.closeChannel();
    ASSERT_TRUE(eventually([&] { return results.count() == 1; }));
    // The callback still runs, but with no values. A real answer would hold the 1 given to
    // registerOn.
    EXPECT_TRUE(results.at(0).empty());
    // The service method is still blocked and has to be let go. The release lasts, so the second
    // call below passes straight through.
    slow.open();
    // The client comes back on its own and works again.
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    client.beginCall("slow");
    client.addCall("wait", {}, results.collect());
    ASSERT_TRUE(client.send());
    ASSERT_TRUE(eventually([&] { return results.count() == 2; }));
    EXPECT_EQ(results.at(1).at(0).toInt32(), 1);
}

// A reply meant for a client that is gone never reaches the next client of
// the same in-process name.
TEST(RpcClient, ReplyForAGoneClientIsNotTakenByTheNextOne)
{
    SlowMethod slow; // outlives the service that calls it
    RpcService service;
    registerMath(service);
    // The stale answer is -1, which cannot be mistaken for the 5 the next client expects.
    slow.registerOn(service, -1);
    ASSERT_TRUE(service.listenName("rpc-stale"));
    // Lives outside the block, because the callback of the first client points to it until that
    // client is gone.
    Results gone;
    {
        RpcServiceClient first;
        first.connectName("rpc-stale");
        ASSERT_TRUE(eventually([&] { return first.isConnected(); }));
        first.beginCall("slow");
        first.addCall("wait", {}, gone.collect());
        ASSERT_TRUE(first.send());
        // The first client is destroyed at the end of this block while its call is held in the
        // service, so the reply comes due only after it has gone.
        ASSERT_TRUE(eventually([&] { return slow.entered.load(); }));
    }
    CapturedLog log("rpc-stale", 7);
    RpcServiceClient next(&log.context);
    next.connectName("rpc-stale");
    ASSERT_TRUE(eventually([&] { return next.isConnected(); }));
    Results results;
    next.beginCall("math");
    next.addCall("add", {number(2), number(3)}, results.collect());
    ASSERT_TRUE(next.send());
    // Opened only after the new client has sent its request, when a stray reply would find
    // something to be matched against.
    slow.open();
    ASSERT_TRUE(eventually([&] { return results.count() == 1; }));
    EXPECT_EQ(results.at(0).at(0).toInt32(), 5);
    // A foreign reply paired with the request would name wait where add was sent and so leave this
    // message.
    EXPECT_EQ(log.capture->count("Method order differs"), 0);
}

TEST(RpcClient, ReplyTimeoutAnswersEmptyAndDropsTheLateReply)
{
    RpcService service;
    std::atomic<bool> go{false};
    service.registerMethod("slow", "wait", [&](const std::vector<ScriptVariant> &, std::vector<ScriptVariant> &out) {
        // eventually gives up after a while, so a test that stops early does not block this thread
        // for good.
        eventually([&] { return go.load(); });
        out.push_back(number(5));
    });
    ASSERT_TRUE(service.listenName("rpc-timeout"));
    RpcServiceClient client;
    // Far shorter than the method can take, as that one waits for go, which is set only after the
    // empty answer was seen.
    client.replyTimeout = TimeStamp(0.05);
    client.connectName("rpc-timeout");
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    Results first;
    client.beginCall("slow");
    client.addCall("wait", {}, first.collect());
    ASSERT_TRUE(client.send());
    ASSERT_TRUE(eventually([&] { return first.count() == 1; }));
    EXPECT_TRUE(first.at(0).empty());
    go = true;
    // The service answers in order: a later request answered with its value
    // shows that the late reply came in before it. A loaded host may keep
    // even a quick answer past the short time-out; such a request is asked
    // again.
    Results later;
    size_t asked = 0;
    ASSERT_TRUE(eventually([&] {
        const size_t answered = later.count();
        // Looks at the newest answer before asking again; an empty one means that this request
        // timed out as well.
        if (answered > 0 && !later.at(answered - 1).empty())
            return true;
        // Equal counts mean that nothing asked here is still open, so one request at most is under
        // way. If the first times out, answered and asked are both 1 and a second goes out; a
        // refused send is not counted and is tried at the next poll.
        if (answered == asked) {
            client.beginCall("slow");
            client.addCall("wait", {}, later.collect());
            if (client.send())
                ++asked;
        }
        return false;
    }));
    EXPECT_EQ(later.at(later.count() - 1).at(0).toInt32(), 5);
    EXPECT_EQ(first.count(), 1u); // the late reply of the first request changed nothing
}

TEST(RpcClient, ConnectTcpToTheSameTargetKeepsTheLink)
{
    RpcService service;
    registerMath(service);
    ASSERT_TRUE(service.listenPort(0));
    RpcServiceClient client;
    client.connectTcp("127.0.0.1", service.tcpPort());
    // The service counts the link at accept, before the client's hello ends.
    ASSERT_TRUE(eventually([&] { return service.connectionCount() == 1 && client.isConnected(); }));
    client.connectTcp("127.0.0.1", service.tcpPort());
    // Checked without waiting, since a link that was dropped and built again would not be up at
    // once.
    EXPECT_TRUE(client.isConnected()); // the same link, still up
    // The same machine under another name; whatever becomes of the old link, the service must end
    // up with just one.
    client.connectTcp("localhost", service.tcpPort());
    ASSERT_TRUE(eventually([&] { return client.isConnected() && service.connectionCount() == 1; }));
}

TEST(RpcClient, ReplyWithFewerOrReorderedCalls)
{
    CapturedLog log("rpc-order", 7);
    // A listener that never answers: the replies are made up below.
    Korvex::ListenerMemory silent(nullptr, "rpc-order-none");
    RpcServiceClient client(&log.context);
    client.connectName("rpc-order-none");
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    Results results;
    client.beginCall("c");
    client.addCall("a", {}, results.collect());
    client.addCall("b", {}, results.collect());
    client.addCall("z", {}, results.collect());
    // Read before send, which gives the request this id; the made-up reply needs it to be matched.
    const uint64_t id = client.nextCallId();
    ASSERT_TRUE(client.send());
    RpcFrame reply;
    reply.callId = id;
    reply.context = "c";
    // Sent were a, b and z, the reply holds b and b. The first pair differs and is logged, the
    // second matches and delivers 4, and z has no partner, so one callback in three runs.
    reply.calls.resize(2);
    reply.calls[0].method = "b";
    reply.calls[1].method = "b";
    reply.calls[1].values = {number(4)};
    EXPECT_FALSE(client.calling(reply));
    // The text has to be searched for exactly as it is logged, spelling included.
    EXPECT_EQ(log.capture->count("Method order differs in result sended:a, rercieved:b"), 1);
    // No waiting is needed, because calling runs the callbacks on this very thread before it
    // returns.
    ASSERT_EQ(results.count(), 1u);
    EXPECT_EQ(results.at(0).at(0).toInt32(), 4);
    EXPECT_EQ(client.pendingCount(), 0u);
    EXPECT_FALSE(client.calling(reply)); // no such request any more
}

TEST(RpcService, NameHeldByAnotherServiceIsTakenOnceFree)
{
    auto first = std::make_unique<RpcService>();
    ASSERT_TRUE(first->listenName("rpc-taken"));
    RpcService second;
    registerMath(second);
    // False means the name is not held yet, not that the request is forgotten: second gets it
    // later without another listenName.
    EXPECT_FALSE(second.listenName("rpc-taken"));
    first.reset();
    RpcServiceClient client;
    client.connectName("rpc-taken");
    Results results;
    ASSERT_TRUE(eventually([&] { return second.connectionCount() == 1; }));
    client.beginCall("math");
    client.addCall("add", {number(6)}, results.collect());
    ASSERT_TRUE(client.send());
    ASSERT_TRUE(eventually([&] { return results.count() == 1; }));
}

TEST(RpcService, AllowedPeersStillApply)
{
    CapturedLog log("rpc-peers", 5);
    RpcService service(&log.context);
    registerMath(service);
    // The third argument lists the peers that may connect. The loopback address is not in it, so
    // the client is turned away.
    ASSERT_TRUE(service.listenPort(0, {}, {"10.1.2.3"}));
    RpcServiceClient client;
    client.connectTcp("127.0.0.1", service.tcpPort());
    // At least one, because the client may try again by itself and be rejected more than once.
    ASSERT_TRUE(eventually([&] { return log.capture->count("Rejected connection from: 127.0.0.1") >= 1; }));
    // The service may count a link briefly at accept, so the count is given time to fall back to
    // 0.
    EXPECT_TRUE(eventually([&] { return service.connectionCount() == 0; }));
}

TEST(RpcClient, ANewLinkAfterTheOldThreadEnded)
{
    RpcService service;
    registerMath(service);
    ASSERT_TRUE(service.listenPort(0));
    RpcServiceClient client;
    client.connectTcp("127.0.0.1", service.tcpPort());
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    // A result callback that throws ends the client's link thread.
    client.beginCall("math");
    client.addCall("add", {}, [](std::vector<ScriptVariant> &) { throw std::runtime_error("callback failed"); });
    ASSERT_TRUE(client.send());
    ASSERT_TRUE(eventually([&] { return !client.isConnected(); }));
    // The target is the same as before, but here the link is down, so the call has to start a new
    // one instead of keeping the old.
    client.connectTcp("127.0.0.1", service.tcpPort());
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    Results results;
    client.beginCall("math");
    client.addCall("add", {number(2)}, results.collect());
    ASSERT_TRUE(client.send());
    ASSERT_TRUE(eventually([&] { return results.count() == 1; }));
}

TEST(RpcClient, ConnectNameTwiceReplacesTheLink)
{
    RpcService service;
    registerMath(service);
    ASSERT_TRUE(service.listenName("rpc-twice"));
    RpcServiceClient client;
    client.connectName("rpc-twice");
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    // Here the second call comes while the first link is up; the request after it shows that the
    // client is still usable.
    client.connectName("rpc-twice");
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    Results results;
    client.beginCall("math");
    client.addCall("add", {number(3)}, results.collect());
    ASSERT_TRUE(client.send());
    ASSERT_TRUE(eventually([&] { return results.count() == 1; }));
    EXPECT_EQ(results.at(0).at(0).toInt32(), 3);
}
