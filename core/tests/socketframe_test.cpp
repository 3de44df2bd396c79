/*
 * Checks how frames turn into bytes and back, first in memory and then over a channel. The
 * in-memory cases go through encodeFrame and decodeFrame; the channel cases load a ScriptedChannel
 * with chunks of bytes and let the frame read or write through it. Two small subclasses of
 * Value32Frame make a frame's destruction and a chosen payload size visible to the tests. The
 * tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/link/lineframe.h"
#include "core/link/multipartframe.h"
#include "core/link/value32frame.h"
#include "core/link/value32pairframe.h"
#include "core/tests/framecodec.h"
#include "core/tests/scriptedchannel.h"

using namespace Korvex;

namespace {

// Counts destructions in an int owned by the test, because the frame itself is gone when the test
// looks. That int must outlive the frame.
class CountedFrame : public Value32Frame
{
public:
    explicit CountedFrame(int *deaths) : m_deaths(deaths) {}
    ~CountedFrame() override { ++*m_deaths; }

private:
    int *m_deaths;
};

// Reports a chosen payload size, so the limit can be tried without building that much data.
class SizedFrame : public Value32Frame
{
public:
    explicit SizedFrame(uint32_t size) : m_size(size) {}
    uint32_t payloadSize() override { return m_size; }

private:
    uint32_t m_size;
};

} // namespace

TEST(MultipartFrame, WritesHeaderAndDataBigEndian)
{
    MultipartFrame frame;
    frame.messageId = 5;
    frame.data = {'a', 'b'};
    EXPECT_TRUE(frame.isPart());
    // Part index 0 and part count 1 come from the fresh frame. They are followed by the 8-byte
    // message id, the 4-byte data length and the data: 20 header bytes, then "ab".
    EXPECT_EQ(encodeFrame(frame), bytesOf({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 2, 0x61, 0x62}));
}

TEST(MultipartFrame, ReadResults)
{
    // Part 1 of 3, message 9, two data bytes: 22 bytes in all. Cut to 19 it ends inside the length
    // field, cut to 21 it lacks one data byte; both must ask for more input.
    const std::string whole = bytesOf({0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 2, 0x61, 0x62});
    // The broken case has part index 3 with part count 3: indexes start at 0, so the index must
    // stay below the count.
    struct Case
    {
        std::string bytes;
        int expected;
    } cases[] = {
        {whole.substr(0, 19), SocketFrame::ReadIncomplete},
        {whole.substr(0, 21), SocketFrame::ReadIncomplete},
        {bytesOf({0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0}), SocketFrame::ReadBroken},
        // A length far beyond the bytes there allocates nothing and waits.
        {bytesOf({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0xff, 0xff, 0xff, 0xff}), SocketFrame::ReadIncomplete},
        {whole, SocketFrame::ReadComplete},
    };
    for (const Case &c : cases) {
        MultipartFrame frame;
        EXPECT_EQ(decodeFrame(frame, c.bytes), c.expected) << c.bytes.size();
    }
    MultipartFrame frame;
    // ReadComplete has the value 0. The assertion stops the test here on failure, so the fields
    // below are compared only after a full read.
    ASSERT_EQ(decodeFrame(frame, whole), 0);
    EXPECT_EQ(frame.partIndex, 1u);
    EXPECT_EQ(frame.partCount, 3u);
    EXPECT_EQ(frame.messageId, 9u);
    EXPECT_EQ(std::string(frame.data.begin(), frame.data.end()), "ab");
}

TEST(MultipartFrame, CopyKeepsFieldsAndStartsACount)
{
    MultipartFrame frame;
    frame.partIndex = 2;
    frame.partCount = 4;
    frame.setLabel(9);
    // Raises the original's count to 2, so the copy's count of 1 shows that the count is not
    // copied along with the fields.
    addRef(&frame);
    MultipartFrame copy(frame);
    EXPECT_EQ(copy.partIndex, 2u);
    EXPECT_EQ(copy.getLabel(), 9u);
    EXPECT_TRUE(copy.isPart());
    EXPECT_EQ(copy.referenceCount(), 1);
    EXPECT_EQ(copy.time(), frame.time());
}

TEST(SocketFrame, SizeLimitIsStrict)
{
    // The limit itself is still allowed: 500 does not exceed it, 501 does.
    SizedFrame at(500), above(501);
    EXPECT_FALSE(at.sizeExceedsLimit());
    EXPECT_TRUE(above.sizeExceedsLimit());
    // Without data the size is 0, so the 20 header bytes are not part of it.
    MultipartFrame part;
    EXPECT_EQ(part.payloadSize(), 0u);
}

TEST(SocketFrame, ReferenceCounting)
{
    int deaths = 0;
    auto *frame = new CountedFrame(&deaths);
    // The creator holds the first reference. addRef makes it two, the first release brings it back
    // to one, and the second destroys the frame, after which the pointer must not be used.
    EXPECT_EQ(frame->referenceCount(), 1);
    addRef(frame);
    release(frame);
    EXPECT_EQ(deaths, 0);
    release(frame);
    EXPECT_EQ(deaths, 1);
    release(nullptr);
}

TEST(LineFrame, ReadsUpToLineFeedFromTheReadPosition)
{
    LineFrame line;
    EXPECT_EQ(decodeFrame(line, "ab"), SocketFrame::ReadIncomplete);
    std::ptrdiff_t offset = 0;
    // The offset of 3 takes in the line feed and leaves "c" unread. The text keeps its line feed
    // too.
    ASSERT_EQ(decodeFrame(line, "ab\nc", &offset), SocketFrame::ReadComplete);
    EXPECT_EQ(line.text(), "ab\n");
    EXPECT_EQ(offset, 3);

    // Two lines in one buffer: the second read starts where the first ended.
    std::vector<char> bytes{'x', '\n', 'y', 'z', '\n'};
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    ASSERT_EQ(line.readFromByteStream(stream), 0);
    EXPECT_EQ(line.text(), "x\n");
    // Reusing the same frame replaces its text: the result is "yz\n", not both lines joined.
    ASSERT_EQ(line.readFromByteStream(stream), 0);
    EXPECT_EQ(line.text(), "yz\n");
}

TEST(LineFrame, WriteStopsAtNulAndAddsLineFeed)
{
    // The length of 5 is given explicitly; without it the string would end before the NUL and the
    // case would test nothing.
    LineFrame line(std::string("ab\0cd", 5));
    EXPECT_EQ(encodeFrame(line), "ab\n");
    LineFrame read;
    ASSERT_EQ(decodeFrame(read, "ab\n"), 0);
    // Reading keeps the line feed in the text and writing adds another, so a line that is read and
    // written again grows by one.
    EXPECT_EQ(encodeFrame(read), "ab\n\n");
}

TEST(LineFrame, TrimRight)
{
    EXPECT_EQ(trimRight("ab \n"), "ab");
    EXPECT_EQ(trimRight("   "), "");
    EXPECT_EQ(trimRight(" a"), " a");
}

TEST(Value32Frames, RoundTripAndShortInput)
{
    Value32PairFrame pair(0x01020304, 7);
    const std::string bytes = encodeFrame(pair);
    EXPECT_EQ(bytes, bytesOf({1, 2, 3, 4, 0, 0, 0, 7}));
    Value32PairFrame back;
    EXPECT_EQ(decodeFrame(back, bytes.substr(0, 7)), SocketFrame::ReadIncomplete);
    ASSERT_EQ(decodeFrame(back, bytes), SocketFrame::ReadComplete);
    EXPECT_EQ(back.first, 0x01020304u);
    EXPECT_EQ(back.second, 7u);
    Value32Frame one;
    EXPECT_EQ(decodeFrame(one, bytes.substr(0, 3)), SocketFrame::ReadIncomplete);
    // Eight bytes are there and the frame needs four: the surplus does not stop it from
    // completing.
    ASSERT_EQ(decodeFrame(one, bytes), SocketFrame::ReadComplete);
    EXPECT_EQ(one.value, 0x01020304u);
}

TEST(SocketFrameChannel, WriteToChannelSendsTheEncoding)
{
    ScriptedChannel channel;
    Value32Frame frame(0x0a0b0c0d);
    EXPECT_TRUE(frame.writeToChannel(nullptr, channel));
    EXPECT_EQ(channel.written, bytesOf({10, 11, 12, 13}));
    channel.refuseWrites = true;
    EXPECT_FALSE(frame.writeToChannel(nullptr, channel));
}

TEST(SocketFrameChannel, ReadFromChannelAccumulatesAttempts)
{
    ScriptedChannel channel;
    // Each chunk holds half of the value, so decoding succeeds only if the bytes of the first
    // attempt are kept for the next.
    channel.add(bytesOf({1, 2}));
    channel.add(bytesOf({3, 4}));
    Value32Frame frame;
    EXPECT_EQ(frame.readFromChannel(nullptr, channel, 16, 3), SocketFrame::ChannelDecoded);
    EXPECT_EQ(frame.value, 0x01020304u);
}

TEST(SocketFrameChannel, ReadFromChannelCodes)
{
    {
        // Retries 0: exactly one attempt.
        ScriptedChannel channel;
        Value32Frame frame;
        EXPECT_EQ(frame.readFromChannel(nullptr, channel, 16, 0), SocketFrame::ChannelNothing);
        EXPECT_EQ(channel.waits.size(), 1u);
    }
    {
        ScriptedChannel channel;
        // Part index 2 of 2 is out of range, so this is reported as broken rather than as missing
        // input.
        channel.add(bytesOf({0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
        MultipartFrame frame;
        EXPECT_EQ(frame.readFromChannel(nullptr, channel, 64, 0), SocketFrame::ChannelBroken);
    }
    {
        ScriptedChannel channel;
        // One byte of the four needed, then nothing more: the result is the same code as for no
        // input at all.
        channel.add(bytesOf({1}));
        Value32Frame frame;
        EXPECT_EQ(frame.readFromChannel(nullptr, channel, 16, 1), SocketFrame::ChannelNothing);
    }
}
