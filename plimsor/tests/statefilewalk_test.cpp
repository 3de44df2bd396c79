/*
 * Holds the direct walk over a state file's bytes to the frame decoder's answers. The files come
 * from StateFileBuilder, so they can carry bytes the program's own encoder would not write. For
 * sound files the walk's listing must equal the one put together from the decoded frame; for
 * broken files both sides must refuse. A last test pins down the byte range and the reset lines
 * the walk reports for a given UID.
 */
#include "plimsor/statefilewalk.h"

#include "plimsor/tests/framehelpers.h"
#include "plimsor/tests/statefilebuilder.h"
#include "plimsor/valuetext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>
#include <sstream>

namespace {

// The listing as the frame decoder and the value text give it.
std::string decodedListing(const std::vector<char> &bytes)
{
    Korvex::TagsyncFrame frame;
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a helper that
    // returns a string cannot do.
    EXPECT_EQ(readFrame(frame, bytes), 0);
    std::string text;
    for (std::size_t i = 0; i < frame.tags().size(); ++i)
        text += "index[" + std::to_string(i) + "] UID=" + std::to_string(frame.tags()[i].uid)
                + " VALUE=" + tagValueText(frame.tags()[i].value) + "\n";
    return text;
}

std::string walkedListing(const std::vector<char> &bytes)
{
    StateFileWalk walk(bytes.data(), bytes.size());
    EXPECT_TRUE(walk.check());
    std::ostringstream out;
    EXPECT_TRUE(walk.walk(&out));
    return out.str();
}

using Value = std::function<void(StateFileBuilder &)>;

// A value to place between two fixed tags. The name becomes part of the test's name, so it must be
// unique in its list and hold only letters, digits and underscores.
struct ValueCase
{
    const char *name;
    // Must append exactly one value, because the test has already opened the tag it belongs to.
    Value value;
};

class StateFileWalkValue : public ::testing::TestWithParam<ValueCase>
{
};

} // namespace

TEST_P(StateFileWalkValue, ListsAsTheDecoderDoes)
{
    StateFileBuilder b;
    // A UID above 2147483647 would come out negative if a listing printed it as signed.
    b.tag(4000000000u, 5, 0);
    GetParam().value(b);
    // Starts right where the tested value ends: a walk that measured that value one byte wrong
    // would misread this tag, and the listings would differ.
    b.tag(3).int32(-1);
    const std::vector<char> bytes = b.bytes();
    const std::string expected = decodedListing(bytes);
    EXPECT_EQ(walkedListing(bytes), expected);
}

// StringTerminatorNotZero gives length 3 for "abc", so c stands where the closing zero belongs.
// StringWithZeroInside passes its length, as a plain literal would end at the zero.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StateFileWalkValue,
    ::testing::Values(
        ValueCase{"BoolFalse", [](StateFileBuilder &b) { b.boolean(0); }},
        ValueCase{"BoolAnyNonZero", [](StateFileBuilder &b) { b.boolean(2); }},
        ValueCase{"Float32Tenth", [](StateFileBuilder &b) { b.float32(0.1f); }},
        ValueCase{"Float32Max", [](StateFileBuilder &b) { b.float32(FLT_MAX); }},
        ValueCase{"Float64Third", [](StateFileBuilder &b) { b.float64(1.0 / 3); }},
        ValueCase{"Float64Large", [](StateFileBuilder &b) { b.float64(-1e20); }},
        ValueCase{"Float64Small", [](StateFileBuilder &b) { b.float64(1.5e-7); }},
        ValueCase{"Int8Min", [](StateFileBuilder &b) { b.int8(INT8_MIN); }},
        ValueCase{"Uint8Max", [](StateFileBuilder &b) { b.uint8(UINT8_MAX); }},
        ValueCase{"Int16Min", [](StateFileBuilder &b) { b.int16(INT16_MIN); }},
        ValueCase{"Uint16Max", [](StateFileBuilder &b) { b.uint16(UINT16_MAX); }},
        ValueCase{"Int32Min", [](StateFileBuilder &b) { b.int32(INT32_MIN); }},
        ValueCase{"Uint32Max", [](StateFileBuilder &b) { b.uint32(UINT32_MAX); }},
        ValueCase{"Int64Min", [](StateFileBuilder &b) { b.int64(INT64_MIN); }},
        ValueCase{"Uint64Max", [](StateFileBuilder &b) { b.uint64(UINT64_MAX); }},
        ValueCase{"Pointer", [](StateFileBuilder &b) { b.pointer(); }},
        ValueCase{"EmptyString", [](StateFileBuilder &b) { b.string(""); }},
        ValueCase{"StringWithZeroInside", [](StateFileBuilder &b) { b.string(std::string("a\0b", 3)); }},
        ValueCase{"StringTerminatorNotZero", [](StateFileBuilder &b) { b.type(12).u32(3).raw("abc"); }},
        ValueCase{"StringChar", [](StateFileBuilder &b) { b.stringChar('x'); }},
        ValueCase{"ArrayWithPointer", [](StateFileBuilder &b) { b.array(2).int32(5).pointer(); }},
        ValueCase{"MapWithRepeatedName",
                  [](StateFileBuilder &b) { b.map(2).text("a").int8(1).text("a").string("two"); }},
        ValueCase{"Undefined", [](StateFileBuilder &b) { b.undefined(); }}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

struct BrokenWalkCase
{
    const char *name;
    std::vector<char> bytes;
};

class StateFileWalkBroken : public ::testing::TestWithParam<BrokenWalkCase>
{
};

std::vector<char> oneTag(const Value &value)
{
    StateFileBuilder b;
    b.tag(1);
    value(b);
    return b.bytes();
}

// Shortens the file but leaves the header's body length as it was. n must not exceed the size, or
// the unsigned subtraction wraps round.
std::vector<char> cut(std::vector<char> bytes, std::size_t n)
{
    bytes.resize(bytes.size() - n);
    return bytes;
}

} // namespace

// Every file the walk vouches for, the decoder reads whole: the walk must
// refuse each file the decoder refuses.
TEST_P(StateFileWalkBroken, IsRefusedAsTheDecoderRefusesIt)
{
    const std::vector<char> &bytes = GetParam().bytes;
    Korvex::TagsyncFrame frame;
    // Trailing bytes count as a refusal here, although the read itself answers 0 for them. The
    // result is tested first because a failed read leaves no offsets for back() to use.
    const bool decoded = readFrame(frame, bytes) == 0 && frame.tagOffsets().back() == bytes.size();
    ASSERT_FALSE(decoded);
    StateFileWalk walk(bytes.data(), bytes.size());
    EXPECT_FALSE(walk.check());
}

// TagHeadCutShort takes 4 bytes off a 14-byte head and a 2-byte value, which leaves 12 bytes of
// the head. StringBeyondTheFile keeps 5 of the 7 bytes its length word promises. In
// UnknownTypeInArray the type 200 is the file's last byte, so no leftover bytes give it away.
// BytesAfterTheLastTag ends its tag at offset 27 in a file of 28 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateFileWalkBroken,
    ::testing::Values(
        BrokenWalkCase{"ShorterThanTheHeader", {0, 0, 0, 0}},
        BrokenWalkCase{"BodyLengthBeyondTheFile",
                   StateFileBuilder().tag(1).int32(1).bodyLength(1000).bytes()},
        BrokenWalkCase{"CountBeyondTheBytes", StateFileBuilder().tag(1).int32(1).tagCount(2).bytes()},
        BrokenWalkCase{"TagHeadCutShort", cut(oneTag([](StateFileBuilder &b) { b.boolean(1); }), 4)},
        BrokenWalkCase{"ScalarCutShort", cut(oneTag([](StateFileBuilder &b) { b.float64(1); }), 1)},
        BrokenWalkCase{"StringLengthZero", oneTag([](StateFileBuilder &b) { b.type(12).u32(0).raw("xxxxx"); })},
        BrokenWalkCase{"StringBeyondTheFile", cut(oneTag([](StateFileBuilder &b) { b.string("abcdef"); }), 2)},
        BrokenWalkCase{"UnknownTypeByte", oneTag([](StateFileBuilder &b) { b.type(17).raw("xxxxxxxxxxxxxx"); })},
        BrokenWalkCase{"UnknownTypeInArray", oneTag([](StateFileBuilder &b) { b.array(1).type(200); })},
        BrokenWalkCase{"BytesAfterTheLastTag", oneTag([](StateFileBuilder &b) { b.int32(1).u8(0); })}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StateFileWalkTest, NotesTheLastTagWithTheUidAndItsBytes)
{
    StateFileBuilder b;
    b.tag(7).int32(1).tag(9).string("nine").tag(7).float64(2.5).tag(11).undefined();
    const std::vector<char> bytes = b.bytes();
    StateFileWalk walk(bytes.data(), bytes.size());
    std::ostringstream out;
    ASSERT_TRUE(walk.walk(&out, true, 7));
    // Both tags with UID 7 count as found, but the range below covers just the last of them, bytes
    // 51 up to 74.
    EXPECT_EQ(walk.found(), 2u);
    // header 8, tag 0: 14 + 5, tag 1: 14 + 10, tag 2: 14 + 9
    EXPECT_EQ(walk.cutFrom(), 8u + 19 + 24);
    EXPECT_EQ(walk.cutTo(), 8u + 19 + 24 + 23);
    EXPECT_EQ(walk.count(), 4u);
    EXPECT_EQ(out.str(),
              "index[0] UID=7 VALUE=int32: 1\nreset tag index[0] UID=7\n"
              "index[1] UID=9 VALUE=string: nine\n"
              "index[2] UID=7 VALUE=float64: 2.5\nreset tag index[2] UID=7\n"
              "index[3] UID=11 VALUE=UNDEFINED\n");
}
