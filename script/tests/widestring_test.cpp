/*
 * Checks UTF-16 string helpers that work on raw, zero-terminated buffers: copying, slicing, ASCII
 * case folding, searching, comparing, hashing and conversion to and from bytes. Null input counts
 * as the empty string throughout.
 */
#include "script/frontend/widestring.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace PascalLike;

// The caller owns the buffers these helpers return and must give them back through wideRelease,
// not delete[].
struct Released
{
    void operator()(char16_t* s) const { wideRelease(s); }
};
using Wide = std::unique_ptr<char16_t[], Released>;

// Needs a non-null, terminated buffer, so even a copy of null has to yield an empty string.
std::u16string text(const Wide& w)
{
    return std::u16string(w.get());
}

TEST(WideString, CopiesAndFolds)
{
    EXPECT_EQ(text(Wide(wideCopy(u"abc"))), u"abc");
    EXPECT_EQ(text(Wide(wideCopy(nullptr))), u"");
    EXPECT_EQ(text(Wide(wideCopyFrom(u"abcdef", 2))), u"cdef");
    EXPECT_EQ(text(Wide(wideSlice(u"abcdef", 1, 3))), u"bcd");
    EXPECT_EQ(text(Wide(wideSlice(u"abc", 2, 10))), u"c");
    // A negative start is moved to 0 without shortening the count, hence two characters.
    EXPECT_EQ(text(Wide(wideSlice(u"abc", -1, 2))), u"ab");
    EXPECT_EQ(text(Wide(wideUpper(u"aZ_\u00e4q"))), u"AZ_\u00e4Q");
    EXPECT_EQ(text(Wide(wideLower(u"aZ_\u00c4Q"))), u"az_\u00c4q");
    EXPECT_EQ(text(Wide(wideConcat(u"ab", u"cd"))), u"abcd");
    EXPECT_EQ(text(Wide(wideConcat(nullptr, u'x'))), u"x");
}

TEST(WideString, Queries)
{
    EXPECT_EQ(wideLength(nullptr), 0);
    EXPECT_EQ(wideLength(u"abc"), 3);
    EXPECT_TRUE(wideEndsWith(u"abc", u"bc"));
    EXPECT_TRUE(wideEndsWith(u"abc", u""));
    EXPECT_FALSE(wideEndsWith(u"bc", u"abc"));
    EXPECT_EQ(wideIndexOf(u"abca", u'a'), 0);
    EXPECT_EQ(wideLastIndexOf(u"abca", u'a'), 3);
    EXPECT_EQ(wideIndexOf(u"abc", u'z'), -1);
    EXPECT_EQ(wideLastIndexOf(nullptr, u'z'), -1);
    EXPECT_TRUE(wideEqual(u"", nullptr));
    EXPECT_FALSE(wideEqual(u"a", u"A"));
    EXPECT_LT(wideCompare(u"ab", u"abc"), 0);
    EXPECT_GT(wideCompare(u"b", u"abc"), 0);
    EXPECT_EQ(wideCompare(u"abc", u"abc"), 0);
    EXPECT_EQ(wideHash(u""), 0);
    // Each step multiplies by 7, then xors the next unit: 97, then 679 ^ 98 = 709.
    EXPECT_EQ(wideHash(u"ab"), (97 * 7) ^ 98);
}

TEST(WideString, WidenAndNarrow)
{
    EXPECT_EQ(text(Wide(widen("a\xe4"))), u"a\u00e4");
    char* narrowed = narrow(u"a\u0441\u00e4");
    // Narrowing keeps the low byte, so U+0441 becomes 0x41.
    EXPECT_EQ(std::string(narrowed), std::string("a\x41\xe4"));
    narrowRelease(narrowed);
}

} // namespace
