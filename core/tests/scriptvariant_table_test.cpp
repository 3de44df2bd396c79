// Every getter against every kind, every setter kind against every kind, and
// the text form of every kind: the conversion rules as one table each.

#include "core/io/bytestream.h"
#include "core/tests/scriptvariantcases.h"
#include "core/values/scriptvariant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Makes a character variant for position 0 of a new text. That text is a temporary, so the result
// relies on the variant itself keeping the text object alive.
ScriptVariant charOf(const std::string &text)
{
    ScriptVariant c;
    c.setStringChar(textOf(text), 0);
    return c;
}

// What every getter gives for one value.
struct Got
{
    // The order of the fields is part of the contract: allGetters and the rows of the table below
    // fill this struct by position.
    bool b;
    float f;
    double d;
    std::int8_t i8;
    std::uint8_t u8;
    std::int16_t i16;
    std::uint16_t u16;
    std::int32_t i32;
    std::uint32_t u32;
    std::int64_t i64;
    std::uint64_t u64;
    std::string s;
};

Got allGetters(const ScriptVariant &v)
{
    // Braces refuse a narrowing conversion, so a getter that returned a wider type than its field
    // would not compile. A swap of two getters whose types convert without loss would go unnoticed
    // by the compiler.
    return {v.toBool(),  v.toFloat(),  v.toDouble(), v.toInt8(),  v.toUInt8(),  v.toInt16(),
            v.toUInt16(), v.toInt32(), v.toUInt32(), v.toInt64(), v.toUInt64(), v.toString()};
}

// What the getters give when there is no value to read: containers, undefined, an unknown tag, a
// character without a text, and a text without its object.
const Got zeros{false, 0.0f, 0.0, 0, 0, 0, 0, 0, 0, 0, 0, ""};

// A negative number -n wraps to u64max - (n - 1), so -2 is written as u64max - 1 in the table.
constexpr std::uint64_t u64max = std::numeric_limits<std::uint64_t>::max();

// A text value whose text object is missing: what a failed text read leaves.
ScriptVariant textWithoutObject()
{
    std::vector<char> bytes{0x0C, 0, 0, 0, 0};
    // The buffer is handed the address of the local vector, so bytes has to live until the read is
    // done.
    ByteBuffer b(&bytes);
    ByteStream s(&b, 7);
    ScriptVariant v;
    v.readFromByteStream(s);
    return v;
}

} // namespace

// Runs all twelve getters on each row. A changed conversion rule shows up as one failing field of
// a named row, which tells both the kind and the getter concerned.
TEST(ScriptVariantTable, EveryGetterOfEveryKind)
{
    // An uncollapsed chain of two pointers to int16 -3, and a pointer to a
    // text.
    std::vector<ScriptVariant> slots{valueOf(std::int16_t(-3)), ScriptVariant(), textOf("42")};
    slots[1].setPointer(&slots, 0, 1, false);
    ScriptVariant chain;
    chain.setPointer(&slots, 1, 1, false);
    ScriptVariant toText;
    // The target is a text and no further pointer, so there is nothing to collapse and the last
    // argument can keep its default.
    toText.setPointer(&slots, 2, 1);
    ScriptVariant array;
    array.appendElement(valueOf(1));
    ScriptVariant map;
    map.member("a").setValue(1);

    struct Case
    {
        const char *name;
        ScriptVariant v;
        Got want;
    };
    // Worked through for int32 -70000: adding 65536 once gives -4464 for int16, adding it twice
    // gives 61072 for uint16, and the low byte of that is 144, or -112 when signed. For 2^32 + 5
    // the narrow getters see only the low bits, 5, while the float is 2^32 because floats of that
    // size lie 512 apart. An empty text is true, but a text whose object is missing is false.
    const Case cases[] = {
        {"bool true", valueOf(true), {true, 1.0f, 1.0, 1, 1, 1, 1, 1, 1, 1, 1, "true"}},
        {"bool false", valueOf(false), {false, 0.0f, 0.0, 0, 0, 0, 0, 0, 0, 0, 0, "false"}},
        // Truncated toward zero; the narrow kinds take the low bits of the
        // 32-bit value (-300 is ...FE D4); negative to unsigned saturates.
        {"float32 -300.75",
         valueOf(-300.75f),
         {true, -300.75f, -300.75, -44, 212, -300, 65236, -300, 0, -300, 0, "-300.75"}},
        {"float64 70000.9",
         valueOf(70000.9),
         {true, 70000.9f, 70000.9, 112, 112, 4464, 4464, 70000, 70000, 70000, 70000, "70000.9"}},
        {"int8 -2",
         valueOf(std::int8_t(-2)),
         {true, -2.0f, -2.0, -2, 254, -2, 65534, -2, 4294967294u, -2, u64max - 1, "-2"}},
        {"uint8 255",
         valueOf(std::uint8_t(255)),
         {true, 255.0f, 255.0, -1, 255, 255, 255, 255, 255, 255, 255, "255"}},
        {"int16 -32768",
         valueOf(std::int16_t(-32768)),
         {true, -32768.0f, -32768.0, 0, 0, -32768, 32768, -32768, 4294934528u, -32768, u64max - 32767,
          "-32768"}},
        {"uint16 65535",
         valueOf(std::uint16_t(65535)),
         {true, 65535.0f, 65535.0, -1, 255, -1, 65535, 65535, 65535, 65535, 65535, "65535"}},
        {"int32 -70000",
         valueOf(std::int32_t(-70000)),
         {true, -70000.0f, -70000.0, -112, 144, -4464, 61072, -70000, 4294897296u, -70000,
          u64max - 69999, "-70000"}},
        {"uint32 max",
         valueOf(4294967295u),
         {true, 4294967296.0f, 4294967295.0, -1, 255, -1, 65535, -1, 4294967295u, 4294967295,
          4294967295u, "4294967295"}},
        {"int64 2^32+5",
         valueOf(std::int64_t(4294967301)),
         {true, 4294967296.0f, 4294967301.0, 5, 5, 5, 5, 5, 5, 4294967301, 4294967301u, "4294967301"}},
        {"uint64 max",
         valueOf(u64max),
         {true, 18446744073709551616.0f, 18446744073709551616.0, -1, 255, -1, 65535, -1, 4294967295u,
          -1, u64max, "18446744073709551615"}},
        {"pointer chain to int16 -3",
         chain,
         {true, -3.0f, -3.0, -3, 253, -3, 65533, -3, 4294967293u, -3, u64max - 2, "-3"}},
        {"pointer to text 42", toText, {true, 42.0f, 42.0, 42, 42, 42, 42, 42, 42, 42, 42, "42"}},
        // Floating kinds read the exponent, integer kinds stop at the point.
        {"text 79.5e1z",
         textOf(" 79.5e1z"),
         {true, 795.0f, 795.0, 79, 79, 79, 79, 79, 79, 79, 79, " 79.5e1z"}},
        {"text 300", textOf("300"), {true, 300.0f, 300.0, 44, 44, 300, 300, 300, 300, 300, 300, "300"}},
        {"text false", textOf("false"), {false, 0.0f, 0.0, 0, 0, 0, 0, 0, 0, 0, 0, "false"}},
        {"text 0", textOf("0"), {false, 0.0f, 0.0, 0, 0, 0, 0, 0, 0, 0, 0, "0"}},
        {"text FALSE", textOf("FALSE"), {true, 0.0f, 0.0, 0, 0, 0, 0, 0, 0, 0, 0, "FALSE"}},
        {"text empty", textOf(""), {true, 0.0f, 0.0, 0, 0, 0, 0, 0, 0, 0, 0, ""}},
        {"text without text object", textWithoutObject(), zeros},
        {"char A", charOf("A"), {true, 65.0f, 65.0, 65, 65, 65, 65, 65, 65, 65, 65, "A"}},
        {"char C8 reads as signed",
         charOf("\xC8"),
         {true, -56.0f, -56.0, -56, 200, -56, 65480, -56, 4294967240u, -56, u64max - 55, "\xC8"}},
        {"null char", ScriptVariant(SVT_STRING_CHAR), zeros},
        {"array", array, zeros},
        {"map", map, zeros},
        {"undefined", ScriptVariant(), zeros},
        {"tag 17", ScriptVariant(static_cast<ScriptVariantType>(17)), zeros},
    };
    for (const Case &c : cases) {
        // Adds the name of the row to every failure reported in this pass, so the checks below
        // don't have to stream it one by one.
        SCOPED_TRACE(c.name);
        const Got got = allGetters(c.v);
        EXPECT_EQ(got.b, c.want.b);
        // Compared exactly. Narrowing the stored double 70000.9 has to give the same nearest float
        // as the literal 70000.9f.
        EXPECT_EQ(got.f, c.want.f);
        EXPECT_EQ(got.d, c.want.d);
        EXPECT_EQ(got.i8, c.want.i8);
        EXPECT_EQ(got.u8, c.want.u8);
        EXPECT_EQ(got.i16, c.want.i16);
        EXPECT_EQ(got.u16, c.want.u16);
        EXPECT_EQ(got.i32, c.want.i32);
        EXPECT_EQ(got.u32, c.want.u32);
        EXPECT_EQ(got.i64, c.want.i64);
        EXPECT_EQ(got.u64, c.want.u64);
        EXPECT_EQ(got.s, c.want.s);
    }
}

// Makes sure that no getter forgets to count the pointers it follows or to check the limit it was
// given.
TEST(ScriptVariantTable, EveryGetterCountsDepthPerPointer)
{
    // slots[2] -> slots[1] -> slots[0] = int32 7, uncollapsed.
    std::vector<ScriptVariant> slots{valueOf(7), ScriptVariant(), ScriptVariant()};
    slots[1].setPointer(&slots, 0, 1, false);
    slots[2].setPointer(&slots, 1, 1, false);
    const ScriptVariant &p = slots[2];

    using Call = std::string (*)(const ScriptVariant &, int);
    const std::pair<const char *, Call> getters[] = {
        {"toBool", [](const ScriptVariant &v, int d) { return std::to_string(v.toBool(d)); }},
        {"toFloat", [](const ScriptVariant &v, int d) { return std::to_string(v.toFloat(d)); }},
        {"toDouble", [](const ScriptVariant &v, int d) { return std::to_string(v.toDouble(d)); }},
        {"toInt8", [](const ScriptVariant &v, int d) { return std::to_string(v.toInt8(d)); }},
        {"toUInt8", [](const ScriptVariant &v, int d) { return std::to_string(v.toUInt8(d)); }},
        {"toInt16", [](const ScriptVariant &v, int d) { return std::to_string(v.toInt16(d)); }},
        {"toUInt16", [](const ScriptVariant &v, int d) { return std::to_string(v.toUInt16(d)); }},
        {"toInt32", [](const ScriptVariant &v, int d) { return std::to_string(v.toInt32(d)); }},
        {"toUInt32", [](const ScriptVariant &v, int d) { return std::to_string(v.toUInt32(d)); }},
        {"toInt64", [](const ScriptVariant &v, int d) { return std::to_string(v.toInt64(d)); }},
        {"toUInt64", [](const ScriptVariant &v, int d) { return std::to_string(v.toUInt64(d)); }},
        {"toString", [](const ScriptVariant &v, int d) { return v.toString(d); }},
    };
    for (const auto &g : getters) {
        SCOPED_TRACE(g.first);
        EXPECT_NE(g.second(p, 2), "0"); // two pointers, depth 2: reached
        // One step fewer than the chain needs: after slots[1] the limit is used up and slots[0] is
        // not reached.
        EXPECT_EQ(domainErrorOf([&] { g.second(p, 1); }), "cyclic reference.");
        // A negative depth fails even on a plain number, so the limit is checked before the kind.
        // Depth 0, two lines below, is enough for a value that is no pointer.
        EXPECT_EQ(domainErrorOf([&] { g.second(slots[0], -1); }), "cyclic reference.");
        EXPECT_NE(g.second(slots[0], 0), "0"); // no pointer followed
    }
}

// Shows that setValue fits the new value to the kind that is already there. The undefined row is
// the exception and takes int32 or string, whichever it is given.
TEST(ScriptVariantTable, SettersIntoEveryKind)
{
    // Each value of kind `tag` (a pointer: to an undefined slot) is given a
    // number, then separately a text, with the tag argument kept.
    struct Case
    {
        std::uint8_t tag;
        std::uint8_t afterNumber;
        std::string numberText; // text form after setValue(int32 300)
        std::uint8_t afterText;
        std::string textText; // text form after setValue("300")
    };
    // 300 keeps its low byte in the 8-bit kinds, 300 - 256 = 44, whether it comes as a number or
    // as text. The pointer row stays a pointer while its undefined slot takes the new kind. A
    // character ignores the number and keeps its x, but takes the 3 from the text "300". Arrays
    // and maps ignore both.
    const Case cases[] = {
        {SVT_BOOL, SVT_BOOL, "true", SVT_BOOL, "true"},
        {SVT_FLOAT32, SVT_FLOAT32, "300", SVT_FLOAT32, "300"},
        {SVT_FLOAT64, SVT_FLOAT64, "300", SVT_FLOAT64, "300"},
        {SVT_INT8, SVT_INT8, "44", SVT_INT8, "44"},
        {SVT_UINT8, SVT_UINT8, "44", SVT_UINT8, "44"},
        {SVT_INT16, SVT_INT16, "300", SVT_INT16, "300"},
        {SVT_UINT16, SVT_UINT16, "300", SVT_UINT16, "300"},
        {SVT_INT32, SVT_INT32, "300", SVT_INT32, "300"},
        {SVT_UINT32, SVT_UINT32, "300", SVT_UINT32, "300"},
        {SVT_INT64, SVT_INT64, "300", SVT_INT64, "300"},
        {SVT_UINT64, SVT_UINT64, "300", SVT_UINT64, "300"},
        {SVT_POINTER, SVT_POINTER, "*ptr: [0]int32: 300", SVT_POINTER, "*ptr: [0]string: 300"},
        {SVT_STRING, SVT_STRING, "300", SVT_STRING, "300"},
        {SVT_STRING_CHAR, SVT_STRING_CHAR, "x", SVT_STRING_CHAR, "3"},
        {SVT_ARRAY, SVT_ARRAY, "[  ]", SVT_ARRAY, "[  ]"},
        {SVT_MAP, SVT_MAP, "{  }", SVT_MAP, "{  }"},
        {SVT_UNDEFINED, SVT_INT32, "300", SVT_STRING, "300"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(ScriptVariant::typeName(c.tag));
        // The variant and what it refers to are made anew for each pass. Otherwise the text would
        // meet the int32 that the number had left in an undefined variant.
        for (bool text : {false, true}) {
            std::vector<ScriptVariant> slot(1);
            ScriptVariant source = textOf("xyz");
            ScriptVariant v(static_cast<ScriptVariantType>(c.tag));
            // A pointer or character made from its tag alone refers to nothing, so these two kinds
            // are given a target before the write.
            if (c.tag == SVT_POINTER)
                v.setPointer(&slot, 0);
            if (c.tag == SVT_STRING_CHAR)
                v.setStringChar(source, 0);
            if (text)
                v.setValue("300");
            else
                v.setValue(300);
            EXPECT_EQ(v.type(), text ? c.afterText : c.afterNumber) << "text " << text;
            // Without the type a pointer prints just the value behind it. The typed form also
            // shows which kind the slot has taken, and that is what this row is about.
            const bool typed = c.tag == SVT_POINTER;
            EXPECT_EQ(v.toText(typed), text ? c.textText : c.numberText) << "text " << text;
            // Setting a value does not mark it as changed, for any of the kinds here; assign and
            // convertTo do.
            EXPECT_FALSE(v.changed());
        }
    }
}

TEST(ScriptVariantTable, SetterTagArgument)
{
    // A tag below 16 changes the kind first; 16 and above keep it.
    ScriptVariant text = textOf("abc");
    // The text becomes a uint8 first and the number is stored second, which leaves 44 and nothing
    // of "abc".
    text.setValue(300, SVT_UINT8);
    EXPECT_EQ(text.type(), SVT_UINT8);
    EXPECT_EQ(text.toInt32(), 44);

    ScriptVariant number = valueOf(1);
    // Passing the undefined tag is no request to clear the variant: it stays an int32 and the text
    // is parsed into it.
    number.setValue(std::string("7"), SVT_UNDEFINED);
    EXPECT_EQ(number.type(), SVT_INT32);
    EXPECT_EQ(number.toInt32(), 7);

    ScriptVariant undefined;
    undefined.setValue(5, SVT_UNDEFINED); // only 255 picks the native kind
    // The number is dropped, because the kind was kept and an undefined variant has no place for
    // it.
    EXPECT_EQ(undefined.type(), SVT_UNDEFINED);

    ScriptVariant asText;
    // The float is widened to double before it is printed with 15 significant digits, which brings
    // its rounding error into view.
    asText.setValue(0.1f, SVT_STRING);
    EXPECT_EQ(asText.toString(), "0.100000001490116");
    // An int8 has to be written as a number; output that treated it as a character would give a
    // single raw byte.
    asText.setValue(std::int8_t(-5), SVT_STRING);
    EXPECT_EQ(asText.toString(), "-5");
    asText.setValue(false, SVT_STRING);
    EXPECT_EQ(asText.toString(), "false");
}

TEST(ScriptVariantTable, TextFormOfEveryKind)
{
    std::vector<ScriptVariant> slots{valueOf(std::uint16_t(9))};
    ScriptVariant ptr;
    ptr.setPointer(&slots, 0);
    ScriptVariant arr;
    arr.appendElement(valueOf("a b"));
    arr.appendElement(valueOf(std::int8_t(-1)));
    arr.appendElement(ScriptVariant());
    ScriptVariant map;
    // z is added before a on purpose: the expected text lists the members in the order they were
    // added, not sorted by name.
    map.member("z").setValue(true);
    // The member starts undefined and becomes an array with the first append, so the map prints a
    // nested list for it.
    map.member("a").appendElement(valueOf(2.5));

    struct Case
    {
        const char *name;
        ScriptVariant v;
        std::string plain;
        std::string typed;
    };
    // The large float64 has 18 digits before the point, more than the 15 that are printed, so it
    // switches to exponent form and loses its last digits. Types appear once at the front and are
    // not repeated for elements or members. Texts are printed without quotes, and an unknown tag
    // prints as the raw character, here 65 as A.
    const Case cases[] = {
        {"bool", valueOf(true), "true", "bool: true"},
        {"float32", valueOf(-2.5f), "-2.5", "float32: -2.5"},
        {"float64", valueOf(123456789012345678.0), "1.23456789012346e+17", "float64: 1.23456789012346e+17"},
        {"int8", valueOf(std::int8_t(65)), "65", "int8: 65"},
        {"uint8", valueOf(std::uint8_t(10)), "10", "uint8: 10"},
        {"int16", valueOf(std::int16_t(-300)), "-300", "int16: -300"},
        {"uint16", valueOf(std::uint16_t(65535)), "65535", "uint16: 65535"},
        {"int32", valueOf(std::int32_t(-2147483647 - 1)), "-2147483648", "int32: -2147483648"},
        {"uint32", valueOf(4294967295u), "4294967295", "uint32: 4294967295"},
        {"int64", valueOf(std::int64_t(-1)), "-1", "int64: -1"},
        {"uint64", valueOf(u64max), "18446744073709551615", "uint64: 18446744073709551615"},
        {"pointer", ptr, "9", "*ptr: [0]uint16: 9"},
        {"string", textOf("x: y"), "x: y", "string: x: y"},
        {"string_char", charOf("Q"), "Q", "string_char: Q"},
        {"array", arr, "[ a b, -1, UNDEFINED ]", "array: [ a b, -1, UNDEFINED ]"},
        {"map", map, "{ z: true, a: [ 2.5 ] }", "map: { z: true, a: [ 2.5 ] }"},
        {"undefined", ScriptVariant(), "UNDEFINED", "UNDEFINED"},
        {"tag 65", ScriptVariant(static_cast<ScriptVariantType>(65)), "Type:A", "Type:A"},
    };
    for (const Case &c : cases) {
        // The address is left out here because it would differ between runs and could not stand in
        // a table.
        EXPECT_EQ(c.v.toText(false, false), c.plain) << c.name;
        EXPECT_EQ(c.v.toText(true, false), c.typed) << c.name;
        // The text form of a non-pointer does not depend on withAddress.
        if (c.v.type() != SVT_POINTER) {
            EXPECT_EQ(c.v.toText(true, true), c.typed) << c.name;
        }
    }
}

// Converts a negative integer and a text with a fraction to the kinds that can hold either of them
// as one value.
TEST(ScriptVariantTable, ConvertToEveryKindFromNumberAndText)
{
    struct Case
    {
        std::uint8_t tag;
        std::string fromNumber; // int32 -300 converted
        std::string fromText;   // text " 12.75" converted
    };
    // An int32 source wraps where a negative floating one would clamp to 0: -300 becomes 2^32 -
    // 300 = 4294966996 as uint32 and 2^64 - 300 as uint64. The text loses its fraction in the
    // integer kinds, since reading stops at the point, and keeps its leading blank only as a
    // string.
    const Case cases[] = {
        {SVT_BOOL, "true", "true"},      {SVT_FLOAT32, "-300", "12.75"},  {SVT_FLOAT64, "-300", "12.75"},
        {SVT_INT8, "-44", "12"},         {SVT_UINT8, "212", "12"},        {SVT_INT16, "-300", "12"},
        {SVT_UINT16, "65236", "12"},     {SVT_INT32, "-300", "12"},       {SVT_UINT32, "4294966996", "12"},
        {SVT_INT64, "-300", "12"},       {SVT_UINT64, "18446744073709551316", "12"},
        {SVT_STRING, "-300", " 12.75"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(ScriptVariant::typeName(c.tag));
        ScriptVariant n = valueOf(-300);
        n.convertTo(c.tag);
        EXPECT_EQ(n.type(), c.tag);
        EXPECT_EQ(n.toText(), c.fromNumber);
        // Holds for the int32 row as well, so converting a value to the kind it already has still
        // marks it as changed.
        EXPECT_TRUE(n.changed());
        // A second variant is used because n has already lost its original kind and value.
        ScriptVariant t = textOf(" 12.75");
        t.convertTo(c.tag);
        EXPECT_EQ(t.type(), c.tag);
        EXPECT_EQ(t.toText(), c.fromText);
    }
}

// Equality of containers compares their contents, and an undefined or pointer element is never
// equal, not even to its own copy. Code that compares a container with a copy to detect changes
// has to allow for this.
TEST(ScriptVariantTable, ContainersHoldingPointersOrUndefinedEqualNothing)
{
    std::vector<ScriptVariant> slots{valueOf(1)};
    ScriptVariant p;
    p.setPointer(&slots, 0);
    struct Case
    {
        const char *name;
        ScriptVariant element;
    };
    const Case cases[] = {{"pointer", p}, {"undefined", ScriptVariant()}};
    for (const Case &c : cases) {
        ScriptVariant arr;
        arr.appendElement(valueOf(1));
        // The 1 in front of it would compare equal, so the single element under test decides the
        // result for the whole array.
        arr.appendElement(c.element);
        const ScriptVariant arrCopy = arr;
        EXPECT_FALSE(arr == arrCopy) << c.name;
        ScriptVariant map;
        // Stored with plain assignment, so the member becomes exactly this kind; setValue and
        // assign convert or follow pointers instead.
        map.member("m") = c.element;
        const ScriptVariant mapCopy = map;
        EXPECT_FALSE(map == mapCopy) << c.name;
    }
    // Without them a copy is equal.
    ScriptVariant plain;
    plain.appendElement(valueOf(1));
    plain.member("x").setValue("t"); // now a map; the elements stay unseen
    const ScriptVariant plainCopy = plain;
    // The counterpart to the rows above: it shows that those fail because of the element they
    // hold, and not because comparing copies fails as such.
    EXPECT_TRUE(plain == plainCopy);
}
