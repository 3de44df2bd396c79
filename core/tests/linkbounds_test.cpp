// What a hostile peer can make a link hold: memory follows the bytes that
// arrived, never the lengths and counts the peer announces.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/link/socketframehandlertemplate.h"
#include "core/rpc/rpcframe.h"
#include "core/tests/linktesthandlers.h"
#include "core/tests/logcapture.h"
#include "core/tests/scriptedchannel.h"

// Every allocation of this program is counted, so a test can ask for the
// most memory that was held at once while it ran.
namespace {

std::atomic<int64_t> g_held{0};
std::atomic<int64_t> g_peak{0};

void *counted(size_t size)
{
    void *p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const int64_t held = g_held.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                         static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = g_peak.load();
    while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
    }
    return p;
}

void uncounted(void *p)
{
    if (!p)
        return;
    g_held.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}

// The most memory held at once while `work` ran, above what was held before.
template <class Work>
int64_t peakGrowth(Work work)
{
    const int64_t before = g_held.load();
    g_peak.store(before);
    work();
    return g_peak.load() - before;
}

} // namespace

void *operator new(size_t size) { return counted(size); }
void *operator new[](size_t size) { return counted(size); }
void operator delete(void *p) noexcept { uncounted(p); }
void operator delete[](void *p) noexcept { uncounted(p); }
void operator delete(void *p, size_t) noexcept { uncounted(p); }
void operator delete[](void *p, size_t) noexcept { uncounted(p); }

using namespace Korvex;

namespace {

constexpr int64_t kMegabyte = 1 << 20;

// A remote-call frame of about `size` bytes whose calls or values announce
// as many entries as bytes remain, and whose first value is broken.
std::string hostileRpcFrame(size_t size, bool manyCalls)
{
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream out(&buffer, 7);
    out.put32(0).put8(0).put64(1);
    out.writeString("ctx");
    const uint32_t count = static_cast<uint32_t>(size / (manyCalls ? 10 : 1));
    out.put32(manyCalls ? count : 1);
    out.put8(0);
    out.writeString("m");
    out.put32(manyCalls ? 0 : count);
    // A text that claims more bytes than the frame has.
    out.put8(SVT_STRING).put32(0x7fffffff);
    std::string padding(size, '\0');
    out.putBytes(padding.data(), padding.size());
    out.patch32(static_cast<uint32_t>(buffer.size() - 4), 0);
    return std::string(buffer.data(), static_cast<size_t>(buffer.size()));
}

class RpcRecorder : public SocketFrameHandlerTemplate<RpcFrame>
{
public:
    using SocketFrameHandlerTemplate::SocketFrameHandlerTemplate;
    ~RpcRecorder() override { stop(); }
    using SocketFrameHandler::step;
    int frames = 0;

protected:
    bool handleTyped(RpcFrame *, RpcFrame *) override
    {
        ++frames;
        return false;
    }
};

std::string typedMessage(const std::string &frame)
{
    return std::string(1, '\0') + frame;
}

std::string smallRpcFrame()
{
    RpcFrame frame;
    frame.context = "ok";
    frame.calls.resize(1);
    frame.calls[0].method = "m";
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream out(&buffer, 7);
    frame.writeToByteStream(out);
    return std::string(buffer.data(), static_cast<size_t>(buffer.size()));
}

} // namespace

TEST(LinkBounds, RemoteCallFrameAllocatesByTheBytesRead)
{
    for (bool manyCalls : {false, true}) {
        const std::string bytes = hostileRpcFrame(4 * kMegabyte, manyCalls);
        ByteBuffer buffer(bytes.data(), bytes.data() + bytes.size());
        ByteStream in(&buffer, 7);
        RpcFrame frame;
        int result = 0;
        const int64_t growth = peakGrowth([&] { result = frame.readFromByteStream(in); });
        EXPECT_EQ(result, SocketFrame::ReadBroken) << manyCalls;
        EXPECT_LT(growth, kMegabyte) << (manyCalls ? "calls" : "values");
    }
}

TEST(LinkBounds, OversizedFrameIsRefusedFromItsHeader)
{
    CapturedLog log("bounds-header", 3);
    SocketFrameHandlerSettings settings;
    useFullProtocol(settings);
    settings.hello = settings.lineTest = false;
    RpcRecorder handler(&settings);
    handler.setLogContext(&log.context, false);
    auto *channel = new ScriptedChannel;
    handler.setChannel(channel);
    // Only the header of a frame of 2,000 million bytes has come.
    channel->add(bytesOf({0, 0x77, 0x35, 0x94, 0x00}) + std::string(100, 'z'));
    ASSERT_TRUE(handler.step());
    EXPECT_EQ(log.capture->count("pending message announces more than"), 1);
    channel->add(typedMessage(smallRpcFrame()));
    ASSERT_TRUE(handler.step());
    EXPECT_EQ(handler.frames, 1);
}

TEST(LinkBounds, EndlessFrameHoldsNoMoreThanTheLargestFrame)
{
    CapturedLog log("bounds-endless", 3);
    SocketFrameHandlerSettings settings;
    useFullProtocol(settings);
    settings.hello = settings.lineTest = false;
    settings.maxFrameSize = kMegabyte;
    BlobHandler handler(&settings);
    handler.setLogContext(&log.context, false);
    auto *channel = new ScriptedChannel;
    handler.setChannel(channel);
    // A frame whose length says nothing the link can check in advance,
    // followed by 32 MB that never end it.
    channel->add(bytesOf({0, 0xff, 0xff, 0xff, 0xff}));
    for (int i = 0; i < 512; ++i)
        channel->add(std::string(64 * 1024, 'x'));
    const int64_t growth = peakGrowth([&] {
        for (int i = 0; i < 10000 && !channel->chunks.empty(); ++i)
            ASSERT_TRUE(handler.step());
    });
    EXPECT_TRUE(channel->chunks.empty());
    EXPECT_GE(log.capture->count("pending message exceeds"), 1);
    EXPECT_LT(growth, 8 * kMegabyte);
}
