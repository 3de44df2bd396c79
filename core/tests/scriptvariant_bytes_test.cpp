/*
 * Pins down the byte form of ScriptVariant: a tag byte, then a payload that depends on the type.
 * encode and decode wrap a ByteStream around plain byte vectors, and the tests compare exact
 * bytes, round trips, sizes and the handling of broken input. Decoded keeps the reader's own
 * result apart from the failure state of the stream, since the two can differ. The last tests hold
 * the writer to the nesting limit of the reader.
 */
#include "core/io/bytestream.h"
#include "core/tests/scriptvariantcases.h"
#include "core/values/scriptvariant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes encode(const ScriptVariant &v)
{
    // With 7 numbers go out high byte first, as the expected bytes below show; with 0, used
    // further down, the low byte comes first.
    ByteStream s(nullptr, 7);
    s << v;
    const auto *p = reinterpret_cast<const unsigned char *>(s.buffer()->data());
    // Copied out while the stream, and the buffer behind it, still exist.
    return Bytes(p, p + s.buffer()->size());
}

// Decodes `bytes` into `out`; gives the reader's result.
struct Decoded
{
    // What readFromByteStream returned. It can be true while failed is true too, as for a lone
    // int32 cut short.
    bool ok;
    bool failed;
    // Bytes not consumed, which shows whether a value read exactly its own part.
    std::ptrdiff_t left;
};

Decoded decode(const Bytes &bytes, ScriptVariant &out)
{
    std::vector<char> v(bytes.begin(), bytes.end());
    ByteBuffer b(&v);
    ByteStream s(&b, 7);
    bool ok = out.readFromByteStream(s);
    return {ok, s.failed(), b.readable()};
}

} // namespace

TEST(ScriptVariantBytes, GoldenForms)
{
    ScriptVariant arr;
    arr.appendElement(valueOf(std::int8_t(1)));
    ScriptVariant map;
    map.member("a").setValue(std::uint8_t(2));
    std::vector<ScriptVariant> slots(1);
    ScriptVariant ptr;
    // Only the tag of a pointer is written; the container and index it refers to are not part of
    // the bytes.
    ptr.setPointer(&slots, 0);
    ScriptVariant text(SVT_STRING);
    ScriptVariant noTextObject = valueOf(1);
    noTextObject.convertTo(SVT_STRING);
    ScriptVariant ch;
    ch.setStringChar(valueOf("A"), 0);

    struct Case
    {
        const char *name;
        ScriptVariant v;
        Bytes bytes;
    };
    // Text lengths count the closing zero, so "ab" is written with length 3 and an empty text with
    // 1. Arrays and maps carry a four-byte count, and each member puts its name, in the same
    // length form but without a tag, before its value.
    const Case cases[] = {
        {"int32 5", valueOf(5), {0x07, 0, 0, 0, 5}},
        {"bool true", valueOf(true), {0x00, 1}},
        {"bool false", valueOf(false), {0x00, 0}},
        {"double 1.0", valueOf(1.0), {0x02, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"float 1.0", valueOf(1.0f), {0x01, 0x3F, 0x80, 0, 0}},
        {"int8 -1", valueOf(std::int8_t(-1)), {0x03, 0xFF}},
        {"uint8 200", valueOf(std::uint8_t(200)), {0x04, 200}},
        {"int16 -2", valueOf(std::int16_t(-2)), {0x05, 0xFF, 0xFE}},
        {"uint16", valueOf(std::uint16_t(0x1234)), {0x06, 0x12, 0x34}},
        {"uint32", valueOf(0x01020304u), {0x08, 1, 2, 3, 4}},
        {"int64 -1", valueOf(std::int64_t(-1)), {0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"uint64", valueOf(std::uint64_t(0x0102030405060708)), {0x0A, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"text ab", valueOf("ab"), {0x0C, 0, 0, 0, 3, 'a', 'b', 0}},
        {"empty text", text, {0x0C, 0, 0, 0, 1, 0}},
        {"text from number", noTextObject, {0x0C, 0, 0, 0, 2, '1', 0}},
        {"undefined by tag", ScriptVariant(SVT_UNDEFINED), {0x10}},
        {"char", ch, {0x0D, 'A'}},
        {"null char", ScriptVariant(SVT_STRING_CHAR), {0x0D, 0}},
        {"array of int8 1", arr, {0x0E, 0, 0, 0, 1, 0x03, 0x01}},
        {"map a = uint8 2", map, {0x0F, 0, 0, 0, 1, 0, 0, 0, 2, 'a', 0, 0x04, 0x02}},
        {"undefined", ScriptVariant(), {0x10}},
        {"pointer", ptr, {0x0B}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(encode(c.v), c.bytes) << c.name;
        ScriptVariant back;
        Decoded d = decode(c.bytes, back);
        EXPECT_TRUE(d.ok) << c.name;
        EXPECT_FALSE(d.failed) << c.name;
        EXPECT_EQ(d.left, 0) << c.name;
        EXPECT_EQ(back.type(), c.v.type()) << c.name;
        // A character loses its content on reading: 0D 41 comes back with the right type but is
        // written as 0D 00. The other forms must be reproduced byte for byte.
        const Bytes again = c.v.type() == SVT_STRING_CHAR ? Bytes{0x0D, 0} : c.bytes;
        EXPECT_EQ(encode(back), again) << c.name;
    }
}

TEST(ScriptVariantBytes, TextWithoutObjectIsWrittenEmpty)
{
    // A text whose reading failed has the string tag but no text object.
    ScriptVariant none;
    // Length 0 has no room even for the closing zero, so reading fails after the type has been
    // set.
    decode({0x0C, 0, 0, 0, 0}, none);
    ASSERT_EQ(none.type(), SVT_STRING);
    EXPECT_EQ(encode(none), (Bytes{0x0C, 0, 0, 0, 1, 0}));
    EXPECT_EQ(none.byteSize(), 1u);
    EXPECT_EQ(none.toString(), "");
}

TEST(ScriptVariantBytes, RoundTripOfNestedValue)
{
    ScriptVariant v;
    v.member("z").setValue(-3);
    v.member("list").appendElement(valueOf(2.25));
    v.member("list").appendElement(valueOf("text"));
    v.member("list").appendElement(valueOf(std::uint64_t(1) << 63));
    // "b" is added before "a" on purpose: the names must come back in the order they were added,
    // not sorted.
    v.member("inner").member("b").setValue(true);
    v.member("inner").member("a").setValue(1.5f);
    ScriptVariant back;
    Decoded d = decode(encode(v), back);
    ASSERT_TRUE(d.ok);
    EXPECT_FALSE(d.failed);
    EXPECT_TRUE(back == v);
    EXPECT_EQ(back.memberNames(), v.memberNames());
    EXPECT_EQ(back.findMember("inner").memberNames(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(back.toText(), v.toText());
}

TEST(ScriptVariantBytes, ByteSize)
{
    // The map takes 39 bytes: 5 for tag and count, 9 + 9 for "name" and its text, 6 + 10 for "n"
    // and its array. The outer array adds 5 of its own and 8 for "xy", 52 in all. Text inside a
    // container thus counts in full, unlike a text on its own.
    ScriptVariant map;
    map.member("name").setValue("abc");
    map.member("n").appendElement(valueOf(std::int16_t(1)));
    map.member("n").appendElement(ScriptVariant(SVT_STRING_CHAR));
    ScriptVariant arr;
    arr.appendElement(map);
    arr.appendElement(valueOf("xy"));
    std::vector<ScriptVariant> slots(1);
    ScriptVariant ptr;
    ptr.setPointer(&slots, 0);

    // Exact for scalars, pointers, arrays, maps and undefined values.
    for (const ScriptVariant &v : {valueOf(true), valueOf(1.0f), valueOf(1.0), valueOf(std::int8_t(1)),
                                   valueOf(std::uint16_t(1)), valueOf(1), valueOf(std::uint64_t(1)), ptr,
                                   map, arr, ScriptVariant()})
        EXPECT_EQ(v.byteSize(), encode(v).size()) << v.toText(true);
    // A top-level text counts 1 + its length and a character 1.
    EXPECT_EQ(valueOf("abc").byteSize(), 4u);
    // Tag 1, length 4, three letters and the closing zero make 9, against the 4 that byteSize
    // gives.
    EXPECT_EQ(encode(valueOf("abc")).size(), 9u);
    EXPECT_EQ(ScriptVariant(SVT_STRING_CHAR).byteSize(), 1u);
    // A type without a known payload counts its tag alone.
    EXPECT_EQ(ScriptVariant(static_cast<ScriptVariantType>(40)).byteSize(), 1u);
}

TEST(ScriptVariantBytes, ReadingEdgeCases)
{
    ScriptVariant v;
    Decoded d = decode({0x0B}, v);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(v.type(), SVT_POINTER);
    EXPECT_THROW(v.toInt32(), std::domain_error); // points nowhere

    // The second byte would be an int32 tag, but it belongs to whatever follows the pointer.
    d = decode({0x0B, 0x07}, v);
    EXPECT_EQ(d.left, 1); // nothing more read after a pointer

    ScriptVariant s;
    d = decode({0x0C, 0, 0, 0, 0}, s);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(s.type(), SVT_STRING);

    ScriptVariant i;
    d = decode({0x07, 0, 0}, i);
    EXPECT_TRUE(d.ok); // scalars cut short are left to the caller's check
    EXPECT_TRUE(d.failed);
    EXPECT_EQ(i.type(), SVT_INT32);
    EXPECT_EQ(i.toInt32(), 0);

    ScriptVariant dup;
    // Both members of the same name are kept, and the lookup finds the later one, 2.
    d = decode({0x0F, 0, 0, 0, 2, 0, 0, 0, 2, 'k', 0, 0x03, 1, 0, 0, 0, 2, 'k', 0, 0x03, 2}, dup);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(dup.memberNames(), (std::vector<std::string>{"k", "k"}));
    EXPECT_EQ(dup.findMember("k").toInt32(), 2);

    ScriptVariant high;
    // An unknown tag is taken as a type with no payload, not as an error.
    d = decode({0x2A}, high);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(high.type(), 0x2A);

    ScriptVariant boolTwo;
    // Any value but 0 is not kept as such: 2 reads as true and is written back as 1.
    d = decode({0x00, 0x02}, boolTwo);
    EXPECT_TRUE(boolTwo.toBool());
    EXPECT_EQ(encode(boolTwo), (Bytes{0x00, 0x01}));

    ScriptVariant nothing;
    // With no input there is not even a tag, and the value stays undefined.
    d = decode({}, nothing);
    EXPECT_TRUE(d.failed);
    EXPECT_EQ(nothing.type(), SVT_UNDEFINED);
}

TEST(ScriptVariantBytes, BrokenInputIsRefused)
{
    struct Case
    {
        const char *name;
        Bytes bytes;
    };
    // 101 nested arrays of one element each, then an int8.
    Bytes tooDeep;
    for (int i = 0; i < ScriptVariant::maxNesting + 1; ++i)
        tooDeep.insert(tooDeep.end(), {0x0E, 0, 0, 0, 1});
    tooDeep.insert(tooDeep.end(), {0x03, 1});
    // Counts and lengths are checked against the bytes present, up to all ones. Inside a container
    // a scalar cut short also makes the reader return false, unlike the lone int32 in
    // ReadingEdgeCases, so ok and failed agree for every case here.
    const Case cases[] = {
        {"array count beyond the bytes", {0x0E, 0xFF, 0xFF, 0xFF, 0xFF, 0x10}},
        {"array count cut short", {0x0E, 0, 0}},
        {"map count beyond the bytes", {0x0F, 0, 0, 0, 2, 0, 0, 0, 2, 'k', 0, 0x10}},
        {"map count all ones", {0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 'k', 0, 0x10}},
        {"element cut short", {0x0E, 0, 0, 0, 2, 0x07, 0, 0, 0, 1, 0x07, 0}},
        {"element text broken", {0x0E, 0, 0, 0, 1, 0x0C, 0, 0, 0, 9, 'a'}},
        {"member name zero length", {0x0F, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10}},
        {"member name past end", {0x0F, 0, 0, 0, 1, 0, 0, 0x10, 0, 'k', 0x10}},
        {"member value cut short", {0x0F, 0, 0, 0, 1, 0, 0, 0, 2, 'k', 0, 0x09, 1, 2}},
        {"text length above 2^31", {0x0C, 0x80, 0, 0, 1, 'a', 0}},
        {"nesting too deep", tooDeep},
    };
    for (const Case &c : cases) {
        ScriptVariant v;
        Decoded d = decode(c.bytes, v);
        EXPECT_FALSE(d.ok) << c.name;
        EXPECT_TRUE(d.failed) << c.name;
    }

    // One level less than the limit is fine.
    Bytes deepest;
    // Only the containers count towards the limit; the int8 in the middle adds no level.
    for (int i = 0; i < ScriptVariant::maxNesting; ++i)
        deepest.insert(deepest.end(), {0x0E, 0, 0, 0, 1});
    deepest.insert(deepest.end(), {0x03, 1});
    ScriptVariant v;
    Decoded d = decode(deepest, v);
    EXPECT_TRUE(d.ok);
    EXPECT_FALSE(d.failed);
}

TEST(ScriptVariantBytes, DecodingStartsFromAFreshValue)
{
    std::vector<ScriptVariant> slots{valueOf(1)};
    ScriptVariant v;
    // Gives the value leftovers of several kinds at once, a pointer target, elements, a member and
    // a text, so that the checks below can see whether any of them outlives the decoding.
    v.setPointer(&slots, 0);
    v.resizeArray(4);
    v.member("old").setValue(1);
    v.setValue("text");
    v.setChanged(true);

    Decoded d = decode({0x0B}, v);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(v.type(), SVT_POINTER);
    EXPECT_THROW(v.deref(), std::domain_error); // not the earlier container
    EXPECT_EQ(v.arraySize(), 0u);
    EXPECT_TRUE(v.memberNames().empty());
    EXPECT_TRUE(v.changed()); // not part of the content

    // A text read over a value that shares its text object leaves the
    // sharer alone.
    ScriptVariant a = valueOf("shared");
    // The copy may share the text object of a, so reading into a has to leave that object
    // unchanged.
    ScriptVariant b = a;
    d = decode({0x0C, 0, 0, 0, 2, 'x', 0}, a);
    EXPECT_EQ(a.toString(), "x");
    EXPECT_EQ(b.toString(), "shared");

    // An undefined value that still holds an earlier number: a scalar cut
    // short reads as zero, not as the old number.
    ScriptVariant n;
    n.setValue(77);
    // The change of type leaves the old 77 stored, which a careless read of too few bytes would
    // bring back.
    n.convertTo(SVT_UNDEFINED);
    d = decode({0x07, 0}, n);
    EXPECT_TRUE(d.failed);
    EXPECT_EQ(n.toInt32(), 0);
}

TEST(ScriptVariantBytes, StreamOperatorsAndOtherModes)
{
    ByteStream s(nullptr, 0);
    ScriptVariant v = valueOf(0x01020304);
    s << v << valueOf("q");
    const auto *p = reinterpret_cast<const unsigned char *>(s.buffer()->data());
    // The tag comes first in this mode too; only the bytes of the number are reversed.
    EXPECT_EQ(Bytes(p, p + 5), (Bytes{0x07, 4, 3, 2, 1}));
    ScriptVariant a, b;
    // Both values were written to one stream, so b reads correctly only if a consumed exactly its
    // own bytes.
    s >> a >> b;
    EXPECT_EQ(a.toInt32(), 0x01020304);
    EXPECT_EQ(b.toString(), "q");
}

namespace {

// `levels` arrays or maps, each holding the next, around an int32.
ScriptVariant nestedValue(int levels, bool maps)
{
    ScriptVariant value = valueOf(std::int32_t(7));
    // Builds from the inside out: two levels of arrays give [[7]], and zero levels give the plain
    // int32.
    for (int i = 0; i < levels; ++i) {
        ScriptVariant outer;
        if (maps)
            outer.member("m") = value;
        else
            outer.appendElement(value);
        value = std::move(outer);
    }
    return value;
}

} // namespace

// One depth limit on both sides: what the writer writes reads back whole,
// and a value deeper than the reader takes is refused when written, with
// nothing of it in the stream.
TEST(ScriptVariantBytes, WriterTakesTheNestingTheReaderTakes)
{
    ScriptVariant deepInside;
    deepInside.member("x") = valueOf(std::int8_t(1));
    // The map is a level itself, so the arrays at the limit below it go one too deep. "x" comes
    // first and could be written without trouble, which would leave partial bytes if the depth
    // were noticed only on the way.
    deepInside.member("deep") = nestedValue(ScriptVariant::maxNesting, false);
    struct Case
    {
        const char *name;
        ScriptVariant value;
        bool written;
    };
    const Case cases[] = {
        {"arrays at the limit", nestedValue(ScriptVariant::maxNesting, false), true},
        {"maps at the limit", nestedValue(ScriptVariant::maxNesting, true), true},
        {"arrays past the limit", nestedValue(ScriptVariant::maxNesting + 1, false), false},
        {"maps past the limit", nestedValue(ScriptVariant::maxNesting + 1, true), false},
        {"too deep below a member", deepInside, false},
        {"scalar", valueOf(std::int32_t(5)), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.fitsByteForm(), c.written);
        std::vector<char> bytes;
        ByteBuffer buffer(&bytes);
        ByteStream out(&buffer, 7);
        // A byte already in the stream: after a refusal it must be the only one there, which shows
        // that the writer added nothing.
        out.put8(0xAB);
        EXPECT_EQ(c.value.writeToByteStream(out), c.written);
        if (!c.written) {
            EXPECT_EQ(buffer.size(), 1);
            continue;
        }
        // Takes the mark off again so that reading starts at the tag of the value.
        std::uint8_t mark = 0;
        out.get8(mark);
        ScriptVariant back;
        EXPECT_TRUE(back.readFromByteStream(out));
        EXPECT_FALSE(out.failed());
        EXPECT_EQ(buffer.readable(), 0);
        EXPECT_EQ(encode(back), encode(c.value));
    }
}
