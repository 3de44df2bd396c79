/*
 * Compares appendNumberText() with the standard library's own conversion to 15 significant digits.
 * Both sides are compared as text, so NaN, infinities and negative zero need no special treatment.
 * One test takes hand-picked edge values, the other a long pseudo-random run.
 */
#include "core/values/numbertext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// printf's %.15g, the form the quick path must reproduce.
std::string reference(double v)
{
    // 64 characters are ample: sign, 15 digits, point and an exponent such as e-308 need 22.
    // std::to_chars adds no terminating null, so the string is built from the returned end
    // pointer.
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, v, std::chars_format::general, 15).ptr);
}

std::string written(double v)
{
    std::string out;
    appendNumberText(out, v);
    return out;
}

} // namespace

TEST(NumberText, DoublesAsWithFifteenSignificantDigits)
{
    // Several values sit where the notation changes: 1e14 is written out in full but 1e15 becomes
    // 1e+15, and 0.0001 stays while 1e-5 becomes 1e-05. 1234567890123456.0 has 16 digits and must
    // round in the last place kept.
    const double cases[] = {0.0, -0.0, 1.0, -1.0, 0.25, 0.1, 1.0 / 3, 2.5, 10.0, 100.0,
                            1e14, 1e15, 1e16, 123456789012345.0, 1234567890123456.0, 999999999999999.0,
                            1e-4, 1e-5, 0.00012345, 1.5e-7, -1e20, 1e100, 1e-300, 5e-324,
                            DBL_MAX, DBL_MIN, double(0.1f), double(FLT_MAX), 0.30000000000000004,
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::nan("")};
    for (const double v : cases)
        EXPECT_EQ(written(v), reference(v)) << reference(v);
}

TEST(NumberText, RandomDoublesAsWithFifteenSignificantDigits)
{
    // The fixed seed repeats the same values on every run, so a failure can be reproduced.
    std::mt19937_64 random(20261214);
    for (int i = 0; i < 200000; ++i) {
        // Half any bit pattern, half short decimals, which take the quick path.
        double v;
        if (i % 2 == 0) {
            // Copying raw bits also reaches subnormals, infinities and NaN, which arithmetic on
            // ordinary numbers would rarely give.
            const std::uint64_t bits = random();
            std::memcpy(&v, &bits, sizeof v);
        } else {
            // A whole number from -1000000 to 1000000 times a power of ten from -20 to 19.
            v = double(std::int64_t(random() % 2000001) - 1000000) * std::pow(10.0, int(random() % 40) - 20);
        }
        ASSERT_EQ(written(v), reference(v)) << reference(v);
    }
}
