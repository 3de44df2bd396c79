/*
 * Checks how anyToScriptVariant turns a numeric type code and a CORBA::Any into a tagged
 * ScriptVariant. Two tables feed one parameterised test: the first pairs codes with matching
 * contents or with codes that have no readable value, the second pairs codes with contents of
 * another type. Each row fills a fresh any, converts it and compares the resulting type, then the
 * text. A separate test covers the lifetime of a converted string.
 */
#include "brenmoor/anytoscriptvariant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

using Korvex::anyToScriptVariant;

namespace {

struct Case
{
    const char *name;
    // Kept as int so that the rows read plainly; the test narrows it to the octet the converter
    // takes, so a row must stay within 0 to 255.
    int code;
    // Writes the value into an any the test has just made; a row that leaves it untouched tests an
    // any without a value.
    std::function<void(CORBA::Any &)> fill;
    ScriptVariantType type;
    std::string text; // toString() of the result
};

// GoogleTest finds this by argument lookup and prints the row's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class AnyCodes : public ::testing::TestWithParam<Case>
{
};

TEST_P(AnyCodes, ReadsTheNamedTypeUnderTheCodesTag)
{
    const Case &c = GetParam();
    CORBA::Any any;
    c.fill(any);
    const ScriptVariant v = anyToScriptVariant(static_cast<CORBA::Octet>(c.code), any);
    EXPECT_EQ(v.type(), c.type);
    // An undefined result is judged by its type alone, so the text in those rows is not compared.
    if (c.type != SVT_UNDEFINED) {
        EXPECT_EQ(v.toString(), c.text);
    }
}

// Rows sit at the edges of each type, where a wrong width or sign would show. The octet 0xFF is -1
// under code 3 but 255 under code 4, and 0x80 under code 3 is -128.
const Case everyCode[] = {
    {"bool_true", 0, [](CORBA::Any &a) { a <<= CORBA::Any::from_boolean(true); }, SVT_BOOL, "true"},
    {"bool_false", 0, [](CORBA::Any &a) { a <<= CORBA::Any::from_boolean(false); }, SVT_BOOL, "false"},
    {"float", 1, [](CORBA::Any &a) { a <<= CORBA::Float(1.5f); }, SVT_FLOAT32, "1.5"},
    {"double", 2, [](CORBA::Any &a) { a <<= CORBA::Double(-2.25); }, SVT_FLOAT64, "-2.25"},
    {"octet_ff_as_int8", 3, [](CORBA::Any &a) { a <<= CORBA::Any::from_octet(0xFF); }, SVT_INT8, "-1"},
    {"octet_7f_as_int8", 3, [](CORBA::Any &a) { a <<= CORBA::Any::from_octet(0x7F); }, SVT_INT8, "127"},
    {"octet_80_as_int8", 3, [](CORBA::Any &a) { a <<= CORBA::Any::from_octet(0x80); }, SVT_INT8, "-128"},
    {"octet_ff_as_uint8", 4, [](CORBA::Any &a) { a <<= CORBA::Any::from_octet(0xFF); }, SVT_UINT8, "255"},
    {"short_min", 5, [](CORBA::Any &a) { a <<= CORBA::Short(-32768); }, SVT_INT16, "-32768"},
    {"ushort_max", 6, [](CORBA::Any &a) { a <<= CORBA::UShort(65535); }, SVT_UINT16, "65535"},
    {"long_min", 7, [](CORBA::Any &a) { a <<= CORBA::Long(std::numeric_limits<std::int32_t>::min()); }, SVT_INT32,
     "-2147483648"},
    {"ulong_max", 8, [](CORBA::Any &a) { a <<= CORBA::ULong(4294967295u); }, SVT_UINT32, "4294967295"},
    {"longlong_min", 9, [](CORBA::Any &a) { a <<= CORBA::LongLong(std::numeric_limits<std::int64_t>::min()); },
     SVT_INT64, "-9223372036854775808"},
    {"ulonglong_max", 10, [](CORBA::Any &a) { a <<= CORBA::ULongLong(std::numeric_limits<std::uint64_t>::max()); },
     SVT_UINT64, "18446744073709551615"},
    {"string", 12, [](CORBA::Any &a) { a <<= "Zähler 1"; }, SVT_STRING, "Zähler 1"},
    {"empty_string", 12, [](CORBA::Any &a) { a <<= ""; }, SVT_STRING, ""},
    // Codes without a readable value do not look into the any.
    {"code_11_with_long", 11, [](CORBA::Any &a) { a <<= CORBA::Long(5); }, SVT_UNDEFINED, ""},
    {"code_13_with_string", 13, [](CORBA::Any &a) { a <<= "x"; }, SVT_UNDEFINED, ""},
    {"code_16_with_long", 16, [](CORBA::Any &a) { a <<= CORBA::Long(5); }, SVT_UNDEFINED, ""},
    {"code_255_empty", 255, [](CORBA::Any &) {}, SVT_UNDEFINED, ""},
};
// The row's name becomes part of the test's name, so it must be unique within its table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryCode, AnyCodes, ::testing::ValuesIn(everyCode),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// A sender that mixed up its codes: the value still carries the code's tag,
// and holds that kind's zero rather than anything of the wrong type.
const Case mismatched[] = {
    {"bool_from_octet", 0, [](CORBA::Any &a) { a <<= CORBA::Any::from_octet(1); }, SVT_BOOL, "false"},
    {"float_from_double", 1, [](CORBA::Any &a) { a <<= CORBA::Double(3.5); }, SVT_FLOAT32, "0"},
    {"double_from_float", 2, [](CORBA::Any &a) { a <<= CORBA::Float(3.5f); }, SVT_FLOAT64, "0"},
    {"int8_from_short", 3, [](CORBA::Any &a) { a <<= CORBA::Short(7); }, SVT_INT8, "0"},
    {"uint8_from_bool", 4, [](CORBA::Any &a) { a <<= CORBA::Any::from_boolean(true); }, SVT_UINT8, "0"},
    {"int16_from_ushort", 5, [](CORBA::Any &a) { a <<= CORBA::UShort(7); }, SVT_INT16, "0"},
    {"uint16_from_short", 6, [](CORBA::Any &a) { a <<= CORBA::Short(7); }, SVT_UINT16, "0"},
    {"int32_from_string", 7, [](CORBA::Any &a) { a <<= "42"; }, SVT_INT32, "0"},
    {"uint32_from_long", 8, [](CORBA::Any &a) { a <<= CORBA::Long(7); }, SVT_UINT32, "0"},
    {"int64_from_long", 9, [](CORBA::Any &a) { a <<= CORBA::Long(7); }, SVT_INT64, "0"},
    {"uint64_from_longlong", 10, [](CORBA::Any &a) { a <<= CORBA::LongLong(7); }, SVT_UINT64, "0"},
    {"string_from_long", 12, [](CORBA::Any &a) { a <<= CORBA::Long(42); }, SVT_STRING, ""},
    {"int32_from_empty_any", 7, [](CORBA::Any &) {}, SVT_INT32, "0"},
    {"string_from_empty_any", 12, [](CORBA::Any &) {}, SVT_STRING, ""},
};
// Runs the same test body over the second table; the different prefix keeps the two sets of test
// names apart. For example, a Long 7 under code 9 must give an int64 of 0, not a widened 7.
INSTANTIATE_TEST_SUITE_P(WrongType, AnyCodes, ::testing::ValuesIn(mismatched),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

TEST(AnyToScriptVariant, StringIsCopiedOutOfTheAny)
{
    ScriptVariant v;
    {
        // The inner scope destroys the any before the text is read; a variant that only pointed
        // into it would then refer to freed memory.
        CORBA::Any any;
        any <<= "kept after the any is gone";
        v = anyToScriptVariant(12, any);
    }
    EXPECT_EQ(v.toString(), "kept after the any is gone");
}

} // namespace
