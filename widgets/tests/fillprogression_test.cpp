/*
 * Checks how FillProgression continues a column from the texts of its first two cells. Every row
 * of the case table builds one progression and compares its values for grid rows 2 to 4, so a new
 * rule needs a new table row and no new test code.
 */
#include "config/tests/yamltext.h"
#include "widgets/table/fillprogression.h"

#include <gtest/gtest.h>

namespace {

// The first two cells of a column and the values of grid rows 2, 3 and 4;
// "=" marks the fallback (the first two cells alternating).
struct FillCase
{
    const char* name;
    const char* first;
    const char* second;
    QList<QVariant> expected;
};

const QVariant fallback(QStringLiteral("="));

// Plain numbers come back as doubles, prefixed ones as text. P12 and P19 differ by 7, so row 2 is
// P26; A7 and B8 differ by 1 and go on with the second prefix, giving B9.
const FillCase fillCases[] = {
    {"NumbersByDifference", "1", "3", {5.0, 7.0, 9.0}},
    {"DecimalNumbers", "0.5", "0.75", {1.0, 1.25, 1.5}},
    {"PrefixCounts", "P1", "P2", {"P3", "P4", "P5"}},
    {"PrefixPastTen", "P12", "P19", {"P26", "P33", "P40"}},
    {"PrefixOfSecondCell", "A7", "B8", {"B9", "B10", "B11"}},
    {"WholeNumberPastSixDigits", "N999998", "N999999", {"N1000000", "N1000001", "N1000002"}},
    {"LargeWholeNumber", "K123456789", "K123456790", {"K123456791", "K123456792", "K123456793"}},
    {"CountsDown", "P5", "P3", {"P1", "P-1", "P-3"}},
    {"TextWithoutNumberAlternates", "A", "B", {fallback, fallback, fallback}},
    {"SameNumberRepeats", "5", "5", {fallback, fallback, fallback}},
    {"SecondWithoutNumberAlternates", "P1", "Q", {fallback, fallback, fallback}},
    {"SamePrefixNumberRepeats", "P4", "P4", {"P4", "P4", "P4"}},
};

void PrintTo(const FillCase& c, std::ostream* out)
{
    *out << c.name;
}

class FillTable : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(FillTable, Values)
{
    const FillCase& c = GetParam();
    const FillProgression progression(QString::fromUtf8(c.first), QString::fromUtf8(c.second));
    // Rows 0 and 1 are the given cells, so k = 0 asks for row 2.
    for (int k = 0; k < c.expected.size(); ++k)
        EXPECT_EQ(progression.valueAt(k + 2, fallback), c.expected.at(k)) << "row " << k + 2;
}

INSTANTIATE_TEST_SUITE_P(FillProgression, FillTable, ::testing::ValuesIn(fillCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
