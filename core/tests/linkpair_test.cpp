/*
 * Connects two link ends over TCP or an in-process channel and checks what reaches them. SetUp
 * creates the listener first, starts the client, then accepts the server end, which echoes the
 * frames it gets. Each blob carries its own number and a filler derived from it, so order and
 * content can be checked from the bytes alone. The reconnect test closes the channel under a
 * sending client and follows it to a second accepted end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "core/net/abstractchannel.h"
#include "core/net/listeneth.h"
#include "core/net/listenermemory.h"
#include "core/tests/linktesthandlers.h"
#include "core/tests/logcapture.h"

using namespace Korvex;

namespace {

// The number goes into the first four bytes, highest first, and a size below 4 is raised to hold
// it. For n = 5 and size 7000 the bytes are 0, 0, 0, 5 and then 6996 times 'f'.
std::string numbered(uint32_t n, size_t size)
{
    std::string s(std::max<size_t>(size, 4), char('a' + n % 26));
    s[0] = char(n >> 24);
    s[1] = char(n >> 16);
    s[2] = char(n >> 8);
    s[3] = char(n);
    return s;
}

// Needs at least four bytes. The uint8_t casts matter where char is signed: a byte of 200 would
// otherwise widen to 0xffffffc8 and set the higher bits.
uint32_t numberOf(const std::string &s)
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8
        | uint32_t(uint8_t(s[3]));
}

// Two link ends: `client` connects (mode 0), `server` was accepted (mode 1).
class LinkPair : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        useFullProtocol(settings);
        settings.lineTestAfter = TimeStamp(0.05);
        client.reset(new BlobHandler(&settings));
        client->setLogContext(&clientLog.context, false);
        client->setStateCallback([this](bool connected, SocketFrameHandler *, int32_t) {
            (connected ? ups : downs).fetch_add(1);
        });
        if (tcp()) {
            tcpListener.reset(new ListenerEth(nullptr, "127.0.0.1", 0, 5, 0, 1000));
            ASSERT_TRUE(tcpListener->startListening());
            client->connectTcp("127.0.0.1", tcpListener->serverPort(), 1000, false, false);
        } else {
            name = std::string("pair-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
            // A parameterized test's name holds a slash, as in
            // StoppingTheServerEndsItsLink/memory, which becomes a dash here.
            for (char &c : name)
                c = c == '/' ? '-' : c;
            memoryListener.reset(new ListenerMemory(nullptr, name));
            client->connectMemory(name);
        }
        client->start();
        server = accept();
        ASSERT_TRUE(server);
    }

    bool tcp() const { return GetParam(); }

    std::unique_ptr<BlobHandler> accept()
    {
        AbstractListener *listener = tcp() ? static_cast<AbstractListener *>(tcpListener.get())
                                           : memoryListener.get();
        // The client's connection may not have come yet, so the listener is polled; a timeout
        // gives a null handler, which the callers assert on.
        AbstractChannel *channel = nullptr;
        if (!eventually([&] { return (channel = listener->nextChannel()) != nullptr; }))
            return nullptr;
        std::unique_ptr<BlobHandler> handler(new BlobHandler(&settings));
        handler->setLogContext(&serverLog.context, false);
        handler->setChannel(channel);
        handler->setEndOnDisconnect();
        // Set before start(), because the handler's thread reads echo without a lock.
        handler->echo = true;
        handler->start();
        return handler;
    }

    // Members are destroyed in reverse order, so both handlers stop before the listeners, logs and
    // settings they were given go away.
    SocketFrameHandlerSettings settings;
    CapturedLog clientLog{"pair-client", 5};
    CapturedLog serverLog{"pair-server", 5};
    std::string name;
    std::unique_ptr<ListenerEth> tcpListener;
    std::unique_ptr<ListenerMemory> memoryListener;
    std::unique_ptr<BlobHandler> client;
    std::unique_ptr<BlobHandler> server;
    std::atomic<int> ups{0};
    std::atomic<int> downs{0};
};

} // namespace

TEST_P(LinkPair, EchoesSmallAndSplitFramesInOrder)
{
    // A frame of 10 bytes follows one of 20000, so a short frame overtaking a long one would show
    // up as a wrong number.
    const size_t sizes[] = {4, 100, 7000, 20000, 10};
    constexpr uint32_t total = 30;
    for (uint32_t i = 0; i < total; ++i)
        ASSERT_TRUE(client->queueFrame(new BlobFrame(numbered(i, sizes[i % 5])), false, true));
    ASSERT_TRUE(eventually([&] { return client->count() == total; }));
    const auto echoed = client->received();
    for (uint32_t i = 0; i < total; ++i) {
        EXPECT_EQ(numberOf(echoed[i].bytes), i);
        EXPECT_EQ(echoed[i].bytes, numbered(i, sizes[i % 5]));
    }
    EXPECT_TRUE(eventually([&] { return server->window() == 819200 && client->window() == 819200; }));
    EXPECT_TRUE(client->isActive());
    EXPECT_TRUE(server->isActive());
    EXPECT_EQ(clientLog.capture->count("broken"), 0);
    EXPECT_EQ(serverLog.capture->count("broken"), 0);
}

TEST_P(LinkPair, StoppingTheServerEndsItsLink)
{
    ASSERT_TRUE(eventually([&] { return server->isActive() && ups.load() == 1; }));
    server->stop();
    EXPECT_FALSE(server->isActive());
    // Not polled: the thread must have ended by the time stop() returns.
    EXPECT_TRUE(server->threadFinished());
}

INSTANTIATE_TEST_SUITE_P(Channels, LinkPair, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "tcp" : "memory";
                         });

class LinkReconnect : public LinkPair
{
};

TEST_P(LinkReconnect, NothingTwiceNothingGluedAfterAKilledChannel)
{
    std::atomic<bool> sending{true};
    std::atomic<uint32_t> sent{0};
    std::thread sender([&] {
        while (sending.load()) {
            const uint32_t n = sent.load();
            client->queueFrame(new BlobFrame(numbered(n, n % 7 == 0 ? 5000 : 50)), false, true);
            sent.store(n + 1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    ASSERT_TRUE(eventually([&] { return server->count() >= 20; }));
    client->closeChannel();
    std::unique_ptr<BlobHandler> second = accept();
    ASSERT_TRUE(second);
    ASSERT_TRUE(eventually([&] { return second->count() >= 20; }));
    sending = false;
    sender.join();
    EXPECT_TRUE(eventually([&] { return server->threadFinished(); }));

    // The first end's frames go in before the second's, so strictly rising numbers rule out
    // repeats and reordering. Gaps are allowed: 21, 22, 25 passes, while 22, 22 fails.
    std::vector<uint32_t> numbers;
    for (const auto *end : {server.get(), second.get()})
        for (const BlobFrame &f : end->received()) {
            EXPECT_EQ(f.bytes, numbered(numberOf(f.bytes), numberOf(f.bytes) % 7 == 0 ? 5000 : 50));
            numbers.push_back(numberOf(f.bytes));
        }
    for (size_t i = 1; i < numbers.size(); ++i)
        EXPECT_LT(numbers[i - 1], numbers[i]) << "at " << i;
    EXPECT_GE(downs.load(), 1);
    EXPECT_GE(ups.load(), 2);
    EXPECT_EQ(serverLog.capture->count("broken"), 0);
    EXPECT_EQ(serverLog.capture->count("invalid type"), 0);
    // The new connection started with its own hello.
    EXPECT_TRUE(eventually([&] { return second->window() == 819200; }));
}

INSTANTIATE_TEST_SUITE_P(Tcp, LinkReconnect, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool> &) { return "tcp"; });
