#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/log/logcontext.h"
#include "core/net/channelmemory.h"
#include "core/net/listenermemory.h"
#include "core/tests/eventually.h"

using namespace Korvex;

TEST(ChannelMemory, WithoutListenerNothingMoves)
{
    ChannelMemory client(nullptr, "memtest-none");
    char buffer[4];
    bool failed = true;
    EXPECT_FALSE(client.WaitForData(TimeStamp()));
    EXPECT_EQ(client.ReadRaw(buffer, 4, failed), 0u);
    EXPECT_FALSE(failed);
    EXPECT_EQ(client.WriteRaw("ab", 2), 0);
    EXPECT_TRUE(client.IsConnected());
}

TEST(ChannelMemory, BytesArriveInOrderInAnySplit)
{
    ListenerMemory listener(nullptr, "memtest-order");
    std::unique_ptr<AbstractChannel> server(listener.nextChannel());
    ASSERT_TRUE(server);
    EXPECT_EQ(listener.nextChannel(), nullptr); // one channel per listener
    ChannelMemory client(nullptr, "memtest-order");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.WriteRaw(std::string(10, char('a' + i)).data(), 10), 10);
    char buffer[32];
    bool failed = false;
    EXPECT_TRUE(server->WaitForData(TimeStamp()));
    ASSERT_EQ(server->ReadRaw(buffer, 25, failed), 25u);
    EXPECT_EQ(std::string(buffer, 25), std::string(10, 'a') + std::string(10, 'b') + std::string(5, 'c'));
    ASSERT_EQ(server->ReadRaw(buffer, 25, failed), 5u);
    EXPECT_FALSE(client.WaitForData(TimeStamp()));
    EXPECT_EQ(server->WriteRaw("xy", 2), 2);
    ASSERT_EQ(client.ReadRaw(buffer, 8, failed), 2u);
}

TEST(ChannelMemory, ListenerGoneDropsQueuedBytes)
{
    ChannelMemory client(nullptr, "memtest-gone");
    {
        ListenerMemory listener(nullptr, "memtest-gone");
        EXPECT_EQ(client.WriteRaw("abc", 3), 3);
    }
    EXPECT_EQ(client.WriteRaw("abc", 3), 0);
    ListenerMemory again(nullptr, "memtest-gone");
    std::unique_ptr<AbstractChannel> server(again.nextChannel());
    EXPECT_FALSE(server->WaitForData(TimeStamp()));
}

TEST(ListenerMemory, SecondListenerWaitsForTheFirst)
{
    auto first = std::make_unique<ListenerMemory>(nullptr, "memtest-twice");
    ListenerMemory second(nullptr, "memtest-twice");
    EXPECT_TRUE(first->startListening());
    EXPECT_FALSE(second.startListening());
    EXPECT_EQ(second.nextChannel(), nullptr);
    std::unique_ptr<AbstractChannel> server(first->nextChannel());
    ChannelMemory client(nullptr, "memtest-twice");
    EXPECT_EQ(client.WriteRaw("a", 1), 1);
    first.reset();
    EXPECT_TRUE(second.startListening());
    std::unique_ptr<AbstractChannel> next(second.nextChannel());
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->WaitForData(TimeStamp())); // a fresh pipe
}

TEST(ChannelMemory, LogContextTakesTheSideName)
{
    LogContext serverLog(nullptr, "x");
    LogContext clientLog(nullptr, "y");
    ChannelMemory server(&serverLog, "local", true);
    ChannelMemory client(&clientLog, "local");
    EXPECT_EQ(serverLog.name(), "locals");
    EXPECT_EQ(clientLog.name(), "localc");
}

TEST(ChannelMemory, PairAcrossThreads)
{
    ListenerMemory listener(nullptr, "memtest-threads");
    std::unique_ptr<AbstractChannel> server(listener.nextChannel());
    constexpr int total = 20000;
    std::thread writer([] {
        ChannelMemory client(nullptr, "memtest-threads");
        for (int i = 0; i < total; ++i) {
            const char byte = static_cast<char>(i & 0x7f);
            while (client.WriteRaw(&byte, 1) != 1) {
            }
        }
    });
    int received = 0;
    bool inOrder = true;
    char buffer[512];
    ASSERT_TRUE(eventually([&] {
        bool failed = false;
        const uint32_t n = server->ReadRaw(buffer, sizeof buffer, failed);
        for (uint32_t i = 0; i < n; ++i, ++received)
            inOrder = inOrder && buffer[i] == static_cast<char>(received & 0x7f);
        return received == total;
    }));
    writer.join();
    EXPECT_TRUE(inOrder);
}

TEST(ChannelMemory, ListenerDestroyedWhileClientRuns)
{
    auto listener = std::make_unique<ListenerMemory>(nullptr, "memtest-race");
    std::unique_ptr<AbstractChannel> server(listener->nextChannel());
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::thread client([&] {
        ChannelMemory channel(nullptr, "memtest-race");
        char buffer[16];
        bool failed = false;
        while (!stop.load()) {
            if (channel.WriteRaw("abc", 3) == 0)
                ++refused;
            channel.WaitForData(TimeStamp());
            channel.ReadRaw(buffer, sizeof buffer, failed);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.reset();
    listener.reset();
    EXPECT_TRUE(eventually([&] { return refused.load() > 0; }));
    stop = true;
    client.join();
}
