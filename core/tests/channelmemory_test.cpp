/*
 * Checks channels that carry bytes inside one process. Client and listener find each other by
 * name: a client that is built or opened while a listener of that name is active gets a
 * connection, and nextChannel() hands out its server end once. Names are shared across the
 * process, so each test uses its own. The raw calls tell "no data" from "line broken" through the
 * failed flag.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/log/logcontext.h"
#include "core/net/channelmemory.h"
#include "core/net/listenermemory.h"
#include "core/net/wakesignal.h"
#include "core/tests/eventually.h"

using namespace Korvex;

TEST(ChannelMemory, WithoutListenerNothingMoves)
{
    ChannelMemory client(nullptr, "memtest-none");
    char buffer[4];
    // Starts as true to show that ReadRaw sets the flag itself: 0 bytes without a failure means
    // there is nothing to read yet.
    bool failed = true;
    EXPECT_FALSE(client.WaitForData(TimeStamp()));
    EXPECT_EQ(client.ReadRaw(buffer, 4, failed), 0u);
    EXPECT_FALSE(failed);
    EXPECT_EQ(client.WriteRaw("ab", 2), 0);
    // Nobody listens: the client is not connected and opening fails.
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.Open());
}

TEST(ChannelMemory, BytesArriveInOrderInAnySplit)
{
    ListenerMemory listener(nullptr, "memtest-order");
    EXPECT_EQ(listener.nextChannel(), nullptr); // no client yet
    ChannelMemory client(nullptr, "memtest-order");
    EXPECT_TRUE(client.IsConnected());
    std::unique_ptr<AbstractChannel> server(listener.nextChannel());
    ASSERT_TRUE(server);
    EXPECT_EQ(listener.nextChannel(), nullptr); // one channel per client
    // The pipe keeps bytes, not message borders: of the 30 written, the read of 25 takes ten a,
    // ten b and five c, and the next read gets the last 5.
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
    auto listener = std::make_unique<ListenerMemory>(nullptr, "memtest-gone");
    ChannelMemory client(nullptr, "memtest-gone");
    EXPECT_EQ(client.WriteRaw("abc", 3), 3);
    // The connection was never accepted, so it ends with its listener and the 3 queued bytes go
    // too. A new listener of the same name does not take it over; the client has to open again.
    listener.reset();
    EXPECT_EQ(client.WriteRaw("abc", 3), 0);
    ListenerMemory again(nullptr, "memtest-gone");
    EXPECT_EQ(again.nextChannel(), nullptr); // the old connection is gone
    ASSERT_TRUE(client.Open());
    std::unique_ptr<AbstractChannel> server(again.nextChannel());
    ASSERT_TRUE(server);
    EXPECT_FALSE(server->WaitForData(TimeStamp()));
}

// Either end closing is a broken line for the other, as over TCP, and the
// listener goes on handing out channels for new clients.
TEST(ChannelMemory, ClosedEndIsAReadFailureAndTheNameServesOn)
{
    ListenerMemory listener(nullptr, "memtest-close");
    ChannelMemory client(nullptr, "memtest-close");
    std::unique_ptr<AbstractChannel> server(listener.nextChannel());
    ASSERT_TRUE(server);
    EXPECT_EQ(client.WriteRaw("xy", 2), 2);
    server.reset();
    char buffer[4];
    bool failed = false;
    // A broken line counts as something to read. Without that, a waiting reader would sit out its
    // time and not reach the ReadRaw that reports the failure.
    EXPECT_TRUE(client.WaitForData(TimeStamp()));
    EXPECT_EQ(client.ReadRaw(buffer, 4, failed), 0u);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.WriteRaw("xy", 2), 0);
    ASSERT_TRUE(client.Open());
    server.reset(listener.nextChannel());
    ASSERT_TRUE(server);
    EXPECT_EQ(client.WriteRaw("z", 1), 1);
    ASSERT_EQ(server->ReadRaw(buffer, 4, failed), 1u);
    EXPECT_EQ(buffer[0], 'z');
    // Bytes written before the close are still read first.
    EXPECT_EQ(server->WriteRaw("ok", 2), 2);
    // Closing does not discard what is queued: the first read gives the 2 bytes with no failure,
    // and the read after them reports it.
    server->Close();
    EXPECT_EQ(client.ReadRaw(buffer, 4, failed), 2u);
    EXPECT_FALSE(failed);
    EXPECT_EQ(client.ReadRaw(buffer, 4, failed), 0u);
    EXPECT_TRUE(failed);
}

// A wait ends when bytes arrive or when the wake signal is raised.
TEST(ChannelMemory, WaitEndsOnDataOrWake)
{
    ListenerMemory listener(nullptr, "memtest-wake");
    ChannelMemory client(nullptr, "memtest-wake");
    std::unique_ptr<AbstractChannel> server(listener.nextChannel());
    WakeSignal wake;
    EXPECT_FALSE(server->WaitForDataOrWake(TimeStamp(), wake));
    std::thread writer([&] { client.WriteRaw("a", 1); });
    EXPECT_TRUE(server->WaitForDataOrWake(TimeStamp(int32_t(60)), wake));
    writer.join();
    char buffer[2];
    bool failed = false;
    // The byte must be taken out first, or the next wait would end at once with true.
    EXPECT_EQ(server->ReadRaw(buffer, 2, failed), 1u);
    std::thread waker([&] { wake.raise(); });
    EXPECT_FALSE(server->WaitForDataOrWake(TimeStamp(int32_t(60)), wake));
    waker.join();
}

TEST(ListenerMemory, SecondListenerWaitsForTheFirst)
{
    auto first = std::make_unique<ListenerMemory>(nullptr, "memtest-twice");
    ListenerMemory second(nullptr, "memtest-twice");
    EXPECT_TRUE(first->startListening());
    // A name has one active listener at a time; the second can start once the first is destroyed,
    // and until then clients go to the first.
    EXPECT_FALSE(second.startListening());
    ChannelMemory client(nullptr, "memtest-twice");
    EXPECT_EQ(second.nextChannel(), nullptr);
    std::unique_ptr<AbstractChannel> server(first->nextChannel());
    EXPECT_EQ(client.WriteRaw("a", 1), 1);
    // An accepted connection outlives its listener, as over TCP.
    first.reset();
    EXPECT_EQ(client.WriteRaw("b", 1), 1);
    // The client's line breaks here, so it must open again to reach the second listener; the
    // unread a and b are not carried over.
    server.reset();
    EXPECT_TRUE(second.startListening());
    ASSERT_TRUE(client.Open());
    std::unique_ptr<AbstractChannel> next(second.nextChannel());
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->WaitForData(TimeStamp())); // a fresh pipe
}

TEST(ChannelMemory, LogContextTakesTheSideName)
{
    LogContext serverLog(nullptr, "x");
    LogContext clientLog(nullptr, "y");
    // The last argument marks the server side. The channel renames the log context it is given:
    // its own name plus s or c.
    ChannelMemory server(&serverLog, "local", true);
    ChannelMemory client(&clientLog, "local");
    EXPECT_EQ(serverLog.name(), "locals");
    EXPECT_EQ(clientLog.name(), "localc");
}

TEST(ChannelMemory, PairAcrossThreads)
{
    ListenerMemory listener(nullptr, "memtest-threads");
    ChannelMemory client(nullptr, "memtest-threads");
    std::unique_ptr<AbstractChannel> server(listener.nextChannel());
    constexpr int total = 20000;
    std::thread writer([&client] {
        for (int i = 0; i < total; ++i) {
            // Values run from 0 to 127 and repeat, so the reader can work out the byte expected at
            // any position: number 130 must be 2.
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
    ChannelMemory channel(nullptr, "memtest-race");
    std::unique_ptr<AbstractChannel> server(listener->nextChannel());
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::thread client([&] {
        char buffer[16];
        bool failed = false;
        // The client never reopens, so once the line is broken its writes keep returning 0, which
        // is what the main thread waits for.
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
    // The thread uses channel, stop and refused by reference, so it must end before they are
    // destroyed.
    client.join();
}
