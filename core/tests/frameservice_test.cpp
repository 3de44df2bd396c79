/*
 * Runs a frame service together with client links in one process, over local TCP and over a named
 * in-process channel. Frames a client queues end in one Sink shared by the service's links, while
 * greeting and broadcast frames travel the other way and are read back from the client. The links
 * work on other threads, so the tests poll with eventually before they check a result. Settings a
 * test changes are set before the service is built.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/link/socketframehandlertemplate2.h"
#include "core/rpc/socketframeservicetemplate2.h"
#include "core/tests/linktesthandlers.h"
#include "core/tests/logcapture.h"

using namespace Korvex;

namespace {

// Owner of the links: counts what arrives, answers nothing.
struct Sink
{
    bool handleTyped(Value32Frame *frame, Value32Frame *)
    {
        // Links call this while the test thread polls count(), so both go through the lock.
        std::lock_guard<std::mutex> guard(lock);
        values.push_back(frame->value);
        return false;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return values.size();
    }
    std::mutex lock;
    std::vector<uint32_t> values;
};

using Service = SocketFrameServiceTemplate2<Sink, Value32Frame>;

struct ServiceFixture : ::testing::Test
{
    ServiceFixture()
    {
        useFullProtocol(settings);
        settings.lineTestAfter = TimeStamp(0.05);
    }

    std::unique_ptr<ValueHandler> connect(uint16_t port)
    {
        std::unique_ptr<ValueHandler> client(new ValueHandler(&settings));
        client->connectTcp("127.0.0.1", port, 1000, false, false);
        client->start();
        return client;
    }

    // Tests hand out pointers to these members; their services and clients are locals of the test
    // body, so they are destroyed before the members.
    SocketFrameHandlerSettings settings;
    Sink sink;
    CapturedLog log{"service", 7};
};

} // namespace

TEST_F(ServiceFixture, GreetingFramesComeFirst)
{
    settings.greetingFrames = [](std::vector<SocketFrame *> &frames) {
        frames.push_back(new Value32Frame(100));
        frames.push_back(new Value32Frame(101));
        return true;
    };
    Service service(&sink, &settings, uint16_t(0));
    service.setLogContext(&log.context, false);
    service.start();
    auto client = connect(service.tcpPort());
    client->queueFrame(new Value32Frame(1), false, true);
    // The Sink never replies, so the two greetings are the only frames the client can have here.
    ASSERT_TRUE(eventually([&] { return client->count() == 2; }));
    EXPECT_EQ(client->received()[0].value, 100u);
    EXPECT_EQ(client->received()[1].value, 101u);
    ASSERT_TRUE(eventually([&] { return sink.count() == 1; }));
}

TEST_F(ServiceFixture, LinksAreNumberedBroadcastAndDropped)
{
    Service service(&sink, &settings, uint16_t(0));
    service.setLogContext(&log.context, false);
    auto *lonely = new Value32Frame(5);
    EXPECT_EQ(service.broadcast(nullptr, lonely, false), 0); // and the frame is released
    service.start();
    auto a = connect(service.tcpPort());
    auto b = connect(service.tcpPort());
    // Both links must be active before the broadcast below, or its result could be less than 2.
    ASSERT_TRUE(eventually([&] { return service.activeCount() == 2; }));
    EXPECT_TRUE(service.hasActive());
    EXPECT_GE(log.capture->count("addWorker 0"), 1);
    EXPECT_GE(log.capture->count("addWorker 1"), 1);
    EXPECT_GE(log.capture->count("MH_1 1: "), 1); // the second link's own context
    EXPECT_EQ(service.broadcast(nullptr, new Value32Frame(7), false), 2);
    ASSERT_TRUE(eventually([&] { return a->count() == 1 && b->count() == 1; }));
    EXPECT_EQ(a->received()[0].value, 7u);

    // Destroying the client stops its link; the service then drops its own end, leaving one of
    // two.
    a.reset();
    ASSERT_TRUE(eventually([&] { return service.linkCount() == 1; }));
    EXPECT_EQ(service.activeCount(), 1);
    EXPECT_GE(log.capture->count("MessageService::quant() erasing unactive worker "), 1);
    // One link is left, yet the third gets number 2, after 0 and 1.
    auto c = connect(service.tcpPort());
    ASSERT_TRUE(eventually([&] { return service.activeCount() == 2; }));
    EXPECT_GE(log.capture->count("addWorker 2"), 1); // numbers are never reused
}

TEST_F(ServiceFixture, InProcessServiceTakesOneLink)
{
    Service service(&sink, &settings, std::string("service-local"));
    service.start();
    ValueHandler client(&settings);
    client.connectMemory("service-local");
    client.start();
    for (uint32_t i = 0; i < 10; ++i)
        client.queueFrame(new Value32Frame(i), false, true);
    ASSERT_TRUE(eventually([&] { return sink.count() == 10; }));
    EXPECT_EQ(service.activeCount(), 1);
    EXPECT_TRUE(service.anyIdleLink());
}
