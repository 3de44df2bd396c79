/*
 * Checks the conversions between the Korvex record TTag and the protobuf message TagValue, layer
 * by layer. The first tests compare the two type numberings, the next ones try variantToTagText
 * and tagTextToVariant on single values, and the last ones convert whole records with
 * tTagToTagValue and tagValueToTTag. Values travel as text beside a type code, so much of the code
 * is about exact text and about malformed or out-of-range input. Table rows pair an input with its
 * expected result, and small helpers build the variants they hold.
 */
#include "orlanthe/protocol/tagvalueconversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace Korvex;
namespace proto = korvex::scadaserver::proto;

namespace {

// The static type of the argument decides the variant's tag, so the casts in the tables are part
// of the expectation: of(0.1f) is a 32-bit float and of(0.1) a 64-bit one.
template <typename T> ScriptVariant of(T value)
{
    ScriptVariant v;
    v.setValue(value);
    return v;
}

ScriptVariant arrayValue()
{
    ScriptVariant v;
    v.appendElement(of(std::int32_t(1)));
    return v;
}

ScriptVariant mapValue()
{
    ScriptVariant v;
    v.member("a") = of(std::int32_t(1));
    return v;
}

struct TypeCase
{
    int tag;
    proto::TagValueType type;
};

} // namespace

TEST(TagValueConversions, TagToTypeTable)
{
    // The two numberings differ, so a cast cannot replace the lookup: tag 1 is a 32-bit float,
    // while type code 1 is TYPE_BOOL. Tags without a wire type, such as 11 and 13, give
    // TYPE_UNKNOWN.
    const TypeCase cases[] = {
        {0, proto::TYPE_BOOL},     {1, proto::TYPE_FLOAT32}, {2, proto::TYPE_FLOAT64},
        {3, proto::TYPE_INT8},     {4, proto::TYPE_UINT8},   {5, proto::TYPE_INT16},
        {6, proto::TYPE_UINT16},   {7, proto::TYPE_INT32},   {8, proto::TYPE_UINT32},
        {9, proto::TYPE_INT64},    {10, proto::TYPE_UINT64}, {11, proto::TYPE_UNKNOWN},
        {12, proto::TYPE_STRING},  {13, proto::TYPE_UNKNOWN}, {14, proto::TYPE_UNKNOWN},
        {15, proto::TYPE_UNKNOWN}, {16, proto::TYPE_UNKNOWN}, {17, proto::TYPE_UNKNOWN},
        {255, proto::TYPE_UNKNOWN}, {-1, proto::TYPE_UNKNOWN},
    };
    for (const TypeCase &c : cases)
        EXPECT_EQ(tagValueTypeOf(c.tag), c.type) << "tag " << c.tag;
}

TEST(TagValueConversions, TypeToTagTable)
{
    // expected[10] is 1 because TYPE_FLOAT32=10 maps to tag 1. Code 0 gives 16, the undefined tag.
    const int expected[] = {16, 0, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 12}; // by type code 0..12
    for (int code = 0; code <= 12; ++code)
        EXPECT_EQ(int(variantTagOf(code)), expected[code]) << "code " << code;
    for (int code : {13, 16, 99, -1, 1 << 30})
        EXPECT_EQ(variantTagOf(code), SVT_UNDEFINED) << "code " << code;
}

TEST(TagValueConversions, TextOfEveryKind)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        ScriptVariant value;
        // Floating text must be short and still exact: 0.1f gives "0.1", not the digits of the
        // float widened to double. 8-bit integers must print as numbers, not as characters.
        const char *text;
    } cases[] = {
        {of(true), "true"},
        {of(false), "false"},
        {of(0.1f), "0.1"},
        // Six significant digits would send 1.23457e+06: a changed setpoint.
        {of(1234567.0f), "1234567"},
        {of(-0.5f), "-0.5"},
        {of(1e20f), "1e+20"},
        {of(float(nan)), "nan"},
        {of(float(-inf)), "-inf"},
        {of(2.5), "2.5"},
        {of(123456789.0), "123456789"},
        {of(3.14159265), "3.14159265"},
        {of(0.1), "0.1"},
        {of(1e-7), "1e-07"},
        {of(1e300), "1e+300"},
        {of(inf), "inf"},
        {of(nan), "nan"},
        {of(std::int8_t(-128)), "-128"},
        {of(std::uint8_t(255)), "255"},
        {of(std::int16_t(-32768)), "-32768"},
        {of(std::uint16_t(65535)), "65535"},
        {of(std::numeric_limits<std::int32_t>::min()), "-2147483648"},
        {of(std::numeric_limits<std::uint32_t>::max()), "4294967295"},
        {of(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {of(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {of(std::string("plain text")), "plain text"},
        {of(std::string()), ""},
        {of(std::string("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC")), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
        // Not UTF-8: the peer would refuse the whole message.
        {of(std::string("a\xFF" "b")), "a\xEF\xBF\xBD" "b"},
        {arrayValue(), ""},
        {mapValue(), ""},
        {ScriptVariant(SVT_POINTER), ""},
        {ScriptVariant(SVT_STRING_CHAR), ""},
        {ScriptVariant(), ""},
    };
    // An array, a map and an empty string all give "", so the text alone cannot tell them apart;
    // the type sent beside it does.
    for (const auto &c : cases)
        EXPECT_EQ(variantToTagText(c.value), c.text) << "tag " << int(c.value.type());
}

TEST(TagValueConversions, FloatingTextReadsBackToTheSameValue)
{
    // These are hard cases for text: fractions without a finite binary form, the largest float,
    // and denormals, which a parser with strict range checks may refuse as underflow.
    const float floats[] = {0.1f, 1.0f / 3.0f, 1234567.0f, 16777215.0f, 3.4028235e38f,
                            std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                            -7.006492e-45f, 123.456f};
    for (float f : floats) {
        const ScriptVariant back = tagTextToVariant(SVT_FLOAT32, variantToTagText(of(f)));
        ASSERT_EQ(back.type(), SVT_FLOAT32) << f;
        EXPECT_EQ(std::memcmp(&f, back.scalarData(), sizeof f), 0) << variantToTagText(of(f));
    }
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; the literal itself rounds to
    // 9007199254740992, and that value has to come back.
    const double doubles[] = {0.1, 1.0 / 3.0, 123456789.123456789, 1.7976931348623157e308,
                              std::numeric_limits<double>::min(), 5e-324, -2.2250738585072009e-308,
                              9007199254740993.0};
    for (double d : doubles) {
        const ScriptVariant back = tagTextToVariant(SVT_FLOAT64, variantToTagText(of(d)));
        ASSERT_EQ(back.type(), SVT_FLOAT64) << d;
        EXPECT_EQ(std::memcmp(&d, back.scalarData(), sizeof d), 0) << variantToTagText(of(d));
    }
}

namespace {

struct ParseCase
{
    int tag;
    const char *text;
    ScriptVariant expected; // undefined: the parse must fail
};

// The type is compared first; a failed ASSERT leaves only this helper, so the calling loop goes on
// with the next row. The trace names the row, since the failures all report a line in here.
void expectParse(const ParseCase &c)
{
    const ScriptVariant got = tagTextToVariant(c.tag, c.text);
    SCOPED_TRACE(std::string("tag ") + std::to_string(c.tag) + " text \"" + c.text + "\"");
    ASSERT_EQ(got.type(), c.expected.type());
    if (c.expected.type() != SVT_UNDEFINED) {
        EXPECT_TRUE(got == c.expected) << got.toText(true);
    }
}

} // namespace

TEST(TagValueConversions, BoolAndStringFromText)
{
    // Only the exact texts "1" and "true" give true. The other bool rows give false and not
    // undefined, unlike malformed numbers. Strings are taken as they are, blanks included.
    const ParseCase cases[] = {
        {SVT_BOOL, "1", of(true)},       {SVT_BOOL, "true", of(true)},   {SVT_BOOL, "True", of(false)},
        {SVT_BOOL, "yes", of(false)},    {SVT_BOOL, "", of(false)},      {SVT_BOOL, " 1", of(false)},
        {SVT_BOOL, "true ", of(false)},  {SVT_BOOL, "0", of(false)},
        {SVT_STRING, "any text", of(std::string("any text"))},
        {SVT_STRING, "", of(std::string())},
        {SVT_STRING, " 12 ", of(std::string(" 12 "))},
    };
    for (const ParseCase &c : cases)
        expectParse(c);
}

TEST(TagValueConversions, SignedIntegersFromText)
{
    const ScriptVariant undefined;
    // Blanks before the number are skipped and text after it is ignored; no digits at all means
    // failure. The narrow types are read as 32-bit first and then cut down: 200 as int8 becomes
    // 200 - 256 = -56, and 40000 as int16 becomes 40000 - 65536 = -25536. Reading is decimal, so
    // "0x10" stops at the x and gives 0.
    const ParseCase cases[] = {
        {SVT_INT8, "200", of(std::int8_t(-56))},
        {SVT_INT8, "-128", of(std::int8_t(-128))},
        {SVT_INT8, "  -5xyz", of(std::int8_t(-5))},
        {SVT_INT16, "40000", of(std::int16_t(-25536))},
        {SVT_INT16, "-32768", of(std::int16_t(-32768))},
        {SVT_INT32, "12abc", of(std::int32_t(12))},
        {SVT_INT32, "abc", undefined},
        {SVT_INT32, "", undefined},
        {SVT_INT32, "-", undefined},
        {SVT_INT32, "+-1", undefined},
        {SVT_INT32, "- 1", undefined},
        {SVT_INT32, "+7", of(std::int32_t(7))},
        {SVT_INT32, " \t\n\v\f\r42", of(std::int32_t(42))},
        {SVT_INT32, "0x10", of(std::int32_t(0))},
        {SVT_INT32, "2147483647", of(std::int32_t(2147483647))},
        {SVT_INT32, "2147483648", undefined},
        {SVT_INT32, "-2147483648", of(std::numeric_limits<std::int32_t>::min())},
        {SVT_INT32, "-2147483649", undefined},
        {SVT_INT32, "99999999999999999999999", undefined},
        {SVT_INT8, "2147483648", undefined}, // the 32-bit reading fails first
        {SVT_INT64, "9223372036854775807", of(std::numeric_limits<std::int64_t>::max())},
        {SVT_INT64, "-9223372036854775808", of(std::numeric_limits<std::int64_t>::min())},
        {SVT_INT64, "9223372036854775808", undefined},
        {SVT_INT64, "-9223372036854775809", undefined},
        {SVT_INT64, "-00000000000000000000042", of(std::int64_t(-42))},
    };
    for (const ParseCase &c : cases)
        expectParse(c);
}

TEST(TagValueConversions, UnsignedIntegersFromText)
{
    const ScriptVariant undefined;
    // A minus sign is accepted and wraps modulo 2^32 or 2^64, so "-4294967295" gives 1. The limit
    // applies to the digits before negation, which is why "-4294967296" fails. Narrow types keep
    // the low bits: 300 - 256 = 44 and 70000 - 65536 = 4464.
    const ParseCase cases[] = {
        {SVT_UINT8, "300", of(std::uint8_t(44))},
        {SVT_UINT8, "-1", of(std::uint8_t(255))},
        {SVT_UINT16, "70000", of(std::uint16_t(4464))},
        {SVT_UINT32, "-1", of(std::uint32_t(4294967295u))},
        {SVT_UINT32, "4294967295", of(std::uint32_t(4294967295u))},
        {SVT_UINT32, "4294967296", undefined},
        {SVT_UINT32, "-4294967295", of(std::uint32_t(1))},
        {SVT_UINT32, "-4294967296", undefined},
        {SVT_UINT32, "7 apples", of(std::uint32_t(7))},
        {SVT_UINT32, "apples", undefined},
        {SVT_UINT8, "4294967296", undefined},
        {SVT_UINT64, "18446744073709551615", of(std::numeric_limits<std::uint64_t>::max())},
        {SVT_UINT64, "18446744073709551616", undefined},
        {SVT_UINT64, "-1", of(std::numeric_limits<std::uint64_t>::max())},
        {SVT_UINT64, "+5", of(std::uint64_t(5))},
    };
    for (const ParseCase &c : cases)
        expectParse(c);
}

TEST(TagValueConversions, FloatingFromText)
{
    const ScriptVariant undefined;
    // Overflow is a failure and not infinity: 1e39 exceeds the largest float, about 3.4e38. Text
    // that spells infinity, such as "-inf", is accepted.
    const ParseCase cases[] = {
        {SVT_FLOAT32, "0.1", of(0.1f)},
        {SVT_FLOAT32, "  -2.5e3x", of(-2500.0f)},
        {SVT_FLOAT32, ".5", of(0.5f)},
        {SVT_FLOAT32, "+1.5", of(1.5f)},
        {SVT_FLOAT32, "1e39", undefined},
        {SVT_FLOAT32, "abc", undefined},
        {SVT_FLOAT32, "", undefined},
        {SVT_FLOAT32, "+-1", undefined},
        {SVT_FLOAT64, "3.14159265", of(3.14159265)},
        {SVT_FLOAT64, "1e308", of(1e308)},
        {SVT_FLOAT64, "1e309", undefined},
        {SVT_FLOAT64, "-1e309", undefined},
        {SVT_FLOAT64, "12,5", of(12.0)}, // the decimal point never follows the locale
        {SVT_FLOAT64, "-inf", of(-std::numeric_limits<double>::infinity())},
    };
    for (const ParseCase &c : cases)
        expectParse(c);
    // NaN is unequal even to itself, so it is tested with isnan here and not by equality in
    // expectParse.
    const ScriptVariant nan = tagTextToVariant(SVT_FLOAT64, "nan");
    ASSERT_EQ(nan.type(), SVT_FLOAT64);
    EXPECT_TRUE(std::isnan(nan.toDouble()));
}

TEST(TagValueConversions, TagsWithoutTextFormGiveUndefined)
{
    for (int tag : {11, 13, 14, 15, 16, 99, -1})
        EXPECT_EQ(tagTextToVariant(tag, "1").type(), SVT_UNDEFINED) << tag;
}

TEST(TagValueConversions, TTagToTagValue)
{
    TTag tag;
    tag.uid = 0xFFFFFFFFu;
    tag.value = of(std::string("text"));
    tag.valueType = SVT_INT32; // not read: the value's own tag decides
    tag.quality = 0xFFFF;
    tag.time.microseconds = -5;
    tag.time.invalid = true;
    proto::TagValue out;
    // Set beforehand to show that tTagToTagValue leaves address and name alone. A caller who
    // reuses a message must reset them itself.
    out.set_address(77);
    out.set_name("kept");
    tTagToTagValue(tag, out);
    // The uid is unsigned in the record and int32 in the message; its 32 bits are kept, so
    // 0xFFFFFFFF reads as -1.
    EXPECT_EQ(out.unique(), -1);
    EXPECT_EQ(out.type(), proto::TYPE_STRING);
    EXPECT_EQ(out.value(), "text");
    EXPECT_EQ(out.quality(), 65535);
    EXPECT_EQ(out.timestamp_us(), -5);
    EXPECT_TRUE(out.time_invalid());
    EXPECT_EQ(out.address(), 77);
    EXPECT_EQ(out.name(), "kept");

    TTag arrayTag;
    arrayTag.value = arrayValue();
    arrayTag.time = TagTime(true);
    // The same message is used again, so the text and the invalid flag from the first call must be
    // overwritten, even by empty and false.
    tTagToTagValue(arrayTag, out);
    EXPECT_EQ(out.type(), proto::TYPE_UNKNOWN);
    EXPECT_EQ(out.value(), "");
    EXPECT_EQ(out.quality(), 32);
    EXPECT_EQ(out.timestamp_us(), arrayTag.time.microseconds);
    EXPECT_FALSE(out.time_invalid());
}

TEST(TagValueConversions, TimeValidityFromTagValue)
{
    // A time is invalid when the flag is set or the stamp is zero or negative; 0 is also what an
    // absent field yields in proto3. The stamp itself is passed on unchanged even then.
    const struct
    {
        std::int64_t stamp;
        bool flagged;
        bool invalid;
    } cases[] = {
        {0, false, true},
        {-1, false, true},
        {std::numeric_limits<std::int64_t>::min(), false, true},
        {1, false, false},
        {1, true, true},
        {1700000000000000, false, false},
        {std::numeric_limits<std::int64_t>::max(), false, false},
    };
    for (const auto &c : cases) {
        proto::TagValue in;
        in.set_timestamp_us(c.stamp);
        in.set_time_invalid(c.flagged);
        TTag out;
        tagValueToTTag(in, out);
        EXPECT_EQ(out.time.microseconds, c.stamp);
        EXPECT_EQ(out.time.invalid, c.invalid) << c.stamp << " flagged " << c.flagged;
    }
}

TEST(TagValueConversions, QualityKeepsItsLow16Bits)
{
    // Higher bits are dropped without an error: 65728 = 65536 + 192 becomes 192, and 65536 becomes
    // 0, which the schema calls QUALITY_BAD.
    const struct
    {
        std::int32_t received;
        std::uint16_t kept;
    } cases[] = {{192, 192}, {65728, 192}, {-1, 65535}, {65536, 0}, {16384, 16384}};
    for (const auto &c : cases) {
        proto::TagValue in;
        in.set_quality(c.received);
        TTag out;
        tagValueToTTag(in, out);
        EXPECT_EQ(out.quality, c.kept) << c.received;
    }
}

TEST(TagValueConversions, TagValueToTTagSetsValueTypeEvenWhenTheTextFails)
{
    // valueType comes from the declared type and value from the text, so after a failed parse the
    // record still tells which kind was meant. An unknown type makes both undefined.
    const struct
    {
        int type;
        const char *text;
        ScriptVariantType valueTag;
        std::uint32_t valueType;
    } cases[] = {
        {proto::TYPE_INT32, "abc", SVT_UNDEFINED, SVT_INT32},
        {proto::TYPE_UINT32, "4294967296", SVT_UNDEFINED, SVT_UINT32},
        {proto::TYPE_FLOAT32, "", SVT_UNDEFINED, SVT_FLOAT32},
        {proto::TYPE_INT32, "12", SVT_INT32, SVT_INT32},
        {proto::TYPE_UNKNOWN, "12", SVT_UNDEFINED, SVT_UNDEFINED},
        {99, "12", SVT_UNDEFINED, SVT_UNDEFINED},
    };
    for (const auto &c : cases) {
        proto::TagValue in;
        in.set_unique(-2);
        in.set_type(proto::TagValueType(c.type));
        in.set_value(c.text);
        in.set_address(5);
        in.set_name("ignored");
        TTag out;
        tagValueToTTag(in, out);
        EXPECT_EQ(out.value.type(), c.valueTag) << c.type << " " << c.text;
        EXPECT_EQ(out.valueType, c.valueType) << c.type << " " << c.text;
        EXPECT_EQ(out.uid, 0xFFFFFFFEu);
        // Fields the message does not carry keep the record's defaults.
        EXPECT_EQ(out.aux1, 0u);
        EXPECT_EQ(out.aux2, 256u);
        EXPECT_EQ(out.aux3, 0u);
        EXPECT_EQ(out.aux4, 1.0);
        EXPECT_EQ(out.aux5, 0.0);
        EXPECT_TRUE(out.aux6);
    }
}

TEST(TagValueConversions, EveryKindSurvivesBothWays)
{
    // One value for each type code from 1 to 12, chosen so that lost signedness shows: uint8 200
    // would come back as -56 if read as int8.
    const ScriptVariant values[] = {
        of(true), of(-1.5f), of(0.1), of(std::int8_t(-7)), of(std::uint8_t(200)),
        of(std::int16_t(-300)), of(std::uint16_t(60000)), of(std::int32_t(-70000)),
        of(std::uint32_t(4000000000u)), of(std::int64_t(-5000000000LL)),
        of(std::uint64_t(18000000000000000000ULL)), of(std::string("caf\xC3\xA9")),
    };
    for (const ScriptVariant &v : values) {
        TTag tag;
        tag.uid = 42;
        tag.value = v;
        tag.quality = 192;
        tag.time.microseconds = 1700000000123456;
        tag.time.invalid = false;
        // valueType is not set on tag, so the later check on back.valueType shows that it was
        // derived from the value's own type on the way out.
        proto::TagValue wire;
        tTagToTagValue(tag, wire);
        TTag back;
        tagValueToTTag(wire, back);
        EXPECT_EQ(back.uid, 42u);
        EXPECT_EQ(back.value.type(), v.type());
        EXPECT_TRUE(back.value == v) << back.value.toText(true) << " vs " << v.toText(true);
        EXPECT_EQ(back.valueType, std::uint32_t(v.type()));
        EXPECT_EQ(back.quality, 192);
        EXPECT_EQ(back.time.microseconds, 1700000000123456);
        EXPECT_FALSE(back.time.invalid);
    }
}
