#include "config/document/datatree.h"
#include "config/document/utf8buffer.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>

namespace {

QByteArray bytesOf(const Utf8Buffer &buffer)
{
    return QByteArray(buffer.data(), int(buffer.size()));
}

const QStringList kTexts = {
    "", "plain", "a b", "C:\\new", "say \"hi\"\r\nbye", "tab\there", QStringLiteral("\u00e9t\u00e9"),
    QStringLiteral("\u041f\u0440\u0438"), QStringLiteral("\u20ac 5"), QString::fromUtf8("\xF0\x9F\x98\x80 smile"),
    // Lone surrogates: a high one at the end, a low one alone, a high one
    // before a letter.
    QString(QChar(0xD83D)), QString(QChar(0xDE00)) + "x", QString(QChar(0xD83D)) + "x",
    QString(QChar(0)) + "nul", QString(300, QChar(0x4E2D)),
};

// Checks a run of 'a' of every length from 1 to 40 with one of units at
// every place of it.
template <typename Check>
void forEveryPlace(std::initializer_list<char16_t> units, Check check)
{
    for (const char16_t unit : units) {
        for (int length = 1; length <= 40; ++length) {
            for (int at = 0; at < length; ++at) {
                QString text = QString(length, QLatin1Char('a'));
                text[at] = QChar(unit);
                EXPECT_TRUE(check(text)) << int(unit) << " at " << at << " of " << length;
            }
        }
    }
}

TEST(Utf8Buffer, EncodesAsQt)
{
    for (const QString &text : kTexts) {
        Utf8Buffer buffer;
        buffer.appendUtf8(text);
        EXPECT_EQ(bytesOf(buffer), text.toUtf8()) << text.toStdString();
    }
}

// ASCII runs are taken several units at a time, in blocks of up to 16: a
// unit from 0x80 up at any place of a run, units whose low byte alone looks
// like ASCII, and units with the top bit set.
TEST(Utf8Buffer, EncodesEveryPlaceOfAnAsciiRunAsQt)
{
    forEveryPlace({0x80, 0xE9, 0x100, 0x141, 0x7F41, 0x8000, 0xFF21, 0xFFFF}, [](const QString &text) {
        Utf8Buffer buffer;
        buffer.appendUtf8(text);
        return bytesOf(buffer) == text.toUtf8();
    });
}

TEST(Utf8Buffer, YamlQuotingAgreesWithQuoteText)
{
    QStringList texts = kTexts;
    texts << "abc" << QString(24, 'a') << QString(25, 'a') << "x-y" << "under_score_9";
    for (const QString &text : texts) {
        Utf8Buffer buffer;
        buffer.appendYamlQuoted(text);
        EXPECT_EQ(bytesOf(buffer), DataTree::quoteText(text).toUtf8()) << text.toStdString();
    }
}

TEST(Utf8Buffer, JsonQuoting)
{
    const std::pair<QString, QByteArray> cases[] = {
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\r\n\t", R"("\r\n\t")"},
        {QString(QChar(1)) + QChar(0x1f) + QChar(0), R"("\u0001\u001f\u0000")"},
        {QStringLiteral("\u00e9"), "\"\xC3\xA9\""},
        {"", R"("")"},
    };
    for (const auto &[text, quoted] : cases) {
        Utf8Buffer buffer;
        buffer.appendJsonQuoted(text);
        EXPECT_EQ(bytesOf(buffer), quoted) << text.toStdString();
    }
}

// Quoted texts go in blocks of units that need no escape: one unit that
// does (or that is not ASCII) at every place of runs up to 40 units long.
TEST(Utf8Buffer, QuotesEveryPlaceOfARunAsOneUnitAtATime)
{
    const auto jsonOf = [](const QString &text) {
        QByteArray out = "\"";
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == '"' || u == '\\')
                out += QByteArray("\\") + char(u);
            else if (u == '\n')
                out += "\\n";
            else if (u == '\r')
                out += "\\r";
            else if (u == '\t')
                out += "\\t";
            else if (u < 0x20)
                out += QByteArray("\\u00") + QByteArray::number(u, 16).rightJustified(2, '0');
            else
                out += QString(c).toUtf8();
        }
        return out + "\"";
    };
    forEveryPlace({'"', '\\', '\n', '\r', '\t', 1, 0x1f, 0x7f, 0xe9, 0x8000}, [&](const QString &text) {
        Utf8Buffer json;
        json.appendJsonQuoted(text);
        Utf8Buffer yaml;
        yaml.appendYamlQuoted(text);
        return bytesOf(json) == jsonOf(text) && bytesOf(yaml) == DataTree::quoteText(text).toUtf8();
    });
}

TEST(Utf8Buffer, GrowsAndOpensGaps)
{
    Utf8Buffer buffer;
    for (int i = 0; i < 10000; ++i)
        buffer.appendInt(i % 10);
    buffer.openGap(2, 3);
    buffer.appendIndent(2);
    ASSERT_EQ(buffer.size(), 10007u);
    EXPECT_EQ(QByteArray(buffer.data(), 2), "01");
    EXPECT_EQ(QByteArray(buffer.data() + 5, 3), "234");
    EXPECT_EQ(QByteArray(buffer.data() + 10003, 4), "    ");
}

// Doubles are written as Qt writes them, for numbers of every magnitude and
// length of digits: bit patterns at random, fractions of integers, and
// short decimals at powers of ten around where the two forms trade places.
TEST(Utf8Buffer, DoublesAsQtWritesThem)
{
    std::vector<double> values = {0.0, -0.0, 1e5, 1e6, 1e15, 1e16, 1e17, 1e20, 1e21, 123456.0, 1234567.0,
                                  0.0001, 0.00001, 0.001, 1.5e-7, 100.5, 5e-324, 0.1, 1.0 / 3, 1100.0,
                                  4611686018427387904.0, 1e100, 1e-100, 12e-5, -2.5, 9007199254740993.0,
                                  std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min()};
    std::mt19937_64 random(62);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = random();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d))
            values.push_back(d);
        values.push_back(double(std::int64_t(random() % 2000000000) - 1000000000) / double(1 << (random() % 30)));
        values.push_back(double(random() % 100000) * std::pow(10.0, int(random() % 40) - 20));
    }
    int wrong = 0;
    for (const double d : values) {
        Utf8Buffer out;
        ASSERT_TRUE(out.appendDouble(d));
        const QString qt = QString::number(d, 'g', QLocale::FloatingPointShortest);
        if (QString::fromUtf8(out.data(), int(out.size())) != qt && ++wrong < 10)
            ADD_FAILURE() << qt.toStdString() << " written as " << std::string(out.data(), out.size());
    }
    EXPECT_EQ(wrong, 0);
    Utf8Buffer out;
    EXPECT_FALSE(out.appendDouble(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(out.appendDouble(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(out.size(), 0u);
}

} // namespace
