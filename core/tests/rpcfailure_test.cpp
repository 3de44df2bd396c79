// Remote calls fail honestly: every request is answered once, a request
// answered as failed is never run, and callbacks may tear down their client
// or service.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/rpc/rpcframe.h"
#include "core/rpc/rpcservice.h"
#include "core/rpc/rpcserviceclient.h"
#include "core/tests/eventually.h"
#include "core/tests/logcapture.h"
#include "core/tests/rpctestparts.h"

namespace {

// Arrays inside arrays, `levels` deep.
ScriptVariant nested(int levels)
{
    // Wraps from the inside out: 0 levels give the bare number, 2 give an array holding an array
    // holding 1. This lets the tests hit maxNesting exactly or pass it by one.
    ScriptVariant value = number(1);
    for (int i = 0; i < levels; ++i) {
        ScriptVariant outer;
        outer.appendElement(value);
        value = outer;
    }
    return value;
}

// Queues one call and does not send it; the caller follows with client.send(), whose result
// several tests check.
void call(RpcServiceClient &client, const std::string &context, const std::string &method,
          std::vector<ScriptVariant> arguments, RpcServiceClient::ResultCallback callback)
{
    client.beginCall(context);
    client.addCall(method, arguments, std::move(callback));
}

} // namespace

TEST(RpcFailure, NameNobodyListensOnIsNotConnected)
{
    RpcServiceClient client;
    client.replyTimeout = TimeStamp(0.02);
    client.connectName("rpc-nobody");
    EXPECT_FALSE(client.isConnected());
    Results answers;
    call(client, "math", "add", {number(1)}, answers.collect());
    EXPECT_FALSE(client.send());
    // A failed send must not leave the request behind as pending.
    EXPECT_EQ(client.pendingCount(), 0u);
    // Once somebody listens, the same client connects.
    RpcService service;
    service.registerMethod("math", "add", [](const std::vector<ScriptVariant> &in, std::vector<ScriptVariant> &out) {
        out = in;
    });
    ASSERT_TRUE(service.listenName("rpc-nobody"));
    // No second connectName() is needed: the client keeps trying the name by itself.
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
}

TEST(RpcFailure, ServiceWhoseMethodThrewKeepsServingTheName)
{
    RpcService service;
    // Atomic because the method runs on a thread of the service while the test reads the counter.
    std::atomic<int> adds{0};
    service.registerMethod("m", "boom", [](const std::vector<ScriptVariant> &, std::vector<ScriptVariant> &) {
        throw std::runtime_error("method failed");
    });
    service.registerMethod("m", "add", [&](const std::vector<ScriptVariant> &in, std::vector<ScriptVariant> &out) {
        ++adds;
        out = in;
    });
    ASSERT_TRUE(service.listenName("rpc-boom"));
    RpcServiceClient client;
    // A short pause between attempts lets the reconnect happen well within the time the test
    // waits.
    client.reconnectPause = TimeStamp(0.01);
    client.connectName("rpc-boom");
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    Results answers;
    call(client, "m", "boom", {}, answers.collect());
    ASSERT_TRUE(client.send());
    // The throw ended the service's link: the caller hears of it.
    ASSERT_TRUE(eventually([&] { return answers.count() == 1; }));
    // An empty list of values is how a callback learns that its call failed.
    EXPECT_TRUE(answers.at(0).empty());
    // A call sent before the client noticed the dropped link fails with an
    // empty answer: call again until one is answered by the method.
    ASSERT_TRUE(eventually([&] {
        // Waits for a live link with nothing outstanding, so at most one trial call is on its way
        // at a time.
        if (!client.isConnected() || client.pendingCount() != 0)
            return false;
        // "add" echoes its argument, so a non-empty answer can come from the method alone and ends
        // the loop. The first answer belongs to "boom" and is skipped.
        if (answers.count() >= 2 && !answers.at(answers.count() - 1).empty())
            return true;
        call(client, "m", "add", {number(7)}, answers.collect());
        client.send();
        // Makes the wait poll again, and the next round looks at the answer to this call.
        return false;
    }));
    ASSERT_TRUE(eventually([&] { return adds.load() >= 1; }));
    // One answer for "boom" and at least one for "add"; failed tries in between may add more.
    ASSERT_GE(answers.count(), 2u);
    EXPECT_EQ(answers.at(answers.count() - 1).at(0).toInt32(), 7);
}

TEST(RpcFailure, RequestAnsweredAsFailedIsNeverSentAfterTheReconnect)
{
    RpcService service;
    // Holds the service inside "wait" until gate.open(), so the test decides when the service goes
    // on.
    SlowMethod gate;
    gate.registerOn(service, 0);
    std::atomic<int> hits{0};
    service.registerMethod("s", "hit", [&](const std::vector<ScriptVariant> &, std::vector<ScriptVariant> &out) {
        // Returns the running count, so the answer itself tells which run produced it.
        out.push_back(number(++hits));
    });
    ASSERT_TRUE(service.listenName("rpc-resend"));
    RpcServiceClient client;
    client.reconnectPause = TimeStamp(0.01);
    client.connectName("rpc-resend");
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    Results answers;
    // The service's link sits in "wait" and acknowledges nothing; a request
    // larger than any window keeps the small one behind it in the queue.
    call(client, "slow", "wait", {}, answers.collect());
    ASSERT_TRUE(client.send());
    // The service must be inside the method before more is sent, or it could still take the next
    // requests.
    ASSERT_TRUE(eventually([&] { return gate.entered.load(); }));
    ScriptVariant big;
    big.setValue(std::string(2000000, 'b'));
    call(client, "s", "hit", {big}, answers.collect());
    ASSERT_TRUE(client.send());
    call(client, "s", "hit", {}, answers.collect());
    ASSERT_TRUE(client.send());
    // Closing while all three requests are open must answer each of them at once, with no help
    // from the blocked service.
    client.closeChannel();
    ASSERT_TRUE(eventually([&] { return answers.count() == 3; }));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(answers.at(i).empty());
    // Opened after the three failures are in, so a request that was wrongly kept would now get its
    // chance to run and raise the counter.
    gate.open();
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    call(client, "s", "hit", {}, answers.collect());
    ASSERT_TRUE(eventually([&] { return client.send(); }));
    ASSERT_TRUE(eventually([&] { return answers.count() == 4; }));
    // Only the request made after the reconnect ran.
    EXPECT_EQ(hits.load(), 1);
    // The value 1 proves that this was the first run: neither of the two earlier "hit" requests
    // was executed late.
    EXPECT_EQ(answers.at(3).at(0).toInt32(), 1);
}

TEST(RpcFailure, TooDeepValuesFailWhenWritten)
{
    // The frame writes nothing its reader would refuse, and says so.
    RpcFrame frame;
    // The first call goes one level past the limit and the second sits exactly on it, which pins
    // down the boundary.
    frame.calls.resize(2);
    frame.calls[0].method = "deep";
    frame.calls[0].values = {nested(ScriptVariant::maxNesting + 1)};
    frame.calls[1].method = "fine";
    frame.calls[1].values = {nested(ScriptVariant::maxNesting)};
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream out(&buffer, 7);
    // The error code reports the value that was refused, yet the frame is written to its end and
    // can be read back. The bad call keeps its place with empty values, so the call behind it is
    // not shifted.
    EXPECT_NE(frame.writeToByteStream(out), 0);
    ByteStream in(&buffer, 7);
    RpcFrame back;
    ASSERT_EQ(back.readFromByteStream(in), 0);
    ASSERT_EQ(back.calls.size(), 2u);
    EXPECT_TRUE(back.calls[0].values.empty());
    EXPECT_EQ(back.calls[1].values.size(), 1u);

    // Captures the service's log, so that the refusal can be counted as well as seen by the
    // caller.
    CapturedLog serviceLog("rpc-deep-service", 3);
    RpcService service(&serviceLog.context);
    service.registerMethod("d", "deep", [](const std::vector<ScriptVariant> &, std::vector<ScriptVariant> &out) {
        out.push_back(nested(ScriptVariant::maxNesting + 1));
    });
    service.registerMethod("d", "echo", [](const std::vector<ScriptVariant> &in, std::vector<ScriptVariant> &out) {
        out = in;
    });
    ASSERT_TRUE(service.listenName("rpc-deep"));
    RpcServiceClient client;
    client.connectName("rpc-deep");
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    Results answers;
    // A result too deep to send is answered empty, and the link goes on.
    call(client, "d", "deep", {}, answers.collect());
    ASSERT_TRUE(client.send());
    ASSERT_TRUE(eventually([&] { return answers.count() == 1; }));
    EXPECT_TRUE(answers.at(0).empty());
    // Reported once for the one bad result, not again for each level.
    EXPECT_EQ(serviceLog.capture->count("nest deeper than"), 1);
    // Arguments too deep are refused at the caller.
    call(client, "d", "echo", {nested(ScriptVariant::maxNesting + 1)}, answers.collect());
    // Refused before anything goes out, so the service never sees this call.
    EXPECT_FALSE(client.send());
    call(client, "d", "echo", {nested(ScriptVariant::maxNesting)}, answers.collect());
    ASSERT_TRUE(client.send());
    ASSERT_TRUE(eventually([&] { return answers.count() == 2; }));
    // The second answer holds a value, so it belongs to the echo at the limit; the refused call
    // has added no answer of its own.
    ASSERT_EQ(answers.at(1).size(), 1u);
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST(RpcFailure, ClientDestroyedOrReconnectedFromItsCallback)
{
    RpcService service;
    service.registerMethod("m", "echo", [](const std::vector<ScriptVariant> &in, std::vector<ScriptVariant> &out) {
        out = in;
    });
    ASSERT_TRUE(service.listenName("rpc-self"));

    // Held by pointer because the test later hands the client over to a callback that deletes it.
    auto client = std::make_unique<RpcServiceClient>();
    client->connectName("rpc-self");
    ASSERT_TRUE(eventually([&] { return client->isConnected(); }));
    Results answers;
    std::atomic<bool> reconnected{false};
    call(*client, "m", "echo", {number(1)}, [&](std::vector<ScriptVariant> &) {
        // Reconnects from inside the client's own callback, so connectName() must not wait for the
        // thread that is running it.
        client->connectName("rpc-self");
        reconnected = true;
    });
    ASSERT_TRUE(client->send());
    // Waits for the flag first; otherwise the next check could still see the old link as
    // connected.
    ASSERT_TRUE(eventually([&] { return reconnected.load(); }));
    ASSERT_TRUE(eventually([&] { return client->isConnected(); }));
    call(*client, "m", "echo", {number(2)}, answers.collect());
    ASSERT_TRUE(client->send());
    ASSERT_TRUE(eventually([&] { return answers.count() == 1; }));
    EXPECT_EQ(answers.at(0).at(0).toInt32(), 2);

    std::atomic<bool> destroyed{false};
    // From here on the callback owns the client, and the unique_ptr must not delete it a second
    // time.
    RpcServiceClient *raw = client.release();
    // The pointer is captured by value. The client has to finish the callback without touching
    // itself afterwards, because it no longer exists once the delete returns.
    call(*raw, "m", "echo", {number(3)}, [&, raw](std::vector<ScriptVariant> &) {
        delete raw;
        destroyed = true;
    });
    ASSERT_TRUE(raw->send());
    // After this point raw is dangling, so the remaining check asks the service.
    ASSERT_TRUE(eventually([&] { return destroyed.load(); }));
    // The service sees the link go.
    ASSERT_TRUE(eventually([&] { return service.connectionCount() == 0; }));
}

TEST(RpcFailure, ServiceDestroyedFromItsMethod)
{
    auto service = std::make_unique<RpcService>();
    std::atomic<bool> destroyed{false};
    service->registerMethod("m", "quit", [&](const std::vector<ScriptVariant> &, std::vector<ScriptVariant> &out) {
        // Destroys the service while one of its own methods is running. The link must outlive the
        // method, since out is still written below.
        service.reset();
        destroyed = true;
        out.push_back(number(9));
    });
    ASSERT_TRUE(service->listenName("rpc-quit"));
    RpcServiceClient client;
    client.connectName("rpc-quit");
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    Results answers;
    call(client, "m", "quit", {}, answers.collect());
    ASSERT_TRUE(client.send());
    // One answer is required whatever it holds: the test leaves open whether the 9 still gets
    // through.
    ASSERT_TRUE(eventually([&] { return destroyed.load() && answers.count() == 1; }));
    // The destroyed service takes its link along, and the client has to notice.
    ASSERT_TRUE(eventually([&] { return !client.isConnected(); }));
}

TEST(RpcFailure, RequestPendingWhenTheLinkThreadEndsIsAnswered)
{
    RpcService service;
    // Keeps the first reply back until the second request has been sent as well.
    SlowMethod gate;
    gate.registerOn(service, 0);
    service.registerMethod("m", "echo", [](const std::vector<ScriptVariant> &in, std::vector<ScriptVariant> &out) {
        out = in;
    });
    ASSERT_TRUE(service.listenName("rpc-end"));
    RpcServiceClient client;
    client.connectName("rpc-end");
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    Results answers;
    // The first callback throws and ends the client's link thread while the
    // second request waits for its reply.
    call(client, "slow", "wait", {}, [](std::vector<ScriptVariant> &) { throw std::runtime_error("callback failed"); });
    ASSERT_TRUE(client.send());
    // Makes sure that the first call is being served before the second is queued behind it.
    ASSERT_TRUE(eventually([&] { return gate.entered.load(); }));
    call(client, "m", "echo", {number(2)}, answers.collect());
    ASSERT_TRUE(client.send());
    // Lets the first reply go out; its callback then throws while the echo is still pending.
    gate.open();
    ASSERT_TRUE(eventually([&] { return answers.count() == 1; }));
    // A normal echo would bring one value back, so the empty list shows that the client itself
    // answered the request when its thread ended.
    EXPECT_TRUE(answers.at(0).empty());
    EXPECT_EQ(client.pendingCount(), 0u);
}
