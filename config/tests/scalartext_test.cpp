#include "config/document/scalartext.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The writers' number test must agree with QVariant::toDouble on every
// value, the quick refusal of texts included.
TEST(ScalarText, ToDoubleAgreesWithQVariant)
{
    const QStringList texts = {"12", "-3", " 5", "5 ", "\t7\n", QStringLiteral("5\u00a0"), "1.5", "1,5", "1e5",
                               "1E+5", ".5", "+.5", "1.", "inf", "-inf", "INF", "Infinity", "nan", "NaN",
                               "0x10", "12abc", "abc", "", "e", "-", "1 000", "text 1 of row 2", "tiny", ",5", "e5", "+inf",
                               "-nan", "  inf  ", ".5e3", " \t-1.5e-3 ",
                               QStringLiteral("\u0661"), "1e400", "fanatic"};
    std::vector<QVariant> values;
    for (const QString &text : texts)
        values.emplace_back(text);
    values.emplace_back(QVariant(42));
    values.emplace_back(QVariant(-2.25));
    values.emplace_back(QVariant(true));
    values.emplace_back(QVariant(qlonglong(1) << 40));
    values.emplace_back(QVariant(uint(7)));
    values.emplace_back(QVariant(QByteArray("3.5")));
    values.emplace_back(QVariant(QDateTime()));
    values.emplace_back(QVariant());
    for (const QVariant &value : values) {
        bool expectedOk = false;
        const double expected = value.toDouble(&expectedOk);
        double got = -1;
        const bool ok = ScalarText::toDouble(value, got);
        EXPECT_EQ(ok, expectedOk) << value.toString().toStdString();
        // The number is compared only where both sides accept the value. NaN is left out because
        // it never equals itself, so for it just the acceptance is checked.
        if (ok && expectedOk && !std::isnan(expected))
            EXPECT_EQ(got, expected) << value.toString().toStdString();
    }
}

TEST(ScalarText, JsonNumbers)
{
    // The whole text has to match: 12 passes, but 12 with a line break after it does not. Leading
    // zeros, a leading plus and a point without digits on both sides are refused, while -0 is
    // accepted.
    const std::pair<const char *, bool> cases[] = {
        {"0", true},    {"-0", true},   {"12", true},   {"-3.25", true}, {"1e5", true},   {"1E-5", true},
        {"2.5e+10", true}, {"", false}, {"-", false},   {"01", false},   {"1.", false},   {".5", false},
        {"+5", false},  {"1e", false},  {"1e+", false}, {"inf", false},  {"12\n", false}, {" 1", false},
        {"1 ", false},  {"0x1", false},
    };
    for (const auto &[text, number] : cases)
        EXPECT_EQ(ScalarText::isJsonNumber(QString::fromLatin1(text)), number) << text;
}

} // namespace
