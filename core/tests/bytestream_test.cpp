/*
 * Checks how ByteStream turns numbers, strings and blocks into bytes of a ByteBuffer and back. A
 * table drives the byte order tests through the eight modes; the others use mode 7, big-endian,
 * unless the order itself is the subject. A stream made with a null buffer supplies its own, and
 * as reading and writing have separate positions, a test can write and then read back without
 * rewinding. The remaining tests pin down what a failed read leaves behind: the target, the
 * position and the sticky flag kept in the buffer.
 */
#include "core/io/bytestream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies the whole data, whatever the positions, as unsigned values, so that bytes from 0x80 up
// can be compared with the expected lists.
std::vector<unsigned char> bytesOf(const ByteBuffer &b)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.data());
    return std::vector<unsigned char>(p, p + b.size());
}

using Bytes = std::vector<unsigned char>;

// One mode with the bytes expected for a fixed value of each width. In mode 5 the four-byte index
// is 5 & 3 = 1, so the host bytes 78 56 34 12 are taken in the order 1, 0, 3, 2 and give 56 78 12
// 34.
struct OrderCase
{
    // Narrower widths use only the low bits of the mode, so modes 0 and 4 differ in the eight-byte
    // column alone.
    int mode;
    Bytes of16;  // 0x1234
    Bytes of32;  // 0x12345678
    Bytes of64;  // 0x0102030405060708
    // The float's bits are 0x3F800000, and they are ordered like a four-byte integer.
    Bytes ofFloat; // 1.0f
};

// Stream byte i is host byte (i XOR index) of the little-endian value, with
// index = mode & 1, & 3 and & 7 for the three widths.
const OrderCase orderCases[] = {
    {0, {0x34, 0x12}, {0x78, 0x56, 0x34, 0x12}, {8, 7, 6, 5, 4, 3, 2, 1}, {0x00, 0x00, 0x80, 0x3F}},
    {1, {0x12, 0x34}, {0x56, 0x78, 0x12, 0x34}, {7, 8, 5, 6, 3, 4, 1, 2}, {0x00, 0x00, 0x3F, 0x80}},
    {2, {0x34, 0x12}, {0x34, 0x12, 0x78, 0x56}, {6, 5, 8, 7, 2, 1, 4, 3}, {0x80, 0x3F, 0x00, 0x00}},
    {3, {0x12, 0x34}, {0x12, 0x34, 0x56, 0x78}, {5, 6, 7, 8, 1, 2, 3, 4}, {0x3F, 0x80, 0x00, 0x00}},
    {4, {0x34, 0x12}, {0x78, 0x56, 0x34, 0x12}, {4, 3, 2, 1, 8, 7, 6, 5}, {0x00, 0x00, 0x80, 0x3F}},
    {5, {0x12, 0x34}, {0x56, 0x78, 0x12, 0x34}, {3, 4, 1, 2, 7, 8, 5, 6}, {0x00, 0x00, 0x3F, 0x80}},
    {6, {0x34, 0x12}, {0x34, 0x12, 0x78, 0x56}, {2, 1, 4, 3, 6, 5, 8, 7}, {0x80, 0x3F, 0x00, 0x00}},
    {7, {0x12, 0x34}, {0x12, 0x34, 0x56, 0x78}, {1, 2, 3, 4, 5, 6, 7, 8}, {0x3F, 0x80, 0x00, 0x00}},
};

class ByteOrder : public ::testing::TestWithParam<OrderCase>
{
};

} // namespace

TEST_P(ByteOrder, WritesEachWidthInModeOrderAndReadsItBack)
{
    const OrderCase &c = GetParam();
    struct Width
    {
        // Bytes per value, except that -4 marks the float, since 4 already selects the integer; it
        // ends up in the default branches below.
        int width;
        Bytes expected;
    };
    for (const Width &w : {Width{2, c.of16}, Width{4, c.of32}, Width{8, c.of64}, Width{-4, c.ofFloat}}) {
        ByteStream s(nullptr, c.mode);
        switch (w.width) {
        case 2: s.put16(0x1234); break;
        case 4: s.put32(0x12345678u); break;
        case 8: s.put64(0x0102030405060708ull); break;
        default: s.putFloat(1.0f); break;
        }
        EXPECT_EQ(bytesOf(*s.buffer()), w.expected) << "mode " << c.mode << " width " << w.width;
        switch (w.width) {
        case 2: EXPECT_EQ(s.readU16(), 0x1234); break;
        case 4: EXPECT_EQ(s.readU32(), 0x12345678u); break;
        case 8: EXPECT_EQ(s.readU64(), 0x0102030405060708ull); break;
        default: EXPECT_EQ(s.readFloat(), 1.0f); break;
        }
        EXPECT_FALSE(s.failed());
        EXPECT_EQ(s.buffer()->readable(), 0);
    }
}

TEST_P(ByteOrder, DoubleFollowsTheEightByteOrder)
{
    const OrderCase &c = GetParam();
    ByteStream s(nullptr, c.mode);
    s.putDouble(-2.5);
    // The byte behind the double shows that reading the double moves on by exactly eight.
    s.put8(0xAB);
    EXPECT_EQ(s.buffer()->size(), 9);
    EXPECT_EQ(s.readDouble(), -2.5);
    EXPECT_EQ(s.readU8(), 0xAB);
    EXPECT_FALSE(s.failed());
}

INSTANTIATE_TEST_SUITE_P(AllModes, ByteOrder, ::testing::ValuesIn(orderCases),
                         [](const ::testing::TestParamInfo<OrderCase> &i) {
                             return "Mode" + std::to_string(i.param.mode);
                         });

TEST(ByteStream, ModeIsBuiltFromThreeSwapFlags)
{
    // Each flag is one bit of the mode: the middle one counts 2 and the outer two together make 5.
    EXPECT_EQ(byteOrderMode(1, 1, 1), 7);
    EXPECT_EQ(byteOrderMode(0, 1, 0), 2);
    EXPECT_EQ(byteOrderMode(1, 0, 1), 5);
}

TEST(ByteStream, DefaultOrderIsBigEndianFromStartUp)
{
    EXPECT_EQ(ByteStream::defaultByteOrder(), 7);
    ByteStream s;
    s.put32(0x01020304);
    EXPECT_EQ(bytesOf(*s.buffer()), (Bytes{1, 2, 3, 4}));

    // Streams made without a mode take the default current at their making.
    ByteStream::setDefaultByteOrder(0);
    ByteStream little;
    // The default is shared by the whole process, so it is put back at once for the other tests.
    // The stream made a line earlier keeps mode 0, and 0x0102 comes out as 2, 1.
    ByteStream::setDefaultByteOrder(7);
    little.put16(0x0102);
    EXPECT_EQ(bytesOf(*little.buffer()), (Bytes{2, 1}));
    EXPECT_EQ(ByteStream::defaultByteOrder(), 7);
}

TEST(ByteStream, ShortReadLeavesTargetAndPositionAndFlagSticks)
{
    std::vector<char> v{1, 2, 3};
    ByteBuffer b(&v);
    ByteStream s(&b, 7);
    std::uint32_t x = 0xDEADBEEF;
    s.get32(x);
    EXPECT_EQ(x, 0xDEADBEEF);
    EXPECT_TRUE(s.failed());
    EXPECT_EQ(b.readOffset(), 0);
    std::uint8_t one = 0;
    // The failed four-byte read did not move, so this gets the first byte; its success does not
    // clear the flag.
    s.get8(one);
    EXPECT_EQ(one, 1);
    EXPECT_TRUE(s.failed());
    s.rewind();
    EXPECT_FALSE(s.failed());

    // Streams over one buffer share the flag.
    ByteStream other(&b, 7);
    std::uint64_t big = 0;
    other.get64(big);
    EXPECT_TRUE(s.failed());
}

TEST(ByteStream, SignedReadsKeepTheSign)
{
    ByteStream s(nullptr, 7);
    // The values are the two's complement patterns of -1, -2, -3 and -4, each in its own width; ~3
    // is -4 in 64 bits.
    s.put8(0xFF).put16(0xFFFE).put32(0xFFFFFFFDu).put64(~std::uint64_t(3));
    std::int8_t a = 0;
    std::int16_t b = 0;
    std::int32_t c = 0;
    std::int64_t d = 0;
    s.get8(a).get16(b).get32(c).get64(d);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, -3);
    EXPECT_EQ(d, -4);
}

TEST(ByteStream, CountedStringWithNul)
{
    ByteStream s(nullptr, 7);
    // The argument 4 is the width of the length field. The stored length is also 4, but because
    // the three letters and their NUL are counted.
    EXPECT_TRUE(s.writeString("abc", 4, true));
    EXPECT_EQ(bytesOf(*s.buffer()), (Bytes{0, 0, 0, 4, 'a', 'b', 'c', 0}));
    std::string text;
    EXPECT_TRUE(s.readString(text, 4, true));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(s.buffer()->readable(), 0);
}

TEST(ByteStream, CountedStringWidths)
{
    struct Case
    {
        int width;
        bool countsNul;
        Bytes expected;
    };
    const Case cases[] = {
        {1, true, {3, 'a', 'b', 0}},
        {1, false, {2, 'a', 'b'}},
        {2, true, {0, 3, 'a', 'b', 0}},
        {2, false, {0, 2, 'a', 'b'}},
        {4, false, {0, 0, 0, 2, 'a', 'b'}},
        {3, false, {0, 0, 0, 2, 'a', 'b'}}, // any other width is four bytes
    };
    for (const Case &c : cases) {
        ByteStream s(nullptr, 7);
        s.writeString("ab", c.width, c.countsNul);
        EXPECT_EQ(bytesOf(*s.buffer()), c.expected) << c.width << " " << c.countsNul;
        // Old content shows that readString() replaces the target, whereas readCString() appends
        // to it.
        std::string text = "old";
        EXPECT_TRUE(s.readString(text, c.width, c.countsNul));
        EXPECT_EQ(text, "ab");
    }
}

TEST(ByteStream, BrokenCountedStrings)
{
    struct Case
    {
        const char *name;
        Bytes input;
    };
    const Case cases[] = {
        {"zero length counting NUL", {0, 0, 0, 0}},
        {"length past the end", {0, 0, 0, 9, 'a', 'b', 0}},
        {"length above 2^31 is unsigned, not negative", {0x80, 0, 0, 1, 'a'}},
        {"all-ones length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
        {"truncated length", {0, 0}},
    };
    for (const Case &c : cases) {
        std::vector<char> v(c.input.begin(), c.input.end());
        ByteBuffer b(&v);
        ByteStream s(&b, 7);
        std::string text = "keep";
        // A length that counts the NUL must be at least 1, so zero is refused. The large lengths
        // have to be compared without wrapping: in 32 bits, 0xFFFFFFFF plus the 4 bytes of the
        // length field would give 3 and seem to fit.
        EXPECT_FALSE(s.readString(text, 4, true)) << c.name;
        EXPECT_EQ(text, "keep") << c.name;
    }
}

TEST(ByteStream, BlockLengthPastEndFailsTheStream)
{
    std::vector<char> v{0, 0, 0, 5, 1, 2};
    ByteBuffer b(&v);
    ByteStream s(&b, 7);
    const char *block = nullptr;
    std::uint32_t length = 77;
    // The length says 5 but two bytes follow, so neither output is touched: 77 is still there
    // afterwards.
    EXPECT_FALSE(s.getBlock(block, length, 4));
    EXPECT_TRUE(s.failed());
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(length, 77u);

    std::vector<char> ok{2, 'x', 'y', 'z'};
    ByteBuffer ob(&ok);
    ByteStream os(&ob, 7);
    // A one-byte length and two bytes of data end at offset 3, leaving the 'z' unread.
    ASSERT_TRUE(os.getBlock(block, length, 1));
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(std::string(block, length), "xy");
    EXPECT_EQ(ob.readOffset(), 3);
}

TEST(ByteStream, CStrings)
{
    ByteStream s(nullptr, 7);
    s.writeCString("ab", false);
    EXPECT_EQ(bytesOf(*s.buffer()), (Bytes{'a', 'b'}));

    std::vector<char> v{'a', 'b', 0, 'c'};
    ByteBuffer b(&v);
    ByteStream r(&b, 7);
    std::string text;
    EXPECT_TRUE(r.readCString(text));
    EXPECT_EQ(text, "ab");
    // Two letters and the NUL, which is passed over but not stored in the text.
    EXPECT_EQ(b.readOffset(), 3);
    // No NUL before the end: the bytes are appended, the result is false.
    EXPECT_FALSE(r.readCString(text));
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(r.failed());

    ByteStream w(nullptr, 7);
    // The explicit count of 3 keeps the inner NUL in the std::string; without it the constructor
    // itself would stop there and the case would not be tested.
    w.writeCString(std::string("x\0y", 3), true); // up to the first NUL
    EXPECT_EQ(bytesOf(*w.buffer()), (Bytes{'x', 0}));
}

TEST(ByteStream, Patch32FillsInALengthWithoutMovingWritePosition)
{
    ByteStream s(nullptr, 7);
    s.put32(0).put8(9).put8(9);
    // The value comes first, then the offset: 2 is the number of bytes that follow the length
    // field.
    s.patch32(2, 0);
    EXPECT_EQ(bytesOf(*s.buffer()), (Bytes{0, 0, 0, 2, 9, 9}));
    EXPECT_EQ(s.buffer()->writeOffset(), 6);
    // Four bytes at offset 4 would end at 8, but the data has only 6.
    s.patch32(0xFFFFFFFF, 4); // would run past the data: ignored
    EXPECT_EQ(bytesOf(*s.buffer()), (Bytes{0, 0, 0, 2, 9, 9}));
}

TEST(ByteStream, WritesOverReadOnlyMemoryWriteNothing)
{
    const char text[] = "abcd";
    ByteBuffer b(text, text + 4);
    ByteStream s(&b, 7);
    // These bytes would read "1234" if they were written. The refused write does not disturb
    // reading: the next read still starts at 'a', which is 0x61.
    s.put32(0x31323334);
    EXPECT_STREQ(text, "abcd");
    EXPECT_EQ(s.readU32(), 0x61626364u);
}

TEST(ByteStream, NaNSurvivesRoundTrip)
{
    ByteStream s(nullptr, 7);
    s.putDouble(std::nan("")).putFloat(-INFINITY);
    // A NaN is unequal even to itself, so it needs isnan(), while infinity can be compared
    // directly.
    EXPECT_TRUE(std::isnan(s.readDouble()));
    EXPECT_EQ(s.readFloat(), -INFINITY);
}

TEST(ByteStream, BlockAfterAnEarlierFailedReadStillMovesPastItsBytes)
{
    // The failure flag is sticky, but later reads still work where bytes
    // remain: the block is handed out and skipped, the result stays false.
    std::vector<char> v{0, 0, 0, 2, 'x', 'y', 0, 0, 0, 3, 'a', 'b', 0};
    ByteBuffer b(&v);
    ByteStream s(&b, 7);
    b.setReadOffset(10);
    s.readU64(); // three bytes left: fails, nothing moves
    ASSERT_TRUE(s.failed());
    b.setReadOffset(0); // moves without clearing the flag

    const char *block = nullptr;
    std::uint32_t length = 0;
    // The result reports the sticky flag, not this read alone, so it is false although block and
    // length are filled in. The position moves by 4 + 2 = 6.
    EXPECT_FALSE(s.getBlock(block, length, 4));
    EXPECT_EQ(length, 2u);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block, length), "xy");
    EXPECT_EQ(b.readOffset(), 6);

    std::string text = "old";
    // Here too the bytes are passed, 6 + 4 + 3 = 13, but unlike getBlock() the string read leaves
    // its target as it was.
    EXPECT_FALSE(s.readString(text, 4, true));
    EXPECT_EQ(text, "old");
    EXPECT_EQ(b.readOffset(), 13);
    EXPECT_TRUE(s.failed());
}
