// What taking messages off a link's input costs: every received byte is
// decoded once and moved at most once, however the bytes are cut into reads
// and however many messages one read holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/link/multipartassembler.h"
#include "core/link/multipartframe.h"
#include "core/link/socketframehandlertemplate.h"
#include "core/tests/linktesthandlers.h"
#include "core/tests/scriptedchannel.h"

using namespace Korvex;

namespace {

// A four-byte length, then the bytes, decoded one byte at a time as a value
// reader does: every byte it looks at is counted, also in a frame that turns
// out to be incomplete.
class WalkedFrame : public SocketFrame
{
public:
    static int64_t walked;

    int readFromByteStream(ByteStream &stream) override
    {
        if (!stream.buffer()->require(4))
            return ReadIncomplete;
        const uint32_t n = stream.readU32();
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t byte = 0;
            stream.get8(byte);
            if (stream.failed())
                return ReadIncomplete;
            ++walked;
        }
        return ReadComplete;
    }
    int writeToByteStream(ByteStream &stream) override
    {
        stream.put32(static_cast<uint32_t>(bytes.size()));
        stream.putBytes(bytes.data(), bytes.size());
        return 0;
    }
    int64_t announcedSize(ByteStream &stream) override
    {
        if (stream.buffer()->readable() < 4)
            return -1;
        return 4 + int64_t(stream.readU32());
    }

    std::string bytes;
};

int64_t WalkedFrame::walked = 0;

class WalkedHandler : public SocketFrameHandlerTemplate<WalkedFrame>
{
public:
    using SocketFrameHandlerTemplate::SocketFrameHandlerTemplate;
    ~WalkedHandler() override { stop(); }
    using SocketFrameHandler::step;
    int frames = 0;

protected:
    bool handleTyped(WalkedFrame *, WalkedFrame *) override
    {
        ++frames;
        return false;
    }
};

// The typed messages of one frame: whole, or in parts as a sending link
// splits it.
std::string messagesOf(WalkedFrame &frame, bool split)
{
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream out(&buffer, 7);
    if (!split) {
        out.put8(SocketFrameHandler::msgPlain);
        frame.writeToByteStream(out);
    } else {
        for (MultipartFrame *part : MultipartAssembler::split(frame, 3000, 1)) {
            out.put8(SocketFrameHandler::msgMultipart);
            part->writeToByteStream(out);
            release(part);
        }
    }
    return std::string(buffer.data(), static_cast<size_t>(buffer.size()));
}

struct Link
{
    Link()
    {
        useFullProtocol(settings);
        settings.hello = settings.lineTest = false;
        handler.reset(new WalkedHandler(&settings));
        channel = new ScriptedChannel;
        handler->setChannel(channel);
        WalkedFrame::walked = 0;
    }

    SocketFrameHandlerSettings settings;
    std::unique_ptr<WalkedHandler> handler;
    ScriptedChannel *channel;
};

} // namespace

// A large frame, whole or split into parts, that arrives a kilobyte per read
// is decoded once, not once per read.
TEST(LinkInputCost, LargeFrameInSmallReadsIsDecodedOnce)
{
    for (bool split : {false, true}) {
        Link link;
        WalkedFrame frame;
        frame.bytes.assign(256 * 1024, 'w');
        const std::string stream = messagesOf(frame, split);
        for (size_t at = 0; at < stream.size(); at += 1024) {
            link.channel->add(stream.substr(at, 1024));
            ASSERT_TRUE(link.handler->step());
        }
        EXPECT_EQ(link.handler->frames, 1) << split;
        EXPECT_EQ(WalkedFrame::walked, int64_t(frame.bytes.size())) << split;
    }
}

// Many small messages in one burst are taken off by moving a start, not by
// moving what follows each of them: only a message cut by the end of a read
// is moved.
TEST(LinkInputCost, BurstOfSmallMessagesMovesOnlyCutMessages)
{
    Link link;
    WalkedFrame frame;
    frame.bytes.assign(12, 's');
    const std::string one = messagesOf(frame, false);
    const int count = 40000;
    std::string burst;
    for (int i = 0; i < count; ++i)
        burst += one;
    link.channel->add(burst);
    for (int i = 0; i < 100 && !link.channel->chunks.empty(); ++i)
        ASSERT_TRUE(link.handler->step());
    EXPECT_EQ(link.handler->frames, count);
    EXPECT_EQ(WalkedFrame::walked, int64_t(count) * 12);
    EXPECT_LE(link.handler->inputBytesMoved(), int64_t(link.channel->reads) * int64_t(one.size()));
}
