/*
 * Checks how a ScriptVariant changes between kinds: read through the getters, written through
 * setValue, assign, fromText and convertTo, and printed with toText; the last test covers hexDump.
 * The broader tests build their values first, copy them into a table of named cases with the
 * wanted results, and loop over it. Pointer cases give setPointer the address of a local vector,
 * so a write through the pointer shows up in that vector, which has to stay alive while the
 * pointer is used. The two ways of writing differ: setValue leaves changed() false and gives a
 * text variant a new text object, while assigning a number sets changed() and writes into the
 * shared text object.
 */
#include "core/tests/scriptvariantcases.h"
#include "core/values/hexdump.h"
#include "core/values/scriptvariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

// Reads one value of each kind through six getters that stand for the different paths: signed,
// floating, bool, narrow unsigned, wide unsigned and text.
TEST(ScriptVariantConvert, GettersByTag)
{
    std::vector<ScriptVariant> slot{valueOf(9)};
    ScriptVariant pointer;
    pointer.setPointer(&slot, 0);
    ScriptVariant ch;
    ch.setStringChar(textOf("A"), 0);
    ScriptVariant highChar;
    highChar.setStringChar(textOf("\xC8"), 0); // read as signed 8-bit: -56
    ScriptVariant array;
    array.appendElement(valueOf(1));
    ScriptVariant map;
    // Asking an undefined variant for a member turns it into a map, just as appendElement above
    // turns one into an array.
    map.member("a").setValue(1);

    struct Case
    {
        const char *name;
        ScriptVariant v;
        std::int32_t i32;
        double d;
        bool b;
        std::uint8_t u8;
        std::uint64_t u64;
        std::string s;
    };
    // Serves to write negative numbers wrapped to 64 bits: -5 becomes 2^64 - 5, which is all - 4,
    // and -56 becomes all - 55.
    const std::uint64_t all = std::numeric_limits<std::uint64_t>::max();
    // The double -1.5 shows that the unsigned getters differ by width. toUInt8 goes through the
    // 32-bit value -1 and keeps its low byte, 255, while toUInt64 clamps a negative floating value
    // to 0. An int8 of -5 is no floating value, so it wraps in both: 251 and all - 4. The uint64
    // maximum reads as the double 2^64 because 2^64 - 1 has no exact double.
    const Case cases[] = {
        {"bool", valueOf(true), 1, 1.0, true, 1, 1, "true"},
        {"float", valueOf(2.5f), 2, 2.5, true, 2, 2, "2.5"},
        {"double", valueOf(-1.5), -1, -1.5, true, 255, 0, "-1.5"},
        {"int8", valueOf(std::int8_t(-5)), -5, -5.0, true, 251, all - 4, "-5"},
        {"uint8", valueOf(std::uint8_t(200)), 200, 200.0, true, 200, 200, "200"},
        {"int16", valueOf(std::int16_t(-2)), -2, -2.0, true, 254, all - 1, "-2"},
        {"uint16", valueOf(std::uint16_t(65535)), 65535, 65535.0, true, 255, 65535, "65535"},
        {"int32", valueOf(300), 300, 300.0, true, 44, 300, "300"},
        {"uint32", valueOf(4294967295u), -1, 4294967295.0, true, 255, 4294967295u, "4294967295"},
        {"int64", valueOf(std::int64_t(-1)), -1, -1.0, true, 255, all, "-1"},
        {"uint64", valueOf(all), -1, 18446744073709551616.0, true, 255, all, "18446744073709551615"},
        {"zero", valueOf(0), 0, 0.0, false, 0, 0, "0"},
        {"pointer", pointer, 9, 9.0, true, 9, 9, "9"},
        {"text 42", textOf("42"), 42, 42.0, true, 42, 42, "42"},
        {"text digits then letters", textOf("12abc"), 12, 12.0, true, 12, 12, "12abc"},
        {"text 300", textOf("300"), 300, 300.0, true, 44, 300, "300"},
        {"text false", textOf("false"), 0, 0.0, false, 0, 0, "false"},
        {"text empty", textOf(""), 0, 0.0, true, 0, 0, ""},
        {"text blanks", textOf("  7"), 7, 7.0, true, 7, 7, "  7"},
        {"text hex", textOf("0x10"), 0, 0.0, true, 0, 0, "0x10"},
        {"char", ch, 65, 65.0, true, 65, 65, "A"},
        {"char above 127", highChar, -56, -56.0, true, 200, all - 55, "\xC8"},
        {"null char", ScriptVariant(SVT_STRING_CHAR), 0, 0.0, false, 0, 0, ""},
        {"array", array, 0, 0.0, false, 0, 0, ""},
        {"map", map, 0, 0.0, false, 0, 0, ""},
        {"undefined", ScriptVariant(), 0, 0.0, false, 0, 0, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.v.toInt32(), c.i32) << c.name;
        // The comparison is exact, with no tolerance. That works because the doubles wanted in the
        // table are values a double holds exactly, such as 2.5 or 2^64.
        EXPECT_EQ(c.v.toDouble(), c.d) << c.name;
        EXPECT_EQ(c.v.toBool(), c.b) << c.name;
        EXPECT_EQ(c.v.toUInt8(), c.u8) << c.name;
        EXPECT_EQ(c.v.toUInt64(), c.u64) << c.name;
        EXPECT_EQ(c.v.toString(), c.s) << c.name;
    }
}

// A text is compared with the exact words "0" and "false" and is not read as a number. So "00" is
// true although its numeric value is 0, other spellings of false are true, and the empty text is
// true as well.
TEST(ScriptVariantConvert, TextToBool)
{
    const std::pair<const char *, bool> cases[] = {
        {"", true}, {"false", false}, {"0", false}, {"False", true}, {"FALSE", true}, {"00", true}, {"no", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(textOf(c.first).toBool(), c.second) << '"' << c.first << '"';
}

TEST(ScriptVariantConvert, NumericConversions)
{
    // The sign is extended before the width changes: int8 -1 becomes 0xFFFF, which is 65535 and
    // not 255.
    EXPECT_EQ(valueOf(std::int8_t(-1)).toUInt16(), 65535);
    // The source is unsigned, so widening must not spread its top bit; a detour through int32
    // would give -1 here.
    EXPECT_EQ(valueOf(4294967295u).toInt64(), 4294967295);
    EXPECT_EQ(valueOf(-1).toUInt64(), std::numeric_limits<std::uint64_t>::max());
    // Truncated first, then cut to the low byte: 300.7 gives 300, and 300 - 256 is 44. In the next
    // line -1.5 becomes -1, whose low byte is 255.
    EXPECT_EQ(valueOf(300.7).toUInt8(), 44);
    EXPECT_EQ(valueOf(-1.5).toUInt8(), 255);
    // Truncation goes toward zero; rounding down or to the nearest would both give -2.
    EXPECT_EQ(valueOf(-1.9).toInt16(), -1);
    EXPECT_EQ(valueOf(70000.0).toInt16(), 4464); // low 16 bits of 70000
    EXPECT_EQ(valueOf(1.5f).toDouble(), 1.5);
    EXPECT_EQ(valueOf(0.1).toFloat(), 0.1f);
    // NaN is unequal to zero and so counts as true, although the integer getters turn it into 0.
    EXPECT_TRUE(valueOf(std::nan("")).toBool());
    EXPECT_FALSE(valueOf(0.0).toBool());

    // int64 to float goes through double: 2^60 + 2^36 + 1 rounds to the
    // double 2^60 + 2^36, a tie that then rounds to the even float 2^60.
    const std::int64_t x = (std::int64_t(1) << 60) + (std::int64_t(1) << 36) + 1;
    // This line tells the two routes apart. Floats near 2^60 lie 2^37 apart and x is just above
    // the midpoint, so a direct conversion would round up to 2^60 + 2^37.
    EXPECT_EQ(valueOf(x).toFloat(), std::ldexp(1.0f, 60));
}

// C++ leaves a conversion from floating point to integer undefined when the truncated value does
// not fit the target. The getters therefore have to decide before they cast: NaN gives 0, and
// anything beyond the range gives the nearest bound of the 32-bit or 64-bit type.
TEST(ScriptVariantConvert, NaNAndOutOfRangeFloatsToIntegersAreDefined)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(valueOf(nan).toInt32(), 0);
    EXPECT_EQ(valueOf(nan).toUInt64(), 0u);
    EXPECT_EQ(valueOf(nan).toInt8(), 0);
    EXPECT_EQ(valueOf(float(nan)).toInt64(), 0);
    EXPECT_EQ(valueOf(1e30).toInt32(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(valueOf(-1e30).toInt32(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(valueOf(inf).toInt64(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(valueOf(-inf).toInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(valueOf(1e30).toUInt64(), std::numeric_limits<std::uint64_t>::max());
    // 2^64 is the first double above the uint64 range. A bound check written as "greater than the
    // maximum" would miss it, since the maximum itself rounds to 2^64 as a double. The same holds
    // for 2^63 and int64 in the next line.
    EXPECT_EQ(valueOf(18446744073709551616.0).toUInt64(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(valueOf(9223372036854775808.0).toInt64(), std::numeric_limits<std::int64_t>::max());
    // Unlike +2^63, -2^63 is a valid int64, so here the bound is reached without clamping.
    EXPECT_EQ(valueOf(-9223372036854775808.0).toInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(valueOf(-5.0).toUInt32(), 0u);
    // Larger than the maximum as a double, but it truncates to 4294967295, which still fits.
    EXPECT_EQ(valueOf(4294967295.9).toUInt32(), 4294967295u);
    // Narrow targets: the saturated 32-bit value's low bits.
    EXPECT_EQ(valueOf(1e10).toUInt8(), 255);
    // -1e10 clamps to the int32 minimum, 0x80000000, whose low 16 bits are all zero.
    EXPECT_EQ(valueOf(-1e10).toInt16(), 0);
    EXPECT_EQ(valueOf(1e30f).toInt32(), std::numeric_limits<std::int32_t>::max());
    // Stored conversions too.
    ScriptVariant i(SVT_INT32);
    // The variant keeps its int32 kind, so the NaN is converted while it is stored and not when it
    // is read.
    i.setValue(nan);
    EXPECT_EQ(i.toInt32(), 0);
    i.assign(valueOf(-1e300));
    EXPECT_EQ(i.toInt32(), std::numeric_limits<std::int32_t>::min());
}

// Covers the limit on how many pointers are followed from one value. The getters and deref throw
// when it is exceeded, while toText writes a marker into its result instead.
TEST(ScriptVariantConvert, PointerDepth)
{
    // slots[0] holds int32 9; slots[k] points at slots[k - 1], uncollapsed.
    std::vector<ScriptVariant> slots(34);
    slots[0].setValue(9);
    // Starts at 1 because slot 0 holds the number. The last argument keeps setPointer from
    // shortening the chain, so slots[k] really needs k steps to reach the 9.
    for (std::uint32_t k = 1; k < slots.size(); ++k)
        slots[k].setPointer(&slots, k - 1, 1, false);
    EXPECT_EQ(slots[32].toInt32(), 9); // a chain of 32 pointers
    // This chain does end, after 33 steps, yet it gets the message for a cycle: steps are counted
    // against the limit of 32, so a long chain and a loop look the same.
    EXPECT_EQ(domainErrorOf([&] { slots[33].toInt32(); }), "cyclic reference.");
    EXPECT_EQ(slots[2].toInt32(2), 9);
    EXPECT_EQ(domainErrorOf([&] { slots[2].toInt32(1); }), "cyclic reference.");
    // No pointer is involved here, so the depth is tested before the kind of the value is looked
    // at.
    EXPECT_EQ(domainErrorOf([&] { slots[0].toInt32(-1); }), "cyclic reference.");
    EXPECT_EQ(slots[32].toString(), "9");
    // Addresses are compared because deref has to return the slot itself; a copy with the same
    // value would not do for writing.
    EXPECT_EQ(&slots[32].deref(), &slots[0]);
    EXPECT_EQ(domainErrorOf([&] { slots[33].deref(); }), "cyclic reference.");
    // With these arguments the walk stops after three steps, from 33 over 32 and 31 to 30. It ends
    // on a slot that is still a pointer and does not throw.
    EXPECT_EQ(&slots[33].deref(0, 3), &slots[30]);

    const std::string text = slots[33].toText(true, false);
    const std::string tail = "(CYCLIC REFERENCE)";
    // Has to stop the test on failure: with a shorter text the unsigned subtraction below would
    // wrap and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // Twelve characters cover the first pointer, which prints its offset 32, and the start of the
    // next pointer nested behind it.
    EXPECT_EQ(text.substr(0, 12), "*ptr: [32]*p");
    EXPECT_EQ(ScriptVariant().toText(false, false, -1), "(CYCLIC REFERENCE)");

    // Writes through a long chain land at its end.
    slots[32].setValue(10);
    EXPECT_EQ(slots[0].toInt32(), 10);
}

// Applies setValue to variants of fixed kinds. Without a tag argument the kind stays and the new
// value is converted to it; only an undefined variant takes over the kind of what it is given.
TEST(ScriptVariantConvert, Setters)
{
    struct Case
    {
        const char *name;
        ScriptVariant v;
        std::uint8_t tag;
        std::string text;
    };
    ScriptVariant undefinedGetsInt = valueOf(5);
    ScriptVariant int8Gets300(SVT_INT8);
    int8Gets300.setValue(300);
    ScriptVariant textGetsHalf(SVT_STRING);
    textGetsHalf.setValue(0.5);
    ScriptVariant textGetsTrue(SVT_STRING);
    textGetsTrue.setValue(true);
    ScriptVariant boolGetsFalse(SVT_BOOL);
    boolGetsFalse.setValue("false");
    ScriptVariant uint8Gets256(SVT_UINT8);
    uint8Gets256.setValue("256");
    ScriptVariant uint8GetsMinus1(SVT_UINT8);
    uint8GetsMinus1.setValue("-1");
    ScriptVariant int16GetsMinus19(SVT_INT16);
    int16GetsMinus19.setValue(-1.9);
    ScriptVariant arrayKeeps;
    arrayKeeps.resizeArray(1);
    // An array has no place for a single number, so without a tag the call leaves both the kind
    // and the one undefined element alone. The next variant passes a tag, which replaces the
    // array.
    arrayKeeps.setValue(5);
    ScriptVariant arrayBecomesInt;
    arrayBecomesInt.resizeArray(1);
    arrayBecomesInt.setValue(5, SVT_INT32);
    ScriptVariant undefinedGetsText = valueOf("ab");
    ScriptVariant charIgnoresNumber(SVT_STRING_CHAR);
    charIgnoresNumber.setValue(5);
    ScriptVariant float32Gets(SVT_FLOAT32);
    float32Gets.setValue("1.25xyz");
    ScriptVariant int64GetsText(SVT_INT64);
    int64GetsText.setValue(" -9000000000");
    ScriptVariant uint16Overflow(SVT_UINT16);
    // Too large a text clamps to 65535 here, while "256" given to a uint8 above wraps to 0. The
    // two narrow unsigned kinds differ in this, so one can't be used to predict the other.
    uint16Overflow.setValue("70000");
    // The rows copy the variants, so the setter calls have to come before the table is built.
    const Case cases[] = {
        {"undefined given int32", undefinedGetsInt, SVT_INT32, "5"},
        {"int8 given 300", int8Gets300, SVT_INT8, "44"},
        {"text given 0.5", textGetsHalf, SVT_STRING, "0.5"},
        {"text given true", textGetsTrue, SVT_STRING, "true"},
        {"bool given \"false\"", boolGetsFalse, SVT_BOOL, "false"},
        {"uint8 given \"256\"", uint8Gets256, SVT_UINT8, "0"},
        {"uint8 given \"-1\"", uint8GetsMinus1, SVT_UINT8, "255"},
        {"int16 given -1.9", int16GetsMinus19, SVT_INT16, "-1"},
        {"array keeps its kind", arrayKeeps, SVT_ARRAY, "[ UNDEFINED ]"},
        {"array given a tag", arrayBecomesInt, SVT_INT32, "5"},
        {"undefined given text", undefinedGetsText, SVT_STRING, "ab"},
        {"null char ignores numbers", charIgnoresNumber, SVT_STRING_CHAR, ""},
        {"float32 given text", float32Gets, SVT_FLOAT32, "1.25"},
        {"int64 given text", int64GetsText, SVT_INT64, "-9000000000"},
        {"uint16 given too large text", uint16Overflow, SVT_UINT16, "65535"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.v.type(), c.tag) << c.name;
        EXPECT_EQ(c.v.toText(), c.text) << c.name;
        EXPECT_FALSE(c.v.changed()) << c.name;
    }
}

TEST(ScriptVariantConvert, SetterThroughPointerKeepsTargetKind)
{
    std::vector<ScriptVariant> slots{ScriptVariant(SVT_INT8), ScriptVariant()};
    ScriptVariant p;
    p.setPointer(&slots, 0);
    // The write goes to slots[0] and is converted to that slot's int8 kind: 300 - 256 is 44.
    p.setValue(300);
    EXPECT_EQ(slots[0].type(), SVT_INT8);
    EXPECT_EQ(slots[0].toInt32(), 44);
    p.setValue("12");
    EXPECT_EQ(slots[0].toInt32(), 12);
    p.offsetPointer(1);
    p.setValue(2.5); // undefined target takes the native kind
    EXPECT_EQ(slots[1].type(), SVT_FLOAT64);
    // The text is parsed by the kind of the target, by now float64, and p itself remains a
    // pointer.
    EXPECT_TRUE(p.fromText("4"));
    EXPECT_EQ(slots[1].toDouble(), 4.0);
    EXPECT_EQ(p.type(), SVT_POINTER);
}

// Copies of a text variant share one text object. These steps show which writes separate a variant
// from its copies and which reach all the sharers, so the order of the calls matters.
TEST(ScriptVariantConvert, SharedTextSetterVersusAssign)
{
    ScriptVariant a = textOf("old");
    ScriptVariant b = a;
    a.setValue("mine");
    EXPECT_EQ(b.toString(), "old"); // the setter gave a a new text object

    ScriptVariant c = b;
    b.assign(valueOf(5));
    EXPECT_TRUE(b.changed());
    EXPECT_EQ(b.toString(), "5");
    EXPECT_EQ(c.toString(), "5"); // written in place into the shared text

    // Same kind: a copy that shares the other's text object.
    ScriptVariant d = textOf("d");
    // From here on d and a hold the same text object, which is why the number assigned to a in the
    // next line is read back through d.
    d.assign(a);
    a.assign(valueOf(1.5));
    EXPECT_EQ(d.toString(), "1.5");

    ScriptVariant undefinedText(SVT_STRING);
    // Assigning stores the printed form of the undefined value, although toString on an undefined
    // variant gives an empty text.
    undefinedText.assign(ScriptVariant());
    EXPECT_EQ(undefinedText.toString(), "UNDEFINED");
}

TEST(ScriptVariantConvert, AssignByKind)
{
    ScriptVariant i(SVT_INT32);
    // Blanks before the number are skipped, and reading stops at the blank behind it.
    i.assign(textOf(" 42 "));
    EXPECT_EQ(i.toInt32(), 42);
    EXPECT_TRUE(i.changed());

    ScriptVariant same = valueOf(std::int8_t(3));
    ScriptVariant other = valueOf(std::int8_t(4));
    same.assign(other);
    EXPECT_EQ(same.toInt32(), 4);
    EXPECT_TRUE(same.changed());

    // Through a pointer the target keeps its kind and is marked changed.
    std::vector<ScriptVariant> slots{ScriptVariant(SVT_UINT8)};
    ScriptVariant p;
    p.setPointer(&slots, 0);
    // 257 does not fit the uint8 slot and keeps its low byte: 257 - 256 is 1.
    p.assign(valueOf(257));
    EXPECT_EQ(slots[0].toInt32(), 1);
    EXPECT_TRUE(slots[0].changed());
    EXPECT_EQ(p.type(), SVT_POINTER);

    // A character takes the first character of a text, else the int8.
    ScriptVariant text = textOf("abc");
    ScriptVariant ch;
    // Binds ch to position 2 of the text object that text uses, so the assignments below are
    // checked by reading text.
    ch.setStringChar(text, 2);
    ch.assign(textOf("Zed"));
    EXPECT_EQ(text.toString(), "abZ");
    ch.assign(textOf(""));
    // An empty text has no first character, so a zero byte is stored and the length stays 3. The
    // expected string needs its explicit length, because a plain literal would end at that byte.
    EXPECT_EQ(text.toString(), std::string("ab\0", 3));
    ch.assign(valueOf(0x141)); // int8 of 0x141 is 0x41
    EXPECT_EQ(text.toString(), "abA");

    ScriptVariant arr;
    arr.resizeArray(2);
    // The number is dropped and both elements stay, but the array still counts as changed.
    arr.assign(valueOf(3));
    EXPECT_EQ(arr.type(), SVT_ARRAY);
    EXPECT_EQ(arr.arraySize(), 2u);
    EXPECT_TRUE(arr.changed());
}

TEST(ScriptVariantConvert, ConvertTo)
{
    ScriptVariant d = valueOf(1.0);
    d.convertTo(SVT_STRING);
    EXPECT_EQ(d.type(), SVT_STRING);
    EXPECT_EQ(d.toString(), "1");

    ScriptVariant t = textOf(" 42 ");
    t.convertTo(SVT_INT32);
    EXPECT_EQ(t.type(), SVT_INT32);
    EXPECT_EQ(t.toInt32(), 42);

    ScriptVariant b = valueOf(7);
    b.convertTo(SVT_BOOL);
    EXPECT_TRUE(b.toBool());
    EXPECT_EQ(b.toText(), "true");

    ScriptVariant m = valueOf(7);
    // The number has no meaning in a map and is lost; converting to undefined afterwards drops the
    // map in turn.
    m.convertTo(SVT_MAP);
    EXPECT_EQ(m.type(), SVT_MAP);
    m.convertTo(SVT_UNDEFINED);
    EXPECT_EQ(m.type(), SVT_UNDEFINED);

    // A number converted to a pointer has no container to write to.
    ScriptVariant p = valueOf(7);
    EXPECT_EQ(domainErrorOf([&] { p.convertTo(SVT_POINTER); }), "No valid container found!");
}

// Fixes the printed form, which scripts and saved expectations can depend on down to single
// blanks.
TEST(ScriptVariantConvert, TextForm)
{
    std::vector<ScriptVariant> slots{valueOf(5)};
    AddressPtr at3;
    std::vector<ScriptVariant> four(4, valueOf(5));
    at3.values = &four;
    at3.offset = 3;
    // The last valid index of the four elements, not their number.
    at3.maxOffset = 3;
    ScriptVariant ptr;
    ptr.setPointerChecked(at3);
    ScriptVariant arr;
    arr.appendElement(valueOf(1));
    arr.appendElement(valueOf(2));
    ScriptVariant map;
    map.member("a").setValue(1);
    map.member("b").setValue("x y");
    ScriptVariant emptyArr;
    // Resizing to zero still makes an array out of the undefined variant. It prints with two
    // blanks, one from each bracket, because no element stands between them.
    emptyArr.resizeArray(0);
    ScriptVariant emptyMap;
    emptyMap.clearMap();

    struct Case
    {
        const char *name;
        ScriptVariant v;
        bool withType;
        std::string text;
    };
    // Floating values print with up to 15 significant digits. A float is widened to double first,
    // so 0.1f shows its rounding error as 0.100000001490116, while the double 0.1 prints as 0.1.
    const Case cases[] = {
        {"float 0.1", valueOf(0.1f), false, "0.100000001490116"},
        {"double 0.1", valueOf(0.1), false, "0.1"},
        {"double 2.0", valueOf(2.0), false, "2"},
        {"double 1e20", valueOf(1e20), false, "1e+20"},
        {"double 1/3", valueOf(1.0 / 3), false, "0.333333333333333"},
        {"double -1e-7", valueOf(-1e-7), false, "-1e-07"},
        {"int8 -5", valueOf(std::int8_t(-5)), false, "-5"},
        {"uint8 200", valueOf(std::uint8_t(200)), false, "200"},
        {"int64 min", valueOf(std::numeric_limits<std::int64_t>::min()), false, "-9223372036854775808"},
        {"bool typed", valueOf(false), true, "bool: false"},
        {"int32 typed", valueOf(5), true, "int32: 5"},
        {"pointer typed", ptr, true, "*ptr: [3]int32: 5"},
        {"pointer untyped", ptr, false, "5"},
        {"array typed", arr, true, "array: [ 1, 2 ]"},
        {"map typed", map, true, "map: { a: 1, b: x y }"},
        {"empty array", emptyArr, false, "[  ]"},
        {"empty map", emptyMap, false, "{  }"},
        {"undefined typed", ScriptVariant(), true, "UNDEFINED"},
        {"text typed", textOf("hi"), true, "string: hi"},
        {"null char typed", ScriptVariant(SVT_STRING_CHAR), true, "string_char: "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.v.toText(c.withType, false), c.text) << c.name;

    // Arrays print their elements without types, pointers included.
    ScriptVariant nested;
    nested.appendElement(arr);
    nested.appendElement(ptr);
    EXPECT_EQ(nested.toText(true), "array: [ [ 1, 2 ], 5 ]");

    const std::string withAddress = ptr.toText(true, true);
    // The address differs from run to run, so only the text before and after it is compared.
    // Calling rfind with position 0 tests whether the text starts with the prefix.
    EXPECT_EQ(withAddress.rfind("*ptr: [3]{", 0), 0u) << withAddress;
    EXPECT_NE(withAddress.find("}int32: 5"), std::string::npos) << withAddress;
}

TEST(ScriptVariantConvert, TagsAboveUndefinedPrintTheirRawTag)
{
    // A tag above 16 can only arrive through the byte form; it prints as
    // "Type:" and the tag as one raw character, and has no type name.
    ScriptVariant v(static_cast<ScriptVariantType>(17));
    EXPECT_EQ(v.toText(true), std::string("Type:") + char(17));
    // For an unknown tag the getters fall back to the empty value and do not throw, the same as
    // for an undefined variant.
    EXPECT_EQ(v.toString(), "");
    EXPECT_EQ(v.toInt32(), 0);
    EXPECT_FALSE(v.fromText("1"));
}

TEST(ScriptVariantConvert, FromText)
{
    struct Case
    {
        ScriptVariantType tag;
        const char *text;
        std::string shown;
    };
    // Integers are parsed and then cut to their width: "-129" as int8 is -129 + 256 = 127. Text
    // without leading digits gives 0 and fromText still returns true, so the result does not tell
    // whether a number was found. A string variant takes the text as it is, blanks included.
    const Case cases[] = {
        {SVT_BOOL, "0", "false"},       {SVT_BOOL, "x", "true"},
        {SVT_FLOAT32, " 0.5", "0.5"},   {SVT_FLOAT64, "1e3", "1000"},
        {SVT_FLOAT64, "abc", "0"},      {SVT_INT8, "300", "44"},
        {SVT_INT8, "-129", "127"},      {SVT_UINT8, "-1", "255"},
        {SVT_INT16, "-7q", "-7"},       {SVT_INT32, "0x10", "0"},
        {SVT_UINT32, "4294967295", "4294967295"},
        {SVT_INT64, "9223372036854775807", "9223372036854775807"},
        {SVT_UINT64, "18446744073709551615", "18446744073709551615"},
        {SVT_STRING, " as is ", " as is "},
    };
    for (const Case &c : cases) {
        ScriptVariant v(c.tag);
        EXPECT_TRUE(v.fromText(c.text)) << c.text;
        EXPECT_EQ(v.type(), c.tag);
        EXPECT_EQ(v.toText(), c.shown) << ScriptVariant::typeName(c.tag) << " " << c.text;
    }
    // These kinds have no text to parse into; the call reports false and leaves the kind as it
    // was.
    for (ScriptVariantType tag : {SVT_ARRAY, SVT_MAP, SVT_UNDEFINED}) {
        ScriptVariant v(tag);
        EXPECT_FALSE(v.fromText("1"));
        EXPECT_EQ(v.type(), tag);
    }
    ScriptVariant text = textOf("abc");
    ScriptVariant ch;
    ch.setStringChar(text, 0);
    // Leading blanks are skipped for a character too, so q is stored and not the first blank. A
    // text of blanks alone stores nothing yet also returns true.
    EXPECT_TRUE(ch.fromText("  q"));
    EXPECT_EQ(text.toString(), "qbc");
    EXPECT_TRUE(ch.fromText("   ")); // nothing to store
    EXPECT_EQ(text.toString(), "qbc");
}

TEST(HexDump, TwoLowerCaseDigitsAndABlankPerByte)
{
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00};
    // The blank follows each byte, the last one included, so n bytes give 3 * n characters.
    EXPECT_EQ(hexDump(bytes, 2), "0a ff ");
    EXPECT_EQ(hexDump(bytes, 3), "0a ff 00 ");
    EXPECT_EQ(hexDump(bytes, 0), "");
    // A null pointer gives an empty text whatever the length says.
    EXPECT_EQ(hexDump(nullptr, 5), "");
}
