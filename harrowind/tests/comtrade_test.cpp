/*
 * Checks the COMTRADE output, from number formatting up to whole files. The fixture builds relay
 * files in memory, parses them into a configuration and a record, and the tests then compare the
 * text or files written from the two. One test compares with stored golden files; the others spell
 * out the expected lines, including those for hostile names, long records, another locale and
 * paths that cannot be written.
 */
#include "harrowind/fixture/recordbuilder.h"
#include "harrowind/record/comtradetext.h"
#include "harrowind/record/indextable.h"
#include "harrowind/record/recordconfig.h"
#include "harrowind/record/recorddata.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>

namespace {

// A file that cannot be opened reads as empty, so a missing golden file shows up as a difference
// from the written text.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ComtradeScaleTest, ScaleFactorTable)
{
    // The expected texts are (multiplier / divisor - q) x 1000 / 65536 to six significant digits,
    // where q is the whole quotient of correction and divisor. For 1000 / 10 that is 100000 /
    // 65536 = 1.52588. A zero divisor gives 0.
    struct Case { uint32_t multiplier; uint16_t divisor, correction; const char *text; };
    const Case cases[] = {
        {65536, 1, 0, "1000"},
        {1000, 10, 0, "1.52588"},
        {65538 * 10, 10, 25, "1000"},     // q = 25 / 10 = 2
        {1, 1, 0, "0.0152588"},
        {1, 100, 0, "0.000152588"},
        {1, 1000, 0, "1.52588e-05"},
        {4000000000u, 1, 0, "6.10352e+07"},
        {65536, 0, 0, "0"},                // no usable scale
        {65536, 0, 7, "0"},
    };
    for (const Case &c : cases) {
        AnalogChannelInfo info;
        info.scaleMultiplier = c.multiplier;
        info.scaleDivisor = c.divisor;
        info.scaleCorrection = c.correction;
        EXPECT_EQ(ComtradeText::number(info.scaleFactor()), c.text)
            << c.multiplier << "/" << c.divisor << "/" << c.correction;
    }
}

TEST(ComtradeTextTest, RightAlignedAndFields)
{
    std::vector<char> out;
    ComtradeText::appendRightAligned(out, 1, 10);
    ComtradeText::appendRightAligned(out, -32768, 6);
    ComtradeText::appendRightAligned(out, -2147483648LL, 10);
    ComtradeText::appendRightAligned(out, 1234567, 6);
    // The width is a minimum: -2147483648 has 11 characters in a column of 10 and 1234567 has 7 in
    // a column of 6, and both come out whole, without padding.
    EXPECT_EQ(std::string(out.begin(), out.end()),
              "         1-32768-21474836481234567");
    // Commas, line ends and control characters each become one underscore, while the byte 0xc0,
    // outside ASCII, passes through.
    EXPECT_EQ(ComtradeText::field("a,b\r\nc\x01\x7f" "\xc0"), "a_b__c__\xc0");
}

// Parses a generated configuration and a record of 192 samples, 4 blocks of 48, before each test.
// The order in SetUp() matters: init() sets the sizes the parsers rely on, and parseDiscretes()
// needs the rows that parseAnalog() creates.
class ComtradeFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config.init(8, 32);
        data.init(8, 32, 48);
        ASSERT_TRUE(config.parse(RecordBuilder::configFile(RecordBuilder::sampleConfig())));
        record = RecordBuilder::sampleRecord(2024, 3, 9, 17, 45, 12345, 7, 4);
        ASSERT_TRUE(data.parseAnalog(RecordBuilder::analogFile(record)));
        ASSERT_TRUE(data.parseDiscretes(RecordBuilder::discreteFile(record)));
    }

    QByteArray startText() const
    {
        // The start lies 750 ms before the trigger, so 17:45:12.345 gives 17:45:11.595. The three
        // zeros in the pattern are literal and extend milliseconds to microseconds.
        return record.analog.timeText("MM/dd/yy,hh:mm:ss.zzz000", -750).toLatin1();
    }
    QByteArray triggerText() const
    {
        return record.analog.timeText("MM/dd/yy,hh:mm:ss.zzz000").toLatin1();
    }

    QTemporaryDir dir;
    RecordConfig config;
    RecordData data;
    RecordBuilder::Record record;
};

// The pair for the fixture record, checked by eye once and kept.
TEST_F(ComtradeFileTest, GoldenPair)
{
    const QString cfg = dir.path() + "/osc.cfg";
    const QString dat = dir.path() + "/osc.dat";
    ASSERT_TRUE(data.writeDat(dat, config.enabled));
    ASSERT_TRUE(config.writeCfg(cfg, data.sampleCount, startText(), triggerText(), data.step));
    const QString golden = QStringLiteral(HARROWIND_GOLDEN_DIR);
    // With this variable set the golden files are replaced and the comparison below runs against
    // the fresh copies. The old ones are removed first because QFile::copy() does not overwrite.
    if (qEnvironmentVariableIsSet("HARROWIND_WRITE_GOLDEN")) {
        QDir().mkpath(golden);
        QFile::remove(golden + "/small.cfg");
        QFile::remove(golden + "/small.dat");
        QFile::copy(cfg, golden + "/small.cfg");
        QFile::copy(dat, golden + "/small.dat");
    }
    EXPECT_EQ(readFile(cfg), readFile(golden + "/small.cfg"));
    EXPECT_EQ(readFile(dat), readFile(golden + "/small.dat"));
}

TEST_F(ComtradeFileTest, ConfigurationLines)
{
    const QList<QByteArray> lines =
        config.cfgText(data.sampleCount, startText(), triggerText(), data.step).split('\n');
    // Two heading lines, 8 analog, 32 discrete and 6 closing lines, plus the empty piece that
    // split() leaves after the last line feed: 49.
    ASSERT_EQ(lines.size(), 2 + 8 + 32 + 6 + 1);
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
    EXPECT_EQ(lines.last(), "");
    EXPECT_EQ(lines[0], "Podstantsiya 7,12\r");
    EXPECT_EQ(lines[1], "40,8A,32D\r");
    EXPECT_EQ(lines[2], "1,Ia,A,,A,1000,0,0,-32000,32000\r");
    EXPECT_EQ(lines[5], "4,3I0,N,,A,1.52588,0,0,-32000,32000\r");
    // A disabled channel keeps its line: empty name, phase "1", scale 0.
    EXPECT_EQ(lines[8], "7,,1,,,0,0,0,-32000,32000\r");
    EXPECT_EQ(lines[10], "1,Trip 1,0\r");
    // Index 42 is the first line after 2 + 8 + 32.
    EXPECT_EQ(lines[42], "50\r");
    EXPECT_EQ(lines[43], "1\r");
    EXPECT_EQ(lines[44], "2400,192\r");        // 48 samples per 20 ms
    EXPECT_EQ(lines[45], "03/09/24,17:45:11.595000\r");
    EXPECT_EQ(lines[46], "03/09/24,17:45:12.345000\r");
    EXPECT_EQ(lines[47], "ASCII\r");
}

TEST_F(ComtradeFileTest, RelayTextsCannotBreakLines)
{
    // A comma let through would add a field and a line feed would add a line, shifting all that
    // follows. The count therefore has to stay at 49.
    config.stationName = "Sub,7\r\nX";
    config.analogChannels[0].name = "I,a";
    config.analogChannels[0].phase = ",";
    config.discreteNames[0] = "Trip\n2";
    const QList<QByteArray> lines = config.cfgText(1, "s", "t", 1000).split('\n');
    ASSERT_EQ(lines.size(), 49);
    EXPECT_EQ(lines[0], "Sub_7__X,12\r");
    EXPECT_EQ(lines[2], "1,I_a,_,,A,1000,0,0,-32000,32000\r");
    EXPECT_EQ(lines[10], "1,Trip_2,0\r");
    // A spacing of 1000 microseconds gives a rate of 1e6 / 1000 = 1000.
    EXPECT_EQ(lines[44], "1000,1\r");
}

TEST_F(ComtradeFileTest, UnknownSpacingWritesRateZero)
{
    EXPECT_TRUE(config.cfgText(5, "s", "t", 0.0).contains("\r\n0,5\r\n"));
}

TEST_F(ComtradeFileTest, DataLines)
{
    std::vector<char> text;
    data.appendDatText(text, config.enabled);
    const QList<QByteArray> lines = QByteArray(text.data(), int(text.size())).split('\n');
    ASSERT_EQ(lines.size(), data.sampleCount + 1);
    // 10 + 1 + 10 + 1 + 8 x 7 + 32 x 2 - 1 + "\r"
    for (int i = 0; i < data.sampleCount; ++i)
        EXPECT_EQ(lines[i].size(), 22 + 56 + 63 + 1) << i;
    const QByteArray first = lines[0];
    EXPECT_TRUE(first.startsWith("         1,         0,"));
    // Channels 7 and 8 are disabled: 0 whatever the samples hold.
    EXPECT_EQ(first.mid(22 + 6 * 7, 14), "     0,     0,");
    EXPECT_TRUE(first.endsWith(",1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r")
                || first.mid(22 + 56).startsWith("1,0,"));
    // Samples are 20000 / 48 = 416.67 microseconds apart: the second is at 417 and the last at 191
    // x 416.67, rounded to 79583.
    EXPECT_EQ(lines[1].left(22), "         2,       417,");
    EXPECT_EQ(lines[191].left(22), "       192,     79583,");
}

// A record longer than 2^31 microseconds (36 minutes) keeps counting up.
TEST_F(ComtradeFileTest, TimeOffsetsBeyondThirtyTwoBits)
{
    // The offsets pass the signed 32-bit limit, then the unsigned one. The third has 11 digits, so
    // its column grows by one character and the comparison takes 23.
    data.samples[1].time = data.startTime + 2147483648u;
    data.samples[2].time = data.startTime + 5000000000u;
    data.samples[3].time = data.startTime + 12345678901u;
    std::vector<char> text;
    data.appendDatText(text, config.enabled);
    const QList<QByteArray> lines = QByteArray(text.data(), int(text.size())).split('\n');
    EXPECT_EQ(lines[1].left(22), "         2,2147483648,");
    EXPECT_EQ(lines[2].left(22), "         3,5000000000,");
    EXPECT_EQ(lines[3].left(23), "         4,12345678901,");
}

TEST_F(ComtradeFileTest, SameTextUnderAnotherLocale)
{
    const QByteArray before = config.cfgText(data.sampleCount, "s", "t", data.step);
    const char *previous = std::setlocale(LC_ALL, nullptr);
    // Copied because the next setlocale() call may overwrite the string behind the pointer.
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // Qt keeps its own default locale apart from the C library's, so both are switched. A German
    // decimal comma in 1.52588 would split the scale into two fields.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QByteArray after = config.cfgText(data.sampleCount, "s", "t", data.step);
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(before, after);
    EXPECT_TRUE(after.contains("1.52588"));
}

TEST_F(ComtradeFileTest, WriteFailureIsReportedAndLeavesNoFile)
{
    const QString missing = dir.path() + "/no/such/folder/osc.cfg";
    EXPECT_FALSE(config.writeCfg(missing, 1, "s", "t", 1000));
    EXPECT_FALSE(data.writeDat(dir.path() + "/no/osc.dat", config.enabled));
    EXPECT_FALSE(QFile::exists(missing));
    // An existing file is replaced whole.
    const QString cfg = dir.path() + "/osc.cfg";
    QFile f(cfg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old content that is longer than nothing");
    f.close();
    ASSERT_TRUE(config.writeCfg(cfg, 1, "s", "t", 1000));
    EXPECT_TRUE(readFile(cfg).startsWith("Podstantsiya 7,12\r\n"));
    // The single entry also shows that no temporary file stays behind after the replacement.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"osc.cfg"});
}

} // namespace
