// Link throughput: frames/s and bytes/s through two frame handlers over an
// in-process pair and over loopback TCP, beside a plain socket copy of the
// same bytes as the floor of what TCP can do here.
#include <benchmark/benchmark.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <chrono>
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

class CountingHandler : public SocketFrameHandlerTemplate<BlobFrame>
{
public:
    using SocketFrameHandlerTemplate::SocketFrameHandlerTemplate;
    ~CountingHandler() override { stop(); }
    std::atomic<uint64_t> frames{0};

protected:
    bool handleTyped(BlobFrame *, BlobFrame *) override
    {
        frames.fetch_add(1);
        return false;
    }
};

template <class Predicate>
void waitUntil(Predicate done)
{
    while (!done())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Sends `frames` frames of `size` bytes from one handler to the other.
void runPair(benchmark::State &state, bool tcp)
{
    const size_t size = static_cast<size_t>(state.range(0));
    // TCP runs far fewer frames per iteration: every window waits for the
    // channel's 10 ms inter-byte time-out on both sides.
    const uint64_t frames = tcp ? 200 : 2000;
    SocketFrameHandlerSettings settings;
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
        receiver.setChannel(memoryListener->nextChannel());
        sender.connectMemory("bench-link");
        sender.start();
    }
    receiver.setEndOnDisconnect();
    receiver.start();
    waitUntil([&] { return sender.isActive() && receiver.isActive(); });
    uint64_t target = 0;
    for (auto _ : state) {
        target += frames;
        for (uint64_t i = 0; i < frames; ++i)
            sender.queueFrame(new BlobFrame(std::string(size, 'x')), false, true);
        waitUntil([&] { return receiver.frames.load() >= target; });
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frames * (size + 4)));
}

void BM_LinkMemory(benchmark::State &state) { runPair(state, false); }
void BM_LinkTcp(benchmark::State &state) { runPair(state, true); }

// The same bytes through a bare pair of loopback sockets.
void BM_RawSocketCopy(benchmark::State &state)
{
    const size_t size = static_cast<size_t>(state.range(0)) + 4;
    constexpr uint64_t frames = 2000;
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QTcpSocket out;
    out.connectToHost(QHostAddress::LocalHost, server.serverPort());
    out.waitForConnected(1000);
    server.waitForNewConnection(1000);
    std::unique_ptr<QTcpSocket> in(server.nextPendingConnection());
    const std::string chunk(size, 'x');
    std::vector<char> sink(1 << 16);
    for (auto _ : state) {
        uint64_t received = 0;
        const uint64_t total = frames * size;
        for (uint64_t i = 0; i < frames; ++i) {
            out.write(chunk.data(), static_cast<qint64>(chunk.size()));
            out.flush();
            while (in->bytesAvailable() > 0 || (received < total && in->waitForReadyRead(0)))
                received += static_cast<uint64_t>(in->read(sink.data(), static_cast<qint64>(sink.size())));
        }
        while (received < total) {
            out.waitForBytesWritten(10);
            if (in->waitForReadyRead(10))
                received += static_cast<uint64_t>(in->read(sink.data(), static_cast<qint64>(sink.size())));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frames * size));
}

} // namespace

BENCHMARK(BM_LinkMemory)->Arg(16)->Arg(400)->Arg(4000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkTcp)->Arg(16)->Arg(400)->Arg(4000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSocketCopy)->Arg(16)->Arg(400)->Arg(4000)->UseRealTime()->Unit(benchmark::kMillisecond);
