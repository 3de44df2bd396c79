/*
 * Checks how tab-separated text is split into rows of equal length, how one line is written and
 * how numbers are read with a comma or a point. Each entry of parseCases runs as a test of its own
 * through ParseTable.
 */
#include "config/tests/yamltext.h"
#include "widgets/table/tabseparatedtext.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* text;
    QVector<QStringList> rows;
};

// A final line end closes the last row without opening another: "a\r\n\r\n" gives "a" and one
// empty row, not two. Short rows are padded to the longest.
const ParseCase parseCases[] = {
    {"CrLfLines", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
    {"LfLines", "a\tb\nc\td", {{"a", "b"}, {"c", "d"}}},
    {"EmptyFirstFieldKeepsColumns", "\tb\r\n\t\r\n", {{"", "b"}, {"", ""}}},
    {"TrailingTabKept", "a\t\r\n", {{"a", ""}}},
    {"BlanksInsideKept", " a \t b\r\n", {{" a ", " b"}}},
    {"OnlyOneFinalEmptyLineDropped", "a\r\n\r\n", {{"a"}, {""}}},
    {"ShortRowsPadded", "a\r\nb\tc\td\r\n", {{"a", "", ""}, {"b", "c", "d"}}},
    {"EmptyTextIsOneEmptyField", "", {{""}}},
    {"LoneLineEndIsOneEmptyField", "\r\n", {{""}}},
    {"CrOnlyInsideAField", "a\rb", {{"a\rb"}}},
};

// GoogleTest finds this overload by the argument's type and prints the name instead of raw bytes.
void PrintTo(const ParseCase& c, std::ostream* out)
{
    *out << c.name;
}

class ParseTable : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseTable, Rows)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(TabSeparatedText::parse(QString::fromUtf8(c.text)), c.rows);
}

INSTANTIATE_TEST_SUITE_P(TabSeparatedText, ParseTable, ::testing::ValuesIn(parseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TabSeparatedText, NumbersTakeEitherDecimalSeparator)
{
    EXPECT_EQ(TabSeparatedText::parseNumber("1,5"), 1.5);
    EXPECT_EQ(TabSeparatedText::parseNumber("2.25"), 2.25);
    EXPECT_EQ(TabSeparatedText::parseNumber("x"), 0.0);
    EXPECT_EQ(TabSeparatedText::withDecimalComma("-3.75"), "-3,75");
    EXPECT_EQ(TabSeparatedText::line({"a", "", "b"}), "a\t\tb\r\n");
}

} // namespace
