#include "orlanthe/protocol/utf8repair.h"

#include <gtest/gtest.h>

using namespace Korvex;

namespace {

const std::string R = "\xEF\xBF\xBD"; // U+FFFD

} // namespace

TEST(Utf8Repair, WellFormedTextIsKept)
{
    const std::string texts[] = {
        "",
        "plain ascii",
        std::string("nul\0inside", 10),
        "\xC2\x80\xDF\xBF",                 // two-byte bounds
        "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", // three-byte bounds around the surrogates
        "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", // U+10000 and U+10FFFF
    };
    for (const std::string &t : texts) {
        EXPECT_TRUE(isWellFormedUtf8(t)) << t;
        EXPECT_EQ(repairUtf8(t), t);
    }
}

TEST(Utf8Repair, EachIllFormedPartBecomesOneReplacement)
{
    const struct
    {
        std::string in;
        std::string out;
    } cases[] = {
        {"a\x80" "b", "a" + R + "b"},                    // stray continuation
        {"\xC0\xAF", R + R},                             // overlong lead bytes are never valid
        {"\xC1\xBF", R + R},
        {"\xE0\x80\x80", R + R + R},                     // overlong three-byte form
        {"\xED\xA0\x80", R + R + R},                     // surrogate
        {"\xF0\x80\x80\x80", R + R + R + R},             // overlong four-byte form
        {"\xF4\x90\x80\x80", R + R + R + R},             // above U+10FFFF
        {"\xF5\x80", R + R},
        {"\xFF", R},
        {"\xE2\x82", R},                                 // cut short at the end: one part
        {"\xE2\x82x", R + "x"},                          // cut short before ASCII
        {"\xF0\x9F\x98" "\xE2\x82\xAC", R + "\xE2\x82\xAC"},
        {"\xC3", R},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(isWellFormedUtf8(c.in));
        const std::string repaired = repairUtf8(c.in);
        EXPECT_EQ(repaired, c.out);
        EXPECT_TRUE(isWellFormedUtf8(repaired));
    }
}
