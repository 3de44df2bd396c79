// The hexadecimal form of texts that fields of format "hex" hold.

#include "config/model/devicetablemodel.h"

#include <gtest/gtest.h>

namespace {

struct HexCase
{
    QString text;
    QString plain;
    QString spaced;
    // Counts characters that are not accepted: the blank in "1a 2b" costs nothing, the tab in
    // "12\t34" counts as one and "zz" as two.
    int bad;
};

TEST(HexText, NormalisesDigitsQuotedPartsAndCountsBadCharacters)
{
    // Quoted parts turn each character into its code once escapes are resolved, so 01"a\"b\\"ff
    // gives 01 61 22 62 5C FF. An unclosed quote runs to the end of the text. The spaced form
    // pairs digits from the left, so three digits give "1A 2".
    const QList<HexCase> cases{
        {"0x1A2", "1A2", "1A 2", 0},
        {"0X0a0B", "0A0B", "0A 0B", 0},
        {"1a 2b", "1A2B", "1A 2B", 0},
        {"zz", "", "", 2},
        {"1Z", "1", "1", 1},
        {"\"AB\"", "4142", "41 42", 0},
        {"01\"a\\\"b\\\\\"ff", "016122625CFF", "01 61 22 62 5C FF", 0},
        {"\"open", "6F70656E", "6F 70 65 6E", 0},
        {QStringLiteral("\"") + QChar(0xE9) + QStringLiteral("\""), "E9", "E9", 0},
        {"", "", "", 0},
        {"0x", "", "", 0},
        {"12\t34", "1234", "12 34", 1},
    };
    for (const HexCase& c : cases) {
        int bad = 0;
        EXPECT_EQ(DeviceTableModel::hexText(c.text, false, &bad), c.plain) << c.text.toStdString();
        EXPECT_EQ(bad, c.bad) << c.text.toStdString();
        EXPECT_EQ(DeviceTableModel::hexText(c.text, true), c.spaced) << c.text.toStdString();
    }
}

} // namespace
