/*
 * Checks ByteBuffer over a caller's vector, over its own vector and over plain memory. A buffer
 * keeps separate read and write positions in one run of data, so the tests move one and watch the
 * other, the size and the two failure flags. writePointer() makes room and returns the place to
 * fill; advanceWrite() then moves the write position.
 */
#include "core/io/bytebuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(ByteBuffer, EmptyVectorGetsOneByteButNoData)
{
    std::vector<char> v;
    ByteBuffer b(&v);
    EXPECT_EQ(b.size(), 0);
    // The one byte is storage only and does not count as data: writing 4 bytes below gives a size
    // of 4, not 5.
    EXPECT_EQ(v.size(), 1u);
    ASSERT_NE(b.writePointer(4), nullptr);
    b.advanceWrite(4);
    EXPECT_EQ(b.size(), 4);
    EXPECT_EQ(v.size(), 4u);
    EXPECT_EQ(b.writeOffset(), 4);
}

TEST(ByteBuffer, NonEmptyVectorIsTheData)
{
    std::vector<char> v{'a', 'b', 'c'};
    ByteBuffer b(&v);
    EXPECT_EQ(b.size(), 3);
    EXPECT_EQ(b.readable(), 3);
    // Writing starts at offset 0, not at the end, so the three existing bytes count as room.
    EXPECT_EQ(b.writable(), 3);
    // A write inside the data overwrites it without growing.
    char *p = b.writePointer(2);
    ASSERT_NE(p, nullptr);
    p[0] = 'x';
    b.advanceWrite(2);
    EXPECT_EQ(b.size(), 3);
    EXPECT_EQ(v[0], 'x');
    // Growth past the end makes the data end exactly n bytes after the
    // write position, and keeps the read position's offset.
    b.skip(1);
    // The write position is 2, and 2 + 5 = 7 bytes.
    ASSERT_NE(b.writePointer(5), nullptr);
    EXPECT_EQ(b.size(), 7);
    EXPECT_EQ(b.readOffset(), 1);
}

TEST(ByteBuffer, ExternalTextStopsAtNulAndCannotGrow)
{
    const char *text = "hello";
    ByteBuffer b(text);
    EXPECT_EQ(b.size(), 5);
    EXPECT_EQ(b.vector(), nullptr);
    EXPECT_EQ(b.writePointer(1), nullptr); // read-only memory
    EXPECT_FALSE(b.resize(6));
    EXPECT_TRUE(b.resize(3));
    EXPECT_EQ(b.size(), 3);

    char writable[4] = {1, 2, 3, 4};
    ByteBuffer w(writable, writable + 4);
    ASSERT_NE(w.writePointer(4), nullptr); // fits: overwrites in place
    EXPECT_FALSE(w.writeFailed());
    EXPECT_EQ(w.writePointer(5), nullptr); // cannot grow
    EXPECT_TRUE(w.writeFailed());
    EXPECT_FALSE(w.readFailed());
    w.resetWrite();
    EXPECT_FALSE(w.writeFailed());
}

TEST(ByteBuffer, FailureFlagIsStickyUntilReadReset)
{
    std::vector<char> v{1, 2, 3};
    ByteBuffer b(&v);
    EXPECT_EQ(b.readPointer(4), nullptr);
    EXPECT_TRUE(b.readFailed());
    EXPECT_EQ(b.readOffset(), 0);
    EXPECT_NE(b.readPointer(1), nullptr); // still works where bytes remain
    EXPECT_TRUE(b.readFailed());
    // Bytes remain, but require() also answers false while the flag is set.
    EXPECT_FALSE(b.require(1));
    b.resetRead();
    EXPECT_FALSE(b.readFailed());
    EXPECT_TRUE(b.require(3));
    // Asking for more than is left sets the flag, though nothing is read.
    EXPECT_FALSE(b.require(4));
    EXPECT_TRUE(b.readFailed());
}

TEST(ByteBuffer, SkipPastEndStopsAtEndAndFails)
{
    std::vector<char> v{1, 2, 3};
    ByteBuffer b(&v);
    b.skip(2);
    EXPECT_FALSE(b.readFailed());
    // From 2, a skip of 5 would reach 7 and is cut to the end at 3.
    b.skip(5);
    EXPECT_EQ(b.readOffset(), 3);
    EXPECT_TRUE(b.readFailed());
    b.setReadOffset(-4);
    EXPECT_EQ(b.readOffset(), 0);
    b.setWriteOffset(100);
    EXPECT_EQ(b.writeOffset(), 3);
}

TEST(ByteBuffer, ResizeSendsPositionsAtOrBeyondEndToStart)
{
    std::vector<char> v(8, 'x');
    ByteBuffer b(&v);
    b.setReadOffset(5);
    b.setWriteOffset(7);
    // Read position 5 equals the new size and already goes back to 0.
    EXPECT_TRUE(b.resize(5));
    EXPECT_EQ(b.readOffset(), 0);
    EXPECT_EQ(b.writeOffset(), 0); // beyond the new end
    EXPECT_FALSE(b.resize(-1));
    EXPECT_EQ(b.size(), 5);

    // Read to the end, then grown: the read position stays.
    b.setReadOffset(5);
    EXPECT_TRUE(b.resize(9));
    EXPECT_EQ(b.readOffset(), 5);
}

TEST(ByteBuffer, ResizeFromEndAfterFailedReadClearsFlag)
{
    std::vector<char> v(4, 'x');
    ByteBuffer b(&v);
    b.skip(4);
    EXPECT_EQ(b.readPointer(1), nullptr);
    EXPECT_TRUE(b.readFailed());
    // Read position 4 lies beyond the new size of 2, so it returns to the start and the old
    // failure is forgotten.
    EXPECT_TRUE(b.resize(2));
    EXPECT_FALSE(b.readFailed());
}

TEST(ByteBuffer, ConsumeDropsLeadingBytes)
{
    std::vector<char> v{'a', 'b', 'c', 'd', 'e'};
    ByteBuffer b(&v);
    b.setReadOffset(3);
    b.setWriteOffset(1);
    EXPECT_FALSE(b.consume(0));
    EXPECT_TRUE(b.consume(2));
    EXPECT_EQ(b.size(), 3);
    EXPECT_EQ(b.data()[0], 'c');
    // The read position becomes 3 - 2 = 1; the write position would become 1 - 2 = -1 and is held
    // at 0.
    EXPECT_EQ(b.readOffset(), 1); // still on 'd'
    EXPECT_EQ(b.writeOffset(), 0); // not before the start
    EXPECT_TRUE(b.consume(3));
    EXPECT_EQ(b.size(), 0);
    EXPECT_EQ(b.readOffset(), 0);
    EXPECT_EQ(b.writeOffset(), 0);

    // The bytes of a string literal cannot be shifted, yet the first byte and the read position
    // must come out as they do for a vector.
    const char *text = "abcdef";
    ByteBuffer e(text);
    e.setReadOffset(4);
    EXPECT_TRUE(e.consume(2));
    EXPECT_EQ(e.size(), 4);
    EXPECT_EQ(e.data()[0], 'c');
    EXPECT_EQ(e.readOffset(), 2);
}

TEST(ByteBuffer, OwnedVectorSurvivesGrowthAndIsReleased)
{
    ByteBuffer b;
    ASSERT_NE(b.vector(), nullptr);
    for (int i = 0; i < 1000; ++i) {
        char *p = b.writePointer(1);
        ASSERT_NE(p, nullptr);
        *p = static_cast<char>(i);
        b.advanceWrite(1);
    }
    EXPECT_EQ(b.size(), 1000);
    // 999 % 256 is 231, which a signed char would show as -25, hence the cast.
    EXPECT_EQ(static_cast<unsigned char>(b.data()[999]), 999 % 256);
}

// A reader polls: grow by the most it may read, read k bytes, resize to
// old size + k. Polls that read nothing must not lose the pending bytes.
TEST(ByteBuffer, PollingReadsAccumulateEvenWhenAPollReadsNothing)
{
    ByteBuffer b;
    const std::string chunks[] = {"ab", "", "", "cd", "", "e"};
    for (const std::string &chunk : chunks) {
        const std::ptrdiff_t s = b.size();
        char *p = b.writePointer(16);
        ASSERT_NE(p, nullptr);
        std::memcpy(p, chunk.data(), chunk.size());
        // An empty poll at size 2 grows the data to 18 and cuts it back to 2, which leaves the
        // write position exactly at the new end. Unlike a read position it has to stay there, or
        // the next chunk "cd" would overwrite "ab".
        ASSERT_TRUE(b.resize(s + static_cast<std::ptrdiff_t>(chunk.size())));
        if (!chunk.empty())
            b.advanceWrite(static_cast<std::ptrdiff_t>(chunk.size()));
    }
    EXPECT_EQ(std::string(b.data(), static_cast<std::size_t>(b.size())), "abcde");
    EXPECT_EQ(b.writeOffset(), 5);
}
