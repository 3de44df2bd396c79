#include "core/io/bytestream.h"
#include "script/tests/vmvalues.h"
#include "script/vm/codeblock.h"
#include "script/vm/opcode.h"
#include "script/vm/scriptinstruction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <vector>

namespace {

using V = std::vector<ScriptVariant>;

std::string bytesOf(const ScriptInstruction &in)
{
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    in.writeToByteStream(stream);
    return std::string(bytes.data(), static_cast<std::size_t>(buffer.size()));
}

// The record as the values themselves write it: opcode, count, operands.
std::string referenceBytes(std::int32_t opcode, const V &values)
{
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    stream.put8(static_cast<std::uint8_t>(opcode));
    stream.put8(static_cast<std::uint8_t>(values.size()));
    for (const ScriptVariant &v : values)
        v.writeToByteStream(stream);
    return std::string(bytes.data(), static_cast<std::size_t>(buffer.size()));
}

// A text, or the error it throws (a pointer to nothing read as a number).
template <typename Fn> std::string textOr(Fn text)
{
    try {
        return text();
    } catch (const std::exception &e) {
        return std::string("throws ") + e.what();
    }
}

std::string listing(const ScriptInstruction &in)
{
    return textOr([&] { return in.toText(true); });
}

std::string valueText(const ScriptVariant &v)
{
    return textOr([&] { return v.toText(true); });
}

bool readBack(const std::string &bytes, ScriptInstruction &in)
{
    ByteBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    ByteStream stream(&buffer, ByteStream::BigEndian);
    return in.readFromByteStream(stream);
}

// One value of every kind an operand can hold, scalars at their edges.
V everyKind()
{
    ScriptVariant changedInt = vmInt(-7);
    changedInt.setChanged(true);
    ScriptVariant array(SVT_ARRAY);
    array.resizeArray(2);
    array.element(0) = vmInt(3);
    array.element(1) = vmText("in");
    ScriptVariant map(SVT_MAP);
    map.member("k") = vmValue(std::int64_t(-5), SVT_INT64);
    return {
        ScriptVariant(true),
        ScriptVariant(false),
        vmValue(-0.0f, SVT_FLOAT32),
        vmValue(std::numeric_limits<float>::quiet_NaN(), SVT_FLOAT32),
        vmValue(-2.25, SVT_FLOAT64),
        vmValue(1e300, SVT_FLOAT64),
        vmValue(std::int8_t(-128), SVT_INT8),
        vmValue(std::uint8_t(255), SVT_UINT8),
        vmValue(std::int16_t(-32768), SVT_INT16),
        vmValue(std::uint16_t(65535), SVT_UINT16),
        vmInt(std::numeric_limits<std::int32_t>::min()),
        vmValue(std::uint32_t(0xfffffffeu), SVT_UINT32),
        vmValue(std::numeric_limits<std::int64_t>::min() + 1, SVT_INT64),
        vmValue(std::numeric_limits<std::uint64_t>::max() - 1, SVT_UINT64),
        ScriptVariant(SVT_POINTER),
        vmText("text"),
        vmText(""),
        ScriptVariant(SVT_STRING_CHAR),
        array,
        map,
        ScriptVariant(),
        changedInt,
        CodeBlock::defaultValue(SVT_STRING),
    };
}

void expectSameOperands(const ScriptInstruction &in, const V &values, const std::string &what)
{
    ASSERT_EQ(in.operands.size(), values.size()) << what;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const ScriptVariant v = in.operands[i];
        EXPECT_EQ(v.type(), values[i].type()) << what << " operand " << i;
        EXPECT_EQ(valueText(v), valueText(values[i])) << what << " operand " << i;
        EXPECT_EQ(v.changed(), values[i].changed()) << what << " operand " << i;
    }
}

// Every kind as the first, a middle and the last of up to four operands
// (kept inline) and among six (kept out of line): the record is the one the
// values write, and reading it back gives a record written byte for byte
// the same, whole or copied.
TEST(InstructionOperands, EveryKindSurvivesWriteAndReadByteExact)
{
    for (const ScriptVariant &v : everyKind()) {
        const V layouts[] = {
            {v},
            {v, vmInt(1)},
            {vmInt(4), v, vmValue(std::uint32_t(9), SVT_UINT32), v},
            {v, vmInt(2), ScriptVariant(true), vmValue(2.5, SVT_FLOAT64), vmText("x"), v},
        };
        for (const std::int32_t opcode : {PUSH, REF, CALL}) {
            for (const V &values : layouts) {
                const std::string what = valueText(v) + " in " + std::to_string(values.size()) + " operands of " +
                                         opcodeMnemonic(opcode);
                const ScriptInstruction in(opcode, values);
                const std::string expected = referenceBytes(opcode, values);
                EXPECT_EQ(bytesOf(in), expected) << what;
                expectSameOperands(in, values, what);

                ScriptInstruction read;
                ASSERT_TRUE(readBack(expected, read)) << what;
                EXPECT_EQ(read.opcode, opcode) << what;
                EXPECT_EQ(bytesOf(read), expected) << what;
                EXPECT_EQ(listing(read), listing(in)) << what;

                const ScriptInstruction copy = read;
                EXPECT_EQ(bytesOf(copy), expected) << what;
                if (opcode == PUSH) {
                    EXPECT_EQ(valueText(read.pushValue()), valueText(values[0])) << what;
                    EXPECT_EQ(bytesOf(read), expected) << what << " after the value was read whole";
                }
            }
        }
    }
}

TEST(InstructionOperands, Int32ReadsAgreeWithTheValues)
{
    for (const ScriptVariant &v : everyKind()) {
        if (v.type() >= SVT_POINTER)
            continue;
        const ScriptInstruction in(BINOP, V{v, v, v});
        EXPECT_EQ(in.operandInt(1), v.toInt32()) << v.toText(true);
        EXPECT_EQ(in.operands.toInt32(2), v.toInt32()) << v.toText(true);
    }
}

// The machine keeps the address of a PUSH's value: a later change of the
// operand shows through it, and copies and other operands do not move it.
TEST(InstructionOperands, PushValueAddressStaysValid)
{
    ScriptInstruction in(PUSH, V{vmInt(5), vmInt(1)});
    const ScriptVariant *held = &in.pushValue();
    EXPECT_EQ(held->toInt32(), 5);
    in.operands.set(0, vmValue(std::int64_t(1) << 40, SVT_INT64));
    in.operands.set(1, vmInt(3));
    in.operands.push_back(vmInt(8));
    EXPECT_EQ(&in.pushValue(), held);
    EXPECT_EQ(held->toInt64(), std::int64_t(1) << 40);
    const ScriptInstruction copy = in;
    EXPECT_EQ(held->toInt64(), std::int64_t(1) << 40);
    EXPECT_EQ(copy.pushValue().toInt64(), std::int64_t(1) << 40);
}

TEST(InstructionOperands, GrowAndShrinkAcrossTheInlineLimit)
{
    InstructionOperands ops;
    V values;
    for (int i = 0; i < 7; ++i) {
        values.push_back(i % 2 ? vmText(std::to_string(i)) : vmInt(i));
        ops.push_back(values.back());
    }
    ops.resize(3);
    values.resize(3);
    ops.resize(5);
    values.resize(5);
    ASSERT_EQ(ops.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(valueText(ops[i]), valueText(values[i])) << i;
    ops.clear();
    EXPECT_TRUE(ops.empty());
}

// The generator's int32 operands skip making a value: they must be kept
// exactly as an int32 value pushed the general way is kept.
TEST(InstructionOperands, Int32FastPushMatchesTheValuePush)
{
    const std::int32_t values[] = {0, 1, -1, 7, -40, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max()};
    for (const std::int32_t v : values) {
        SCOPED_TRACE(v);
        InstructionOperands fast;
        fast.pushInt32(v);
        InstructionOperands general;
        general.push_back(vmInt(v));
        std::uint8_t fastTag = 0;
        std::uint8_t generalTag = 0;
        std::uint64_t fastBits = 0;
        std::uint64_t generalBits = 0;
        ASSERT_TRUE(fast.plainAt(0, fastTag, fastBits));
        ASSERT_TRUE(general.plainAt(0, generalTag, generalBits));
        EXPECT_EQ(fastTag, generalTag);
        EXPECT_EQ(fastBits, generalBits);
        EXPECT_EQ(fast.toInt32(0), v);
        EXPECT_EQ(fast[0].type(), SVT_INT32);
    }
}

// Operands share sixteen inline bytes: four for a number whose bits are a
// zero- or sign-extended 32-bit one, eight for any other scalar or a held
// value. Each change of an operand's width lays them out again or moves
// them all out of line; every operand reads back as stored throughout, and
// a value read whole keeps its address however the others move.
TEST(InstructionOperands, WidthsShareTheInlineBytes)
{
    const ScriptVariant narrow = vmInt(-3);
    const ScriptVariant unsignedNarrow = vmValue(std::uint32_t(0xfffffff0u), SVT_UINT32);
    const ScriptVariant signedWide = vmValue(std::int64_t(-5), SVT_INT64);
    const ScriptVariant wide = vmValue(-2.25, SVT_FLOAT64);
    const ScriptVariant huge = vmValue(std::int64_t(1) << 40, SVT_INT64);
    const ScriptVariant text = vmText("t");
    const V layouts[] = {
        {narrow, unsignedNarrow, signedWide, narrow}, // 16 bytes
        {wide, huge},                                 // 16
        {wide, narrow, narrow},                       // 16
        {wide, huge, narrow},                         // 20: out of line
        {text, wide},                                 // a held value and a double
        {narrow, text, narrow, narrow},
    };
    const ScriptVariant replacements[] = {narrow, wide, huge, text, ScriptVariant(true)};
    for (const V &start : layouts) {
        for (std::size_t i = 0; i < start.size(); ++i) {
            for (const ScriptVariant &r : replacements) {
                const std::string what = std::to_string(start.size()) + " operands, " + std::to_string(i) +
                                         " set to " + valueText(r);
                ScriptInstruction in(CALL, start);
                V expected = start;
                // An operand read whole before: its address must survive a
                // change of another one, whether they fit inline or not.
                const std::size_t other = (i + 1) % start.size();
                const ScriptVariant *held = &in.operands.whole(other);
                in.operands.set(i, r);
                expected[i] = r;
                expectSameOperands(in, expected, what);
                EXPECT_EQ(bytesOf(in), referenceBytes(CALL, expected)) << what;
                EXPECT_EQ(valueText(*held), valueText(expected[other])) << what;
                EXPECT_EQ(&in.operands.whole(other), held) << what;
                for (std::size_t k = 0; k < expected.size(); ++k)
                    EXPECT_EQ(valueText(in.operands.whole(k)), valueText(expected[k])) << what << " whole " << k;
                expectSameOperands(in, expected, what + " after all were read whole");
                const ScriptInstruction copy = in;
                EXPECT_EQ(bytesOf(copy), referenceBytes(CALL, expected)) << what;
            }
        }
    }
}

// An instruction of int32 operands, the module's most, keeps them inline in
// forty bytes whatever their sign.
TEST(InstructionOperands, Int32OperandsStayInline)
{
    static_assert(sizeof(ScriptInstruction) <= 40, "the instruction stays compact");
    const std::int32_t values[] = {0, -1, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max()};
    for (const std::int32_t v : values) {
        SCOPED_TRACE(v);
        InstructionOperands ops;
        for (int k = 0; k < 4; ++k)
            ops.pushInt32(v);
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint8_t tag = 0;
            std::uint64_t bits = 0;
            ASSERT_TRUE(ops.plainAt(k, tag, bits)) << k; // kept inline as tag and bits
            EXPECT_EQ(ops.toInt32(k), v);
            EXPECT_EQ(ops[k].toInt32(), v);
        }
    }
}

} // namespace
