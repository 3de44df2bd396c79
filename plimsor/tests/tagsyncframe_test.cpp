/*
 * Pins down the byte form of a frame from both sides. Reading is fed files from StateFileBuilder,
 * so a mistake shared by the program's reader and writer cannot hide; writing is compared with
 * such files and then read back. The cases also fix the three read results, the offsets recorded
 * for each tag, the size estimate, and what happens to a value nested too deep to be read again.
 */
#include "plimsor/tagsyncframe.h"

#include "plimsor/tests/framehelpers.h"
#include "plimsor/tests/statefilebuilder.h"

#include <gtest/gtest.h>

#include <string>

using Korvex::TagsyncFrame;
using Korvex::TTag;


TEST(TagsyncFrame, ReadsTagsWithTheDefaultsOfWhatTheFileDoesNotHold)
{
    const auto bytes = StateFileBuilder()
                           .tag(7, 1500000000123456, 192).int32(-5)
                           .tag(9, -1, 0).string("abc")
                           .bytes();
    TagsyncFrame frame;
    ASSERT_EQ(readFrame(frame, bytes), 0);
    ASSERT_EQ(frame.tags().size(), 2u);
    // The body length leaves out the 8 header bytes: 19 + 23 = 42 in a file of 50.
    EXPECT_EQ(frame.bodyLength(), bytes.size() - 8);

    const TTag &first = frame.tags()[0];
    EXPECT_EQ(first.uid, 7u);
    EXPECT_EQ(first.time.microseconds, 1500000000123456);
    EXPECT_EQ(first.quality, 192);
    EXPECT_EQ(first.value.type(), 7);
    EXPECT_EQ(first.value.toInt32(), -5);
    // Not stored, so as a new TTag has them.
    EXPECT_TRUE(first.time.invalid);
    EXPECT_EQ(first.valueType, 16u);
    EXPECT_EQ(first.aux2, 256u);
    EXPECT_EQ(first.aux4, 1.0);
    EXPECT_TRUE(first.aux6);

    const TTag &second = frame.tags()[1];
    EXPECT_EQ(second.uid, 9u);
    EXPECT_EQ(second.time.microseconds, -1);
    EXPECT_EQ(second.value.toString(), "abc");
}

TEST(TagsyncFrame, RecordsWhereEachTagStartsAndTheLastEnds)
{
    const auto bytes = StateFileBuilder()
                           .tag(1).int32(1)    // 14 + 5 bytes
                           .tag(2).string("ab") // 14 + 8 bytes
                           .tag(3).undefined() // 14 + 1 bytes
                           .raw("tail")
                           .bytes();
    TagsyncFrame frame;
    ASSERT_EQ(readFrame(frame, bytes), 0);
    // Three tags give four offsets: 8 + 19 = 27, + 22 = 49, + 15 = 64. The last is the end of tag
    // 3, not of the file, which runs on to 68 with the tail.
    EXPECT_EQ(frame.tagOffsets(), (std::vector<std::uint64_t>{8, 27, 49, 64}));
}

struct ReadCase
{
    const char *name;
    std::vector<char> bytes;
    // 0 for a complete frame, 1 when more bytes could still complete it, 2 when it is broken.
    int result;
};

class TagsyncFrameRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(TagsyncFrameRead, AnswersCompleteIncompleteOrBroken)
{
    TagsyncFrame frame;
    EXPECT_EQ(readFrame(frame, GetParam().bytes), GetParam().result);
    // Holds even when an earlier tag was read in full, as in SecondTagCutShort, so offsets from
    // half a read cannot be used.
    if (GetParam().result != 0) {
        EXPECT_TRUE(frame.tagOffsets().empty());
    }
}

namespace {

std::vector<char> bytesOf(const std::string &s) { return std::vector<char>(s.begin(), s.end()); }

// Fills up with zeros to the given size. A smaller size would cut the bytes instead.
std::vector<char> padded(std::vector<char> bytes, std::size_t size)
{
    bytes.resize(size, 0);
    return bytes;
}

} // namespace

// The body limit lies at 50000000: that length in a short file is only incomplete, one more is
// broken. Once the body is all there, whatever does not fit inside it is broken, since waiting for
// more bytes would not help. CountOneMoreThanBytesHold claims 2 tags over the 15 bytes of one, and
// ValueCutShort gives an int32 2 of its 4 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagsyncFrameRead,
    ::testing::Values(
        ReadCase{"FiveBytes", bytesOf(std::string("\0\0\0\0\0", 5)), 1},
        ReadCase{"EmptyHeader", StateFileBuilder().bytes(), 0},
        ReadCase{"HugeBodyInShortFile", padded(StateFileBuilder().bodyLength(50000001).bytes(), 20), 2},
        ReadCase{"LongestBodyStillIncomplete", padded(StateFileBuilder().bodyLength(50000000).bytes(), 20), 1},
        ReadCase{"Body100In50Bytes", padded(StateFileBuilder().bodyLength(100).bytes(), 50), 1},
        ReadCase{"CountBeyondRemainingBytes", StateFileBuilder().tagCount(0xFFFFFFFF).bytes(), 2},
        ReadCase{"CountOneMoreThanBytesHold", StateFileBuilder().tag(1).undefined().tagCount(2).bytes(), 2},
        ReadCase{"ValueCutShort", StateFileBuilder().tag(1).type(7).u16(0).bytes(), 2},
        ReadCase{"SecondTagCutShort", StateFileBuilder().tag(1).undefined().tag(2).type(7).bytes(), 2},
        ReadCase{"StringLengthZero", StateFileBuilder().tag(1).type(12).u32(0).raw(std::string(10, 'x')).bytes(), 2},
        ReadCase{"StringPastTheEnd", StateFileBuilder().tag(1).type(12).u32(1000).raw("ab").bytes(), 2},
        ReadCase{"ArrayCountBeyondBytes", StateFileBuilder().tag(1).array(0x7FFFFFFF).int8(1).bytes(), 2},
        ReadCase{"MapNameBroken", StateFileBuilder().tag(1).map(1).u32(0).raw("abcdef").bytes(), 2},
        ReadCase{"TrailingBytesIgnored", StateFileBuilder().tag(1).int8(1).raw("junk").bytes(), 0}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST(TagsyncFrame, WritesTheLayoutBigEndianWithTheBodyLengthFilledIn)
{
    TagsyncFrame frame;
    // The eight bytes of the time all differ, so a swapped order cannot pass unnoticed.
    frame.tags().push_back(makeTag(7, 0x0102030405060708, 0x00C0, int32Value(5)));
    frame.tags().push_back(makeTag(9, 0, 32, textValue("abc")));
    const std::vector<char> bytes = writeFrame(frame);

    // The string is spelled out as type 12, length 4, abc and the closing zero, to check the
    // builder's own string form too. The literal is split after \x04 because a, b and c are hex
    // digits and would join the escape.
    const auto expected = StateFileBuilder()
                              .tag(7, 0x0102030405060708, 0x00C0).int32(5)
                              .tag(9, 0, 32).raw(std::string("\x0c\0\0\0\x04" "abc\0", 9))
                              .bytes();
    EXPECT_EQ(bytes, expected);
    // The low byte of the big-endian body length: 19 + 23 = 42.
    EXPECT_EQ(bytes[3], char(expected.size() - 8));
}

TEST(TagsyncFrame, WriteThenReadGivesTheSameTags)
{
    TagsyncFrame frame;
    ScriptVariant array;
    array.appendElement(int32Value(1));
    array.appendElement(textValue("x"));
    frame.tags().push_back(makeTag(1, 10, 1, array));
    // The largest UID and quality and a negative time show a field that is narrowed or given the
    // wrong sign on the way.
    frame.tags().push_back(makeTag(0xFFFFFFFF, -10, 0xFFFF, ScriptVariant()));
    const std::vector<char> bytes = writeFrame(frame);

    TagsyncFrame back;
    ASSERT_EQ(readFrame(back, bytes), 0);
    ASSERT_EQ(back.tags().size(), 2u);
    EXPECT_EQ(back.tags()[0].value, array);
    EXPECT_EQ(back.tags()[1].uid, 0xFFFFFFFFu);
    EXPECT_EQ(back.tags()[1].time.microseconds, -10);
    EXPECT_EQ(back.tags()[1].quality, 0xFFFF);
    EXPECT_EQ(back.tags()[1].value.type(), 16);
    EXPECT_EQ(writeFrame(back), bytes);
}

// Each tag counts 15 bytes, the 14-byte head and the type byte, plus its payload. Text counts its
// characters alone, without the length word and closing zero, so the estimate for "abcd" is 5
// bytes below what is written.
TEST(TagsyncFrame, SizeEstimateCountsFixedPartsScalarsAndTextLength)
{
    TagsyncFrame frame;
    EXPECT_EQ(frame.payloadSize(), 0u);
    frame.tags().push_back(makeTag(1, 0, 0, int32Value(5)));      // 15 + 4
    frame.tags().push_back(makeTag(2, 0, 0, textValue("abcd")));          // 15 + 4
    frame.tags().push_back(makeTag(3, 0, 0, ScriptVariant(true)));   // 15 + 1
    frame.tags().push_back(makeTag(4, 0, 0, ScriptVariant()));       // 15
    EXPECT_EQ(frame.payloadSize(), 15u * 4 + 4 + 4 + 1);
    EXPECT_FALSE(frame.sizeExceedsLimit());
    for (std::uint32_t uid = 0; uid < 30; ++uid)
        frame.tags().push_back(makeTag(uid, 0, 0, ScriptVariant()));
    // The 30 tags without a value add 450 to the 69 from before, and at 519 the answer turns to
    // true.
    EXPECT_TRUE(frame.sizeExceedsLimit());
}

// A tag whose value nests deeper than the byte form reads back is left out
// when written, so that the frame and the tags after it still read.
TEST(TagsyncFrame, WritingLeavesOutValuesNestedTooDeep)
{
    ScriptVariant tooDeep = int32Value(1);
    // The bound is included, so the number ends up inside maxNesting + 1 arrays, one level too
    // many.
    for (int i = 0; i <= ScriptVariant::maxNesting; ++i) {
        ScriptVariant outer;
        outer.appendElement(tooDeep);
        tooDeep = std::move(outer);
    }
    TagsyncFrame frame;
    frame.tags().push_back(makeTag(1, 10, 192, int32Value(5)));
    frame.tags().push_back(makeTag(2, 20, 192, tooDeep));
    frame.tags().push_back(makeTag(3, 30, 192, textValue("after")));
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    EXPECT_EQ(frame.writeToByteStream(stream), 1);
    // Cuts the vector to what the buffer reports as written, so that the size and byte comparisons
    // below are exact.
    bytes.resize(std::size_t(buffer.size()));

    TagsyncFrame back;
    ASSERT_EQ(readFrame(back, bytes), 0);
    ASSERT_EQ(back.tags().size(), 2u);
    EXPECT_EQ(back.tags()[0].uid, 1u);
    EXPECT_EQ(back.tags()[1].uid, 3u);
    EXPECT_EQ(back.tags()[1].value.toString(), "after");
    // The header must not count the tag left out: 19 + 25 = 44 bytes of body for the two that
    // remain.
    EXPECT_EQ(back.bodyLength(), bytes.size() - 8);

    frame.tags().erase(frame.tags().begin() + 1);
    EXPECT_EQ(writeFrame(frame), bytes) << "the same bytes as without the tag";
}
