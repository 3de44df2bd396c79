// Link throughput: bytes/s through two frame handlers over loopback TCP and
// an in-process pair, beside the ceiling of the same bytes: a blocking
// send/recv thread pair on a loopback socket, sending as fast as the socket
// takes. The link runs with the settings remote calls use (type bytes,
// acknowledgements and window, frames above 500 bytes split into parts of
// 3000) and with the settings' defaults (plain frames, 256 bytes a read).
// The benchmarks are registered side by side and repeated; run them with
// --benchmark_enable_random_interleaving=true so that project and anchor
// take turns under the same load.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <thread>

#include "core/link/socketframehandlersettings.h"
#include "core/link/socketframehandlertemplate.h"
#include "core/net/listeneth.h"
#include "core/net/listenermemory.h"
#include "core/rpc/rpcsettings.h"
#include "core/tests/linktesthandlers.h"

using namespace Korvex;

namespace {

// Counts the frames it receives; a producer sleeps in waitFor instead of
// spinning, so that it leaves the processor to the link threads, as the
// anchor's producer does while it blocks in send().
class CountingHandler : public SocketFrameHandlerTemplate<BlobFrame>
{
public:
    using SocketFrameHandlerTemplate::SocketFrameHandlerTemplate;
    ~CountingHandler() override { stop(); }
    std::atomic<uint64_t> frames{0};

    void waitFor(uint64_t count)
    {
        if (frames.load() >= count)
            return;
        m_wakeAt.store(count);
        std::unique_lock<std::mutex> lock(m_lock);
        m_arrived.wait(lock, [&] { return frames.load() >= count; });
        m_wakeAt.store(UINT64_MAX);
    }

protected:
    bool handleTyped(BlobFrame *, BlobFrame *) override
    {
        if (frames.fetch_add(1) + 1 >= m_wakeAt.load()) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_arrived.notify_all();
        }
        return false;
    }

private:
    std::atomic<uint64_t> m_wakeAt{UINT64_MAX};
    std::mutex m_lock;
    std::condition_variable m_arrived;
};

// What a producer queues: the bytes of BlobFrame's form, written from one
// payload that every frame shares, as the anchor sends one buffer again and
// again; the bench then times the link, not the making of messages.
class SharedBlobFrame : public SocketFrame
{
public:
    explicit SharedBlobFrame(std::shared_ptr<const std::string> bytes) : m_bytes(std::move(bytes)) {}

    int readFromByteStream(ByteStream &) override { return ReadBroken; }
    int writeToByteStream(ByteStream &stream) override
    {
        stream.put32(static_cast<uint32_t>(m_bytes->size()));
        stream.putBytes(m_bytes->data(), m_bytes->size());
        return 0;
    }
    // Its size, as BlobFrame gives it: links that split frames split it.
    uint32_t payloadSize() override { return static_cast<uint32_t>(m_bytes->size()); }

private:
    std::shared_ptr<const std::string> m_bytes;
};

template <class Predicate>
void waitUntil(Predicate done)
{
    while (!done())
        std::this_thread::yield();
}

// Frames per iteration: about 4 MB of payload.
uint64_t framesFor(size_t size)
{
    return std::max<uint64_t>(64, (4u << 20) / size);
}

// Sends frames of `size` bytes from one handler to the other; the sender
// queues ahead at most 512 frames, as a producer would.
void runPair(benchmark::State &state, bool tcp, bool remoteCallSettings)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const uint64_t frames = framesFor(size);
    SocketFrameHandlerSettings settings;
    if (remoteCallSettings)
        useRemoteCallSettings(settings);
    std::unique_ptr<ListenerEth> tcpListener;
    std::unique_ptr<ListenerMemory> memoryListener;
    CountingHandler sender(&settings);
    CountingHandler receiver(&settings);
    if (tcp) {
        tcpListener.reset(new ListenerEth(nullptr, "127.0.0.1", 0, 5, 0, 1000));
        tcpListener->startListening();
        sender.connectTcp("127.0.0.1", tcpListener->serverPort(), 1000, false, false);
        sender.start();
        AbstractChannel *channel = nullptr;
        waitUntil([&] { return (channel = tcpListener->nextChannel()) != nullptr; });
        receiver.setChannel(channel);
    } else {
        memoryListener.reset(new ListenerMemory(nullptr, "bench-link"));
        sender.connectMemory("bench-link");
        sender.start();
        AbstractChannel *channel = nullptr;
        waitUntil([&] { return (channel = memoryListener->nextChannel()) != nullptr; });
        receiver.setChannel(channel);
    }
    receiver.setEndOnDisconnect();
    receiver.start();
    waitUntil([&] { return sender.isActive() && receiver.isActive(); });
    const auto payload = std::make_shared<const std::string>(size, 'x');
    uint64_t target = 0;
    for (auto _ : state) {
        const uint64_t base = target;
        target += frames;
        for (uint64_t i = 0; i < frames; ++i) {
            if (base + i >= 512)
                receiver.waitFor(base + i - 511);
            sender.queueFrame(new SharedBlobFrame(payload), false, true);
        }
        receiver.waitFor(target);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frames * size));
}

void BM_LinkTcp(benchmark::State &state) { runPair(state, true, true); }
void BM_LinkTcpPlain(benchmark::State &state) { runPair(state, true, false); }
void BM_LinkMemory(benchmark::State &state) { runPair(state, false, true); }

// The anchor: one thread send()s length-prefixed messages on a loopback
// socket, another recv()s them whole, both blocking.
void BM_SendRecvThreadPair(benchmark::State &state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const uint64_t frames = framesFor(size);
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(server, 1);
    socklen_t length = sizeof address;
    ::getsockname(server, reinterpret_cast<sockaddr *>(&address), &length);
    const int out = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(out, reinterpret_cast<sockaddr *>(&address), sizeof address);
    const int in = ::accept(server, nullptr, nullptr);
    const int one = 1;
    ::setsockopt(out, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::string message(size + 4, 'x');
    const uint32_t prefix = htonl(static_cast<uint32_t>(size));
    std::memcpy(&message[0], &prefix, 4);
    std::atomic<uint64_t> received{0};
    std::atomic<bool> done{false};
    std::thread reader([&] {
        std::vector<char> buffer(size + 4);
        while (!done.load()) {
            size_t got = 0;
            while (got < buffer.size()) {
                const ssize_t n = ::recv(in, buffer.data() + got, buffer.size() - got, 0);
                if (n <= 0)
                    return;
                got += static_cast<size_t>(n);
            }
            received.fetch_add(1);
        }
    });
    uint64_t target = 0;
    for (auto _ : state) {
        target += frames;
        for (uint64_t i = 0; i < frames; ++i) {
            size_t sent = 0;
            while (sent < message.size()) {
                const ssize_t n = ::send(out, message.data() + sent, message.size() - sent, 0);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
        }
        waitUntil([&] { return received.load() >= target; });
    }
    done = true;
    ::shutdown(out, SHUT_RDWR);
    reader.join();
    ::close(in);
    ::close(out);
    ::close(server);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frames * size));
}

} // namespace

#define KORVEX_LINK_SIZES Arg(64)->Arg(4096)->Arg(65536)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)
BENCHMARK(BM_SendRecvThreadPair)->KORVEX_LINK_SIZES;
BENCHMARK(BM_LinkTcp)->KORVEX_LINK_SIZES;
BENCHMARK(BM_LinkTcpPlain)->KORVEX_LINK_SIZES;
BENCHMARK(BM_LinkMemory)->KORVEX_LINK_SIZES;
