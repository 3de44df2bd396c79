/*
 * Checks that one tag can be cut out of a file's bytes by the offsets a read has recorded, with
 * the header brought into line. For a clean file the result must equal the encoding of the frame
 * without that tag. For odd bytes, which an encoder would not reproduce, the expected file is
 * built again with the tag skipped, so a splice that decoded and encoded the rest would fail.
 */
#include "plimsor/tagsplice.h"

#include "plimsor/tests/framehelpers.h"
#include "plimsor/tests/statefilebuilder.h"

#include <gtest/gtest.h>

#include <functional>

using Korvex::TagsyncFrame;
using Korvex::TTag;

namespace {

// A frame of four tags whose byte form reads back unchanged.
TagsyncFrame cleanFrame()
{
    TagsyncFrame frame;
    auto add = [&](std::uint32_t uid, const ScriptVariant &value) {
        frame.tags().push_back(makeTag(uid, 1000 * uid, 192, value));
    };
    const ScriptVariant text = textValue("hello");
    ScriptVariant map;
    map.member("b") = int32Value(2);
    map.member("a") = text;
    add(10, int32Value(5));
    add(11, text);
    add(12, map);
    add(13, ScriptVariant(true));
    return frame;
}

// Tags 1 to 5 with bytes a decode and encode would change; tag `skip` left
// out. Trailing bytes follow the last tag.
std::vector<char> oddFile(std::uint32_t skip)
{
    StateFileBuilder b;
    // Each entry appends to b only when called, so its bytes land right after the tag opened for
    // it in the loop. Entry uid - 1 belongs to tag uid.
    const std::function<void()> values[] = {
        [&] { b.type(12).u32(3).raw("abZ"); },                        // terminator not 0
        [&] { b.map(2).text("a").int8(1).text("a").int8(2); },        // member twice
        [&] { b.array(1).type(12).u32(2).raw("xY"); },                // nested, not 0 either
        [&] { b.boolean(5); },                                        // true, but not 1
        [&] { b.stringChar('q'); },                                   // dropped on read
    };
    for (std::uint32_t uid = 1; uid <= 5; ++uid) {
        // No tag has UID 0, so a skip of 0 gives the whole file.
        if (uid == skip)
            continue;
        b.tag(uid, -7, 3);
        values[uid - 1]();
    }
    return b.raw("TAIL").bytes();
}

} // namespace

class SpliceCleanFile : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(SpliceCleanFile, EqualsTheEncodingOfTheFrameWithoutTheTag)
{
    TagsyncFrame original = cleanFrame();
    const std::vector<char> file = writeFrame(original);
    TagsyncFrame read;
    ASSERT_EQ(readFrame(read, file), 0);

    // The offsets hold one entry more than there are tags: tag i runs from entry i up to entry i +
    // 1, also for the last tag.
    const auto spliced = spliceOutTag(file, read.tagOffsets(), GetParam());
    ASSERT_TRUE(spliced);

    // Done only after the file was encoded from the full frame. With index 1, UIDs 10, 12 and 13
    // remain.
    original.tags().erase(original.tags().begin() + std::ptrdiff_t(GetParam()));
    EXPECT_EQ(*spliced, writeFrame(original));
}

INSTANTIATE_TEST_SUITE_P(FirstMiddleLast, SpliceCleanFile, ::testing::Values(0u, 1u, 2u, 3u));

TEST(SpliceCleanFile, TheOnlyTagLeavesAnEmptyFrame)
{
    const auto file = StateFileBuilder().tag(4).int32(1).bytes();
    TagsyncFrame read;
    ASSERT_EQ(readFrame(read, file), 0);
    const auto spliced = spliceOutTag(file, read.tagOffsets(), 0);
    ASSERT_TRUE(spliced);
    // Just the header is left: four zero bytes of body length and four of tag count.
    EXPECT_EQ(*spliced, std::vector<char>(8, 0));
}

class SpliceOddFile : public ::testing::TestWithParam<std::uint32_t>
{
};

TEST_P(SpliceOddFile, KeepsTheOtherTagsAndTrailingBytesExactly)
{
    const std::uint32_t uid = GetParam();
    const std::vector<char> file = oddFile(0);
    TagsyncFrame read;
    ASSERT_EQ(readFrame(read, file), 0);
    ASSERT_EQ(read.tags().size(), 5u);
    ASSERT_EQ(read.tags()[uid - 1].uid, uid);

    // Without tag 1, which takes 14 + 8 bytes, the body length falls from 119 to 97 and the tag
    // count from 5 to 4.
    const auto spliced = spliceOutTag(file, read.tagOffsets(), uid - 1);
    ASSERT_TRUE(spliced);
    // The builder counts the trailing bytes into the body length, as the
    // rewrite does.
    EXPECT_EQ(*spliced, oddFile(uid));

    TagsyncFrame back;
    ASSERT_EQ(readFrame(back, *spliced), 0);
    EXPECT_EQ(back.tags().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(EachTag, SpliceOddFile, ::testing::Values(1u, 2u, 3u, 4u, 5u));

// The file has 27 bytes and one tag, so {8, 27} fits it. Refused are index 1, which has no end
// offset, an empty list, an end at 100 beyond the file, and a start at 4 inside the 8-byte header.
TEST(Splice, RefusesAnIndexOrOffsetsThatDoNotFitTheFile)
{
    const auto file = StateFileBuilder().tag(4).int32(1).bytes();
    EXPECT_FALSE(spliceOutTag(file, {8, 27}, 1));
    EXPECT_FALSE(spliceOutTag(file, {}, 0));
    EXPECT_FALSE(spliceOutTag(file, {8, 100}, 0));
    EXPECT_FALSE(spliceOutTag(file, {4, 20}, 0));
}
