/*
 * Runs TCP channels and their listener over the loopback interface, with real sockets. A test
 * starts a listener on a port the system picks, opens a client to it, and polls the listener for
 * the accepted end; from then on both ends are used as ordinary channels. Connections, data and
 * closes take time to arrive, so the helpers retry up to a 30 second deadline instead of expecting
 * an immediate result. Switching between addresses, refused peers and failed listening are covered
 * as well.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/net/channelethclient.h"
#include "core/net/listeneth.h"
#include "core/tests/logcapture.h"
#include "testsupport/closedport.h"

using namespace Korvex;

namespace {

// Port 0 asks the system for a free port, so tests can run side by side; serverPort() gives the
// real number once listening has started.
std::unique_ptr<ListenerEth> makeListener(const std::string &address, LogContext *log = nullptr,
                                          uint16_t port = 0)
{
    auto listener = std::make_unique<ListenerEth>(log, address, port, 10, 100, 1000);
    return listener;
}

// Polls the listener until it hands out a channel, then opens it.
std::unique_ptr<ChannelEthClient> acceptOne(ListenerEth &listener, bool open = true)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (AbstractChannel *channel = listener.nextChannel()) {
            // The caller owns the channel that nextChannel() returns. The cast is unchecked and
            // relies on a ListenerEth handing out ChannelEthClient objects.
            std::unique_ptr<ChannelEthClient> accepted(static_cast<ChannelEthClient *>(channel));
            // An accepted channel takes its connection in Open(); until then the listener holds
            // back the next one.
            if (open)
                accepted->Open();
            return accepted;
        }
    }
    return nullptr;
}

// TCP may deliver the bytes in several pieces, so one Read is not enough. At the deadline the
// string is shorter than asked, which makes the caller's comparison fail.
std::string readSome(AbstractChannel &channel, uint32_t maximum)
{
    std::string out(maximum, '\0');
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    uint32_t n = 0;
    while (n < maximum && std::chrono::steady_clock::now() < deadline)
        n += channel.Read(&out[n], maximum - n);
    out.resize(n);
    return out;
}

class TcpChannel : public ::testing::TestWithParam<const char *>
{
};

} // namespace

TEST_P(TcpChannel, ConnectsAndCarriesBytesBothWays)
{
    auto listener = makeListener(GetParam());
    // A host without IPv6 cannot listen on ::1; that is a skip, not a failure.
    if (!listener->startListening())
        GTEST_SKIP() << "no " << GetParam() << " on this host";
    ChannelEthClient client(nullptr, GetParam(), listener->serverPort(), 1000, 100, 1000);
    ASSERT_TRUE(client.Open());
    EXPECT_TRUE(client.Open()); // already connected: nothing happens
    auto server = acceptOne(*listener);
    ASSERT_TRUE(server);
    EXPECT_TRUE(server->IsConnected());
    EXPECT_EQ(server->Description(), "*:1");
    EXPECT_EQ(server->PeerText(), GetParam());
    EXPECT_EQ(client.Write("hello", 5), 5);
    EXPECT_EQ(readSome(*server, 5), "hello");
    EXPECT_EQ(server->Write("back", 4), 4);
    EXPECT_EQ(readSome(client, 4), "back");
}

INSTANTIATE_TEST_SUITE_P(Loopback, TcpChannel, ::testing::Values("127.0.0.1", "::1"));

TEST(TcpChannelTimeouts, ReadWaitsItsTimeoutThenGivesNothing)
{
    auto listener = makeListener("127.0.0.1");
    ASSERT_TRUE(listener->startListening());
    ChannelEthClient client(nullptr, "127.0.0.1", listener->serverPort(), 1000, 60, 1000);
    ASSERT_TRUE(client.Open());
    auto server = acceptOne(*listener);
    char buffer[8];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Read(buffer, 8), 0u);
    // The client's read time-out is 60 ms; the limit of 50 leaves room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // Bytes already there are taken without waiting.
    server->Write("ab", 2);
    EXPECT_EQ(readSome(client, 2), "ab");
}

TEST(TcpChannelTimeouts, PeerClosingIsAReadFailure)
{
    auto listener = makeListener("127.0.0.1");
    ASSERT_TRUE(listener->startListening());
    ChannelEthClient client(nullptr, "127.0.0.1", listener->serverPort(), 1000, 10, 1000);
    ASSERT_TRUE(client.Open());
    auto server = acceptOne(*listener);
    server->Close();
    // The close reaches the client some time later, so reads are repeated until one fails and
    // closes the channel. No byte ever arrived, so the receive time stays zero.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char buffer[4];
    while (client.IsConnected() && std::chrono::steady_clock::now() < deadline)
        client.Read(buffer, 4);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.LastReceived().isNonZero());
}

TEST(TcpChannelSwitch, MovesToTheNextAddressAfterARefusal)
{
    auto listener = makeListener("127.0.0.1");
    ASSERT_TRUE(listener->startListening());
    const ClosedPort closed;
    ChannelEthClient client(nullptr, "127.0.0.1", closed.port(), 500, 0, 1000);
    client.AddAddress("127.0.0.1", listener->serverPort());
    // A failed Open stays on its address; moving on is the job of SwitchChannel, here from index 0
    // to 1.
    EXPECT_FALSE(client.Open());
    EXPECT_EQ(client.state(), AbstractChannel::StateClosed);
    client.SwitchChannel();
    EXPECT_EQ(client.AddressIndex(), 1);
    ASSERT_TRUE(client.Open());
    EXPECT_EQ(client.Description(), "127.0.0.1:" + std::to_string(listener->serverPort()));
    client.SwitchChannel(); // wraps to the first and closes
    EXPECT_EQ(client.AddressIndex(), 0);
    EXPECT_FALSE(client.IsConnected());

    ChannelEthClient single(nullptr, "127.0.0.1", listener->serverPort());
    ASSERT_TRUE(single.Open());
    // With one address the index wraps to itself, but the connection is still closed.
    single.SwitchChannel();
    EXPECT_EQ(single.AddressIndex(), 0);
    EXPECT_FALSE(single.IsConnected());
}

TEST(TcpChannelSwitch, AClearedAndRefilledListStartsOverAtTheFirstAddress)
{
    auto listener = makeListener("127.0.0.1");
    ASSERT_TRUE(listener->startListening());
    const ClosedPort first;
    const ClosedPort second;
    ChannelEthClient client(nullptr, "127.0.0.1", first.port(), 500, 0, 1000);
    client.AddAddress("127.0.0.1", second.port());
    client.SwitchChannel();
    ASSERT_EQ(client.AddressIndex(), 1);
    // Clearing keeps the index at 1, while the refilled list has index 0 alone. Open fails until
    // SwitchChannel wraps the index into range.
    client.ClearAddresses();
    client.AddAddress("127.0.0.1", listener->serverPort());
    EXPECT_FALSE(client.Open()); // the index still points past the one address
    client.SwitchChannel();
    EXPECT_EQ(client.AddressIndex(), 0);
    EXPECT_TRUE(client.Open());

    client.ClearAddresses();
    client.SwitchChannel(); // no address at all: nothing to move to
    EXPECT_EQ(client.AddressIndex(), 0);
    EXPECT_FALSE(client.Open());
}

TEST(ListenerEthTest, PortInUseFailsOnceWithNoRetry)
{
    CapturedLog log("listener-in-use");
    auto first = makeListener("127.0.0.1");
    ASSERT_TRUE(first->startListening());
    auto second = makeListener("127.0.0.1", &log.context, first->serverPort());
    EXPECT_FALSE(second->startListening());
    // With retries off, the three polls neither listen again nor log, so the one failure from
    // startListening is the whole count.
    second->setNoRetry(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(second->nextChannel(), nullptr);
    EXPECT_EQ(log.capture->count("Failed to listen on "), 1);
}

TEST(ListenerEthTest, AnAddressThatIsNoAddressListensNowhere)
{
    CapturedLog log("listener-bad-address");
    // Host names are not resolved, so even localhost fails; 300 is above the 255 an IPv4 part can
    // hold.
    for (const char *text : {"localhost", "127.0.0.300", "not an address"}) {
        auto listener = makeListener(text, &log.context);
        EXPECT_FALSE(listener->startListening()) << text;
        EXPECT_FALSE(listener->isListening()) << text;
        EXPECT_EQ(listener->nextChannel(), nullptr) << text;
    }
    EXPECT_EQ(log.capture->count("Failed to listen on localhost:0"), 1);
    EXPECT_EQ(log.capture->count("Listener started on "), 0);
}

TEST(ListenerEthTest, TwoClientsAreHandedOutOneAtATime)
{
    auto listener = makeListener("127.0.0.1");
    ASSERT_TRUE(listener->startListening());
    ChannelEthClient a(nullptr, "127.0.0.1", listener->serverPort());
    ChannelEthClient b(nullptr, "127.0.0.1", listener->serverPort());
    // Both connects succeed before anything is accepted, since the system completes them and
    // queues them for the listener.
    ASSERT_TRUE(a.Open());
    ASSERT_TRUE(b.Open());
    auto first = acceptOne(*listener, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(listener->nextChannel(), nullptr); // the first has not taken its connection
    ASSERT_TRUE(first->Open());
    auto second = acceptOne(*listener);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->IsConnected());
}

TEST(ListenerEthTest, AllowedPeersAcceptAndRefuse)
{
    CapturedLog log("listener-peers");
    auto listener = makeListener("*", &log.context);
    ASSERT_TRUE(listener->startListening());
    // The dual-stack listener sees an IPv4 peer as a mapped address.
    listener->setAllowedPeers({"127.0.0.1"});
    ChannelEthClient a(nullptr, "127.0.0.1", listener->serverPort());
    ASSERT_TRUE(a.Open());
    auto accepted = acceptOne(*listener);
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->IsConnected());

    listener->setAllowedPeers({"10.9.8.7"});
    ChannelEthClient b(nullptr, "127.0.0.1", listener->serverPort());
    // The client's Open succeeds because the TCP connection is complete before the peer is
    // checked. The listener still hands out a channel for a refused peer, but it ends up closed.
    ASSERT_TRUE(b.Open());
    auto refused = acceptOne(*listener);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->IsConnected());
    EXPECT_EQ(refused->state(), AbstractChannel::StateClosed);
    EXPECT_FALSE(refused->Open()); // an accepted channel that closed stays closed
    EXPECT_EQ(log.capture->count("Rejected connection from: 127.0.0.1"), 1);
}
