/*
 * Checks the listing text of decoded values, kind by kind. Each case writes one value with
 * StateFileBuilder, decodes it from a big-endian stream and compares the text with a literal.
 * Going through the bytes also shows what decoding itself changes, such as a character that is
 * dropped.
 */
#include "plimsor/valuetext.h"

#include "core/io/bytestream.h"
#include "core/values/scriptvariant.h"
#include "plimsor/tests/statefilebuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TextCase
{
    const char *name;
    // Writes one bare value, with no tag call before it.
    std::function<void(StateFileBuilder &)> value;
    std::string text;
};

// Decodes one value from the builder's bytes, as the state file reader does.
std::string listedText(const TextCase &c)
{
    StateFileBuilder b;
    c.value(b);
    // Takes the body without the header, as the value decoder expects a type byte first. The
    // reference and the buffer's pointers need b to stay alive and unchanged until the value is
    // read.
    const std::vector<char> &bytes = b.body();
    ByteBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    ByteStream stream(&buffer, ByteStream::BigEndian);
    ScriptVariant value;
    EXPECT_TRUE(value.readFromByteStream(stream));
    EXPECT_FALSE(stream.failed());
    return tagValueText(value);
}

// Filled in at start-up from a constant of another source file. That is sound because the constant
// is a pointer to a literal, set before any code runs.
const std::string kPointer = kUnfollowedPointerText;

} // namespace

class ValueText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ValueText, ShowsTheValueWithItsType)
{
    EXPECT_EQ(listedText(GetParam()), GetParam().text);
}

// The float32 0.1f shows as 0.100000001490116, its nearest binary value to 15 significant digits,
// while the float64 0.1 rounds back to 0.1. Only the outermost value names its type; elements and
// members show bare. Map members keep the order of the file, b before a. An empty array has two
// spaces, one from each bracket. An unknown type byte shows as its character, so 65 gives Type:A.
INSTANTIATE_TEST_SUITE_P(
    EachKind, ValueText,
    ::testing::Values(
        TextCase{"BoolTrue", [](StateFileBuilder &b) { b.boolean(1); }, "bool: true"},
        TextCase{"BoolAnyNonZero", [](StateFileBuilder &b) { b.boolean(7); }, "bool: true"},
        TextCase{"BoolFalse", [](StateFileBuilder &b) { b.boolean(0); }, "bool: false"},
        TextCase{"Float32", [](StateFileBuilder &b) { b.float32(0.1f); }, "float32: 0.100000001490116"},
        TextCase{"Float64", [](StateFileBuilder &b) { b.float64(0.1); }, "float64: 0.1"},
        TextCase{"Float64Whole", [](StateFileBuilder &b) { b.float64(2.0); }, "float64: 2"},
        TextCase{"Int8", [](StateFileBuilder &b) { b.int8(-5); }, "int8: -5"},
        TextCase{"UInt8", [](StateFileBuilder &b) { b.uint8(200); }, "uint8: 200"},
        TextCase{"Int16", [](StateFileBuilder &b) { b.int16(-300); }, "int16: -300"},
        TextCase{"UInt16", [](StateFileBuilder &b) { b.uint16(65535); }, "uint16: 65535"},
        TextCase{"Int32", [](StateFileBuilder &b) { b.int32(-2147483647 - 1); }, "int32: -2147483648"},
        TextCase{"UInt32", [](StateFileBuilder &b) { b.uint32(4294967295u); }, "uint32: 4294967295"},
        TextCase{"Int64", [](StateFileBuilder &b) { b.int64(-9000000000LL); }, "int64: -9000000000"},
        TextCase{"UInt64", [](StateFileBuilder &b) { b.uint64(18446744073709551615ULL); }, "uint64: 18446744073709551615"},
        TextCase{"String", [](StateFileBuilder &b) { b.string("hello world"); }, "string: hello world"},
        TextCase{"EmptyString", [](StateFileBuilder &b) { b.string(""); }, "string: "},
        TextCase{"StringCharIsDropped", [](StateFileBuilder &b) { b.stringChar('q'); }, "string_char: "},
        TextCase{"Array", [](StateFileBuilder &b) { b.array(2).int32(1).string("x"); }, "array: [ 1, x ]"},
        TextCase{"EmptyArray", [](StateFileBuilder &b) { b.array(0); }, "array: [  ]"},
        TextCase{"Map", [](StateFileBuilder &b) { b.map(2).text("b").int32(1).text("a").float64(0.5); }, "map: { b: 1, a: 0.5 }"},
        TextCase{"Undefined", [](StateFileBuilder &b) { b.undefined(); }, "UNDEFINED"},
        TextCase{"UnknownType", [](StateFileBuilder &b) { b.type('A'); }, "Type:A"},
        TextCase{"Pointer", [](StateFileBuilder &b) { b.pointer(); }, "*ptr: " + kPointer},
        TextCase{"PointerInArray", [](StateFileBuilder &b) { b.array(3).int8(1).pointer().array(1).pointer(); },
                 "array: [ 1, " + kPointer + ", [ " + kPointer + " ] ]"},
        TextCase{"PointerInMap", [](StateFileBuilder &b) { b.map(2).text("p").pointer().text("n").uint8(4); },
                 "map: { p: " + kPointer + ", n: 4 }"}),
    [](const ::testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });
