/*
 * Drives FrameBuffer and the reading side of AbstractChannel without a real device. A
 * ScriptedChannel is loaded with chunks and failures, hands them out in order, and records its
 * waits and reads, so a test can check how a result came about. FixedFrame decides when a frame is
 * complete, and the frame assembly calls fill it from the script.
 */
#include <gtest/gtest.h>

#include "core/net/framebuffer.h"
#include "core/tests/scriptedchannel.h"

using namespace Korvex;

namespace {

// A frame is complete once it holds `size` bytes.
class FixedFrame : public FrameBuffer
{
public:
    // The base gets a pointer into m_memory, so the vector must be built first and must not be
    // resized afterwards.
    explicit FixedFrame(int64_t size, uint32_t memory = 16)
        : m_size(size), m_memory(memory)
    {
        setMemory(m_memory.data(), memory);
    }
    int32_t frameState() override { return dataSize() >= m_size ? fsOk : fsIncomplete; }

private:
    int64_t m_size;
    std::vector<uint8_t> m_memory;
};

class SpeedChannel : public ScriptedChannel
{
public:
    explicit SpeedChannel(int32_t speed) { setSpeed(speed); }
};

} // namespace

TEST(FrameBuffer, CommitSkipConsume)
{
    std::vector<uint8_t> memory(8);
    FrameBuffer frame;
    frame.setMemory(memory.data(), 8);
    EXPECT_EQ(frame.freeSpace(), 8);
    std::memcpy(frame.writePosition(), "abcdef", 6);
    EXPECT_EQ(frame.commit(6), 6);
    // commit adds to what is already held and returns the total, cut to the capacity: 6 + 100
    // gives 8.
    EXPECT_EQ(frame.commit(100), 8); // never beyond the end
    frame.skip(1);
    EXPECT_EQ(frame.at(0), 'b');
    // Of the 7 bytes left after the skip, 'b' and 'c' go. The other 5 move to the start of the
    // memory.
    frame.consume(2);
    EXPECT_EQ(frame.data(), memory.data());
    EXPECT_EQ(frame.dataSize(), 5);
    EXPECT_EQ(frame.at(0), 'd');
    frame.consume(0);
    EXPECT_EQ(frame.dataSize(), 5);
    frame.consume(5);
    EXPECT_EQ(frame.dataSize(), 0);
    EXPECT_EQ(frame.writePosition(), memory.data());
}

TEST(AbstractChannel, ReadWithoutTimeoutReturnsAtOnce)
{
    ScriptedChannel channel;
    char buffer[8];
    EXPECT_EQ(channel.Read(buffer, 8), 0u);
    ASSERT_EQ(channel.waits.size(), 1u);
    EXPECT_EQ(channel.waits[0], 0);
}

TEST(AbstractChannel, ReadGathersWithInterByteTimeout)
{
    ScriptedChannel channel;
    channel.SetInterByteTimeout(TimeStamp::fromMicroseconds(10000));
    channel.add("ab");
    channel.add("cd");
    channel.add("ef");
    char buffer[8] = {};
    // The inter-byte time-out makes Read go on after its first piece: 2 + 2 + 1 bytes, with the
    // last chunk cut at the maximum of 5.
    EXPECT_EQ(channel.Read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "abcde");

    // A first read that fills the maximum does not wait for more.
    ScriptedChannel full;
    full.SetInterByteTimeout(TimeStamp::fromMicroseconds(10000));
    full.add("abcd");
    full.add("x");
    EXPECT_EQ(full.Read(buffer, 4), 4u);
    EXPECT_EQ(full.waits.size(), 1u);
}

TEST(AbstractChannel, ReadAndWriteSuppressedByFlags)
{
    ScriptedChannel channel;
    channel.add("ab");
    char buffer[4];
    channel.SetFlag(AbstractChannel::FlagNoRead, true);
    EXPECT_EQ(channel.Read(buffer, 4), 0u);
    // Zero raw reads shows that the flag is checked before the transport is touched.
    EXPECT_EQ(channel.reads, 0);
    channel.SetFlag(AbstractChannel::FlagNoWrite, true);
    EXPECT_EQ(channel.Write("x", 1), 0);
    EXPECT_TRUE(channel.written.empty());
}

TEST(AbstractChannel, ClearInputBufferDrainsAndStopsOnFailure)
{
    ScriptedChannel channel;
    channel.add(std::string(3000, 'x'));
    channel.addFailure();
    channel.add("kept");
    // The drain takes the 3000 bytes and then the failure, which ends it before the last chunk.
    channel.ClearInputBuffer();
    ASSERT_EQ(channel.chunks.size(), 1u);
    EXPECT_EQ(channel.chunks.front().bytes, "kept");
}

TEST(AbstractChannel, IgnoreUntilPauseWaitsThePauseTime)
{
    SpeedChannel channel(9600);
    channel.add("noise");
    EXPECT_TRUE(channel.IgnoreUntilPause(35, 1));
    ASSERT_EQ(channel.waits.size(), 2u);
    // 35 bit times at 9600 bits per second are 35 * 1000000 / 9600 = 3645.8 microseconds, cut to
    // 3645. The first wait finds the noise, the second finds silence and ends the call.
    EXPECT_EQ(channel.waits[0], 3645);
    // Beyond the range of a 32-bit product.
    SpeedChannel slow(1);
    // 5000 * 1000000 is above 4294967295, so the product needs 64 bits before it is divided by the
    // speed.
    EXPECT_TRUE(slow.IgnoreUntilPause(5000, 1));
    EXPECT_EQ(slow.waits[0], 5000000000LL);
}

TEST(AbstractChannel, AliveAndState)
{
    ScriptedChannel channel;
    EXPECT_TRUE(channel.IsAlive(TimeStamp()));
    EXPECT_TRUE(channel.IsAlive(TimeStamp(int32_t(10))));
    EXPECT_TRUE(channel.IsConnected());
    channel.SetDisabled(true);
    EXPECT_FALSE(channel.IsConnected());
    EXPECT_EQ(channel.state(), AbstractChannel::StateClosed); // disabling closes
}

TEST(FrameAssembly, AddDataToFrameStates)
{
    // Rows give the script, the frame size wanted and the memory available. In the last row 4
    // bytes fill the memory while 8 are needed, so reading on cannot help.
    struct Case
    {
        const char *name;
        std::vector<ScriptedChannel::Chunk> script;
        int64_t frameSize;
        uint32_t memory;
        int32_t expected;
    } cases[] = {
        {"nothing there", {}, 4, 16, fsIncomplete},
        {"complete", {{"abcd", false}}, 4, 16, fsOk},
        {"still short", {{"ab", false}}, 4, 16, fsIncomplete},
        {"transport failed", {{"", true}}, 4, 16, fsError},
        {"filled up incomplete", {{"abcd", false}}, 8, 4, fsBufferOverflow},
    };
    for (const Case &c : cases) {
        ScriptedChannel channel;
        channel.chunks.assign(c.script.begin(), c.script.end());
        FixedFrame frame(c.frameSize, c.memory);
        EXPECT_EQ(channel.AddDataToFrame(frame), c.expected) << c.name;
    }
    // A complete frame reads nothing more.
    ScriptedChannel channel;
    channel.add("abcdef");
    FixedFrame frame(0);
    EXPECT_EQ(channel.AddDataToFrame(frame), fsOk);
    EXPECT_EQ(channel.reads, 0);
    // A full buffer is an overflow before any read.
    FixedFrame full(8, 4);
    // The first call fills all 4 bytes of memory; the second finds no free space.
    channel.AddDataToFrame(full);
    EXPECT_EQ(channel.AddDataToFrame(full), fsBufferOverflow);
}

TEST(FrameAssembly, ReadFrameGathersPieces)
{
    ScriptedChannel channel;
    channel.SetReadTimeout(TimeStamp::fromMilliseconds(50));
    channel.SetInterByteTimeout(TimeStamp::fromMilliseconds(10));
    channel.add("a");
    channel.add("b");
    channel.add("c");
    channel.add("d");
    FixedFrame frame(4);
    EXPECT_EQ(channel.ReadFrame(frame), fsOk);
    EXPECT_EQ(frame.dataSize(), 4);

    ScriptedChannel idle; // no read time-out: one look, no wait
    FixedFrame other(4);
    EXPECT_EQ(idle.ReadFrame(other), fsIncomplete);
    EXPECT_TRUE(idle.waits.empty());

    ScriptedChannel failing;
    failing.SetReadTimeout(TimeStamp::fromMilliseconds(50));
    failing.SetInterByteTimeout(TimeStamp::fromMilliseconds(10));
    failing.add("a");
    failing.add("b");
    // Half a frame followed by a failure is an error, not an incomplete frame: the 2 bytes held do
    // not hide the broken transport.
    failing.addFailure();
    FixedFrame third(4);
    EXPECT_EQ(failing.ReadFrame(third), fsError);
}

TEST(FrameAssembly, WaitForFrameData)
{
    ScriptedChannel channel;
    channel.add("ab");
    channel.add("cd");
    FixedFrame frame(4);
    EXPECT_EQ(channel.WaitForFrameData(frame, TimeStamp::fromMilliseconds(100)), fsOk);
    FixedFrame more(8);
    EXPECT_EQ(channel.WaitForFrameData(more, TimeStamp::fromMilliseconds(100)), fsIncomplete);
}
