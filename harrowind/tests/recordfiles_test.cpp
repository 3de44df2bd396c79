/*
 * Checks the readers of a fault record's files: the config, the index of records, the analog
 * samples and the discrete state changes. The bytes are written by hand as big-endian hex, or come
 * from RecordBuilder where the layout itself is not in question. RecordConfig and RecordData must
 * be given their channel counts through init before they parse. parseAnalog has to run before
 * parseDiscretes, because the discrete states are laid onto the samples the analog file has
 * produced. The last test takes the demo records through both steps.
 */
#include "harrowind/fixture/recordbuilder.h"
#include "harrowind/record/indextable.h"
#include "harrowind/record/recordconfig.h"
#include "harrowind/record/recorddata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

std::vector<char> hex(const char *text)
{
    // fromHex skips characters that are not hex digits, so the spaces in the test strings only
    // group the fields for the reader.
    const QByteArray b = QByteArray::fromHex(text);
    return std::vector<char>(b.begin(), b.end());
}

std::vector<char> concat(std::initializer_list<std::vector<char>> parts)
{
    std::vector<char> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Builds a text field of fixed width, padded with zero bytes: "Ia" in 22 bytes is two letters and
// twenty zeros. Longer text is cut, and text of exactly the width gets no closing zero.
std::vector<char> textField(const char *text, size_t width)
{
    std::vector<char> v(width, 0);
    for (size_t i = 0; text[i] && i < width; ++i)
        v[i] = text[i];
    return v;
}

// --- config file ----------------------------------------------------------

std::vector<char> analogDescriptor(const char *valuesHex, const char *name, const char *phase,
                                   const char *unit)
{
    // One descriptor is 14 bytes of values and 22 + 22 + 4 bytes of text, 62 in all.
    return concat({hex(valuesHex), textField(name, 22), textField(phase, 22), textField(unit, 4)});
}

// The whole file is 22 + 2 for station name and device id, 8 * 62 = 496 for the analog channels,
// 32 * 22 = 704 for the discrete names and 2 for the line frequency, together 1226 bytes.
std::vector<char> sampleConfigBytes()
{
    std::vector<std::vector<char>> parts;
    parts.push_back(textField("PS-110 Severnaya", 22));
    parts.push_back(hex("002a"));        // recording device id 42
    // value A, multiplier, value B, value C, divisor, correction
    parts.push_back(analogDescriptor("0001 00010000 0002 0003 0001 0000", "Ia", "A", "A"));
    parts.push_back(analogDescriptor("0001 000003e8 0002 0003 000a 0019", "3U0", "", "kV"));
    // The remaining six channels are all zeros without a name; the parse is expected to mark them
    // as not enabled.
    for (int i = 2; i < 8; ++i)
        parts.push_back(analogDescriptor("0000 00000000 0000 0000 0000 0000", "", "", ""));
    parts.push_back(textField("Trip", 22));
    // A name filling the whole field without a zero byte.
    parts.push_back(textField("ABCDEFGHIJKLMNOPQRSTUV", 22));
    for (int j = 2; j < 32; ++j)
        parts.push_back(textField("", 22));
    parts.push_back(hex("0032"));        // 50 Hz
    std::vector<char> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(RecordConfigTest, ParsesTheLayout)
{
    const std::vector<char> bytes = sampleConfigBytes();
    ASSERT_EQ(bytes.size(), 1226u);
    RecordConfig c;
    // The file doesn't state how many channels it has, so init must set the counts first. They
    // also fix the size parse asks for.
    c.init(8, 32);
    ASSERT_TRUE(c.parse(bytes));
    EXPECT_EQ(c.stationName, "PS-110 Severnaya");
    EXPECT_EQ(c.recordingDeviceId, 42);
    EXPECT_EQ(c.lineFrequency, 50);
    const AnalogChannelInfo &a = c.analogChannels[0];
    EXPECT_EQ(a.valueA, 1);
    // 00010000 fills four bytes; a reader taking only two would get 1 or 0 and shift the fields
    // behind it.
    EXPECT_EQ(a.scaleMultiplier, 65536u);
    EXPECT_EQ(a.valueB, 2);
    EXPECT_EQ(a.valueC, 3);
    EXPECT_EQ(a.scaleDivisor, 1);
    EXPECT_EQ(a.name, "Ia");
    EXPECT_EQ(a.phase, "A");
    EXPECT_EQ(a.unit, "A");
    EXPECT_EQ(c.analogChannels[1].scaleCorrection, 25);
    EXPECT_EQ(c.analogChannels[1].unit, "kV");
    EXPECT_EQ(c.enabled, QVector<bool>({true, true, false, false, false, false, false, false}));
    EXPECT_EQ(c.discreteNames[0], "Trip");
    // Without a closing zero the name must end at its 22nd byte and not run on into the next
    // field.
    EXPECT_EQ(c.discreteNames[1], "ABCDEFGHIJKLMNOPQRSTUV");
    EXPECT_EQ(c.discreteNames[2], "");
}

TEST(RecordConfigTest, ShortConfigFailsAndChangesNothing)
{
    std::vector<char> bytes = sampleConfigBytes();
    // One byte short. Only the end of the last field is missing, so a parser that filled fields as
    // it went would have set the station name by then.
    bytes.resize(1225);
    RecordConfig c;
    c.init(8, 32);
    EXPECT_FALSE(c.parse(bytes));
    EXPECT_FALSE(c.parse({}));
    EXPECT_TRUE(c.stationName.isEmpty());
    // A failed parse leaves the lists at the sizes init gave them, with nothing enabled.
    EXPECT_EQ(c.analogChannels.size(), 8);
    EXPECT_EQ(c.enabled, QVector<bool>(8, false));
}

TEST(RecordConfigTest, InitSetsCounts)
{
    RecordConfig c;
    // A value left from earlier use, which init has to clear along with setting the counts.
    c.recordingDeviceId = 9;
    c.init(8, 32);
    EXPECT_EQ(c.analogCount, 8);
    EXPECT_EQ(c.discreteCount, 32);
    EXPECT_EQ(c.recordingDeviceId, 0);
    EXPECT_EQ(c.discreteNames.size(), 32);
    EXPECT_EQ(c.fileSize(), 1226);
}

// --- directory file -------------------------------------------------------

// type 1, seq 12, type2 3, n 4, ms1 90061001 (25:01:01.001), ms2 1000,
// 2017-03-05 14:07, 33456 ms in the minute.
const char kDescriptorHex[] = "00000001 000c 0003 0004 055e38c9 000003e8 75 03 05 0e 07 82b0";

TEST(IndexTableTest, ParsesEntriesAndIgnoresTheRest)
{
    const std::vector<char> d = hex(kDescriptorHex);
    ASSERT_EQ(d.size(), 25u);
    // An entry is two descriptors, the discrete one first and then the analog one, 50 bytes in
    // all. Four descriptors and one odd byte therefore make two entries and a rest that is
    // ignored.
    std::vector<char> dir = concat({d, d, d, d, hex("ff")});
    ASSERT_EQ(dir.size(), 101u);
    IndexTable index;
    index.parse(dir);
    ASSERT_EQ(index.entries.size(), 2);
    const RecordDescriptor &a = index.entries[1].analog;
    EXPECT_EQ(a.type, 1u);
    EXPECT_EQ(a.sequence, 12);
    EXPECT_EQ(a.type2, 3);
    EXPECT_EQ(a.n, 4);
    EXPECT_EQ(a.ms1, 90061001u);
    EXPECT_EQ(a.ms2, 1000u);
    // The stored byte is kept as it is: 0x75 is 117, and fullYear turns it into 2017 for the date.
    EXPECT_EQ(a.year, 117);
    // Seconds and milliseconds share one field: 33456 is 33 s and 456 ms.
    EXPECT_EQ(a.msInMinute, 33456);
    EXPECT_EQ(a.time(), QDateTime(QDate(2017, 3, 5), QTime(14, 7, 33, 456), Qt::LocalTime));
    EXPECT_EQ(a.text(), "type:1 seq:12 type2:3 n:4 ms1:25:01:01.001 ms2:00:00:01.000 "
                        "date:2017-03-05 14:07:33.456");
    EXPECT_EQ(index.text(), "DI:" + a.text() + "\r\nAN:" + a.text() + "\r\nDI:" + a.text()
                                + "\r\nAN:" + a.text() + "\r\n");

    // Two bytes are less than an entry. The entries of the previous parse must go, not stay as if
    // they were in this file.
    index.parse(hex("0102"));
    EXPECT_TRUE(index.entries.isEmpty());
    index.parse({});
    EXPECT_TRUE(index.entries.isEmpty());
}

TEST(RecordDescriptorTest, YearByte)
{
    // Only the last two digits of the byte count: 70 to 99 fall in the 1900s and 0 to 69 in the
    // 2000s. So 117 gives 17 and 2017, the same as a plain 17, and 255 gives 55 and 2055.
    const std::pair<int, int> cases[] = {{99, 1999}, {0, 2000}, {117, 2017}, {17, 2017},
                                         {69, 2069}, {70, 1970}, {255, 2055}};
    for (const auto &c : cases)
        EXPECT_EQ(RecordDescriptor::fullYear(uint8_t(c.first)), c.second) << c.first;
}

TEST(RecordDescriptorTest, InvalidDatesGiveNoTime)
{
    struct Case { int month, day, hour, minute, ms; };
    // Each row breaks one field and keeps the others valid. Year 20 is 2020, a leap year, and
    // February still has no 30th. The milliseconds run from 0 to 59999, so 60000 is the first bad
    // value.
    const Case cases[] = {{0, 1, 0, 0, 0}, {13, 1, 0, 0, 0}, {1, 0, 0, 0, 0},
                          {2, 30, 0, 0, 0}, {1, 1, 24, 0, 0}, {1, 1, 0, 60, 0},
                          {1, 1, 0, 0, 60000}};
    for (const Case &c : cases) {
        RecordDescriptor d;
        d.year = 20;
        d.month = uint8_t(c.month);
        d.day = uint8_t(c.day);
        d.hour = uint8_t(c.hour);
        d.minute = uint8_t(c.minute);
        d.msInMinute = uint16_t(c.ms);
        EXPECT_FALSE(d.time().isValid()) << c.month << "/" << c.day;
        // A bad date gives an empty text, which a caller can test for, while the descriptor's own
        // text still lists its fields and says that the date is invalid.
        EXPECT_TRUE(d.timeText("yyyyMMddhhmmsszzz").isEmpty());
        EXPECT_TRUE(d.text().contains("date:invalid"));
    }
}

TEST(RecordDescriptorTest, TimeTextWithOffset)
{
    RecordDescriptor d;
    d.year = 21;
    d.month = 1;
    d.day = 1;
    d.hour = 0;
    d.minute = 0;
    d.msInMinute = 500;
    // The offset is in milliseconds: 500 - 750 = -250, which goes back over midnight, month and
    // year. The three zeros after zzz are literal text that brings the fraction to microsecond
    // width.
    EXPECT_EQ(d.timeText("MM/dd/yy,hh:mm:ss.zzz000", -750), "12/31/20,23:59:59.750000");
    EXPECT_EQ(d.timeText("yyyyMMddhhmmsszzz"), "20210101000000500");
}

TEST(RecordDescriptorTest, MillisecondText)
{
    // Hours are not wrapped at 24, as this is a count and not a time of day. The largest 32-bit
    // value needs four hour digits.
    EXPECT_EQ(RecordDescriptor::millisecondText(25 * 3600000u + 61001u), "25:01:01.001");
    EXPECT_EQ(RecordDescriptor::millisecondText(0), "00:00:00.000");
    EXPECT_EQ(RecordDescriptor::millisecondText(4294967295u), "1193:02:47.295");
}

// --- analog and discrete files ----------------------------------------------

RecordData freshData()
{
    RecordData d;
    // Eight analog channels, 32 discrete ones and 48 samples to a block.
    d.init(8, 32, 48);
    return d;
}

RecordBuilder::Record twoBlocks(uint32_t t0, uint32_t t1)
{
    RecordBuilder::Record r;
    r.blockTimesMs = {t0, t1};
    // Block, channel and sample index each show in the value, so a mixed-up order is caught. The
    // -20 makes the first samples of channel 0 negative.
    r.sample = [](size_t b, int k, int j) { return int16_t(b * 1000 + k * 100 + j - 20); };
    return r;
}

TEST(RecordDataTest, AnalogBlockLayout)
{
    // One block by hand: time, channel 1's 48 samples, ..., channel 8's, 2 bytes.
    std::vector<char> block = hex("000003e8");
    for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 48; ++j) {
            // Channel 1 is negative throughout to catch a lost sign. The others hold the channel
            // in the high byte and the sample in the low one, so swapped bytes show too.
            const int16_t v = int16_t(k == 0 ? -1 - j : k * 256 + j);
            block.push_back(char(uint16_t(v) >> 8));
            block.push_back(char(v & 0xff));
        }
    block.push_back(char(0xab));
    block.push_back(char(0xcd));
    // 4 bytes of time, 8 * 48 * 2 = 768 of samples and 2 at the end make 774.
    ASSERT_EQ(block.size(), 774u);
    std::vector<char> file = block;
    file.insert(file.end(), block.begin(), block.end());
    file[774 + 3] = char(0xfc); // second block at 1020 ms
    RecordData d = freshData();
    ASSERT_TRUE(d.parseAnalog(file));
    EXPECT_EQ(d.sampleCount, 96);
    EXPECT_EQ(d.samples[0].analog[0], -1);
    EXPECT_EQ(d.samples[47].analog[0], -48);
    EXPECT_EQ(d.samples[5].analog[2], 2 * 256 + 5);
    // Sample 55 is the eighth of the second block; the samples of the blocks run on in one list.
    EXPECT_EQ(d.samples[48 + 7].analog[7], 7 * 256 + 7);
}

TEST(RecordDataTest, SamplesAreEvenlyRetimed)
{
    RecordData d = freshData();
    ASSERT_TRUE(d.parseAnalog(RecordBuilder::analogFile(twoBlocks(1000, 1020))));
    ASSERT_EQ(d.sampleCount, 96);
    EXPECT_EQ(d.startTime, 1000000u);
    // Times are in microseconds. endTime is the start of the last block, not the time of the last
    // sample, which lies 47 steps later.
    EXPECT_EQ(d.endTime, 1020000u);
    EXPECT_DOUBLE_EQ(d.step, 20000.0 / 48);
    // Each time is rounded from the start, not added up from rounded steps, so the error stays
    // within half a microsecond: k = 1 gives 1000417 and k = 24 gives 1010000 exactly.
    for (int k = 0; k < 96; ++k)
        EXPECT_EQ(d.samples[size_t(k)].time, uint64_t(std::llround(1000000 + k * 20000.0 / 48)))
            << k;
    EXPECT_EQ(d.samples[49].analog[3], 1000 + 300 + 1 - 20);
}

TEST(RecordDataTest, AnalogFileEdgeCases)
{
    RecordData d = freshData();
    // Shorter than one block: no samples, not a failure.
    EXPECT_TRUE(d.parseAnalog(std::vector<char>(773, 0)));
    EXPECT_EQ(d.sampleCount, 0);
    EXPECT_TRUE(d.samples.empty());
    // There are no samples to lay the states on, so this fails although the change record itself
    // is whole.
    EXPECT_FALSE(d.parseDiscretes(hex("0000000000000001")));
    // One block: the spacing cannot be known.
    RecordBuilder::Record one = twoBlocks(1000, 0);
    one.blockTimesMs.resize(1);
    EXPECT_FALSE(d.parseAnalog(RecordBuilder::analogFile(one)));
    EXPECT_TRUE(d.samples.empty());
    // Block times running backwards.
    EXPECT_FALSE(d.parseAnalog(RecordBuilder::analogFile(twoBlocks(1020, 1000))));
    // The second block before the first, the last after it: the spacing
    // would be negative and the sample times run off their range.
    RecordBuilder::Record back = twoBlocks(1000, 900);
    // The last block is later than the first, so comparing just the two ends would let this
    // through; the step between neighbours has to be looked at.
    back.blockTimesMs.push_back(1100);
    EXPECT_FALSE(d.parseAnalog(RecordBuilder::analogFile(back)));
    EXPECT_TRUE(d.samples.empty());
    EXPECT_EQ(d.sampleCount, 0);
    // A rest shorter than a block is ignored.
    std::vector<char> file = RecordBuilder::analogFile(twoBlocks(1000, 1020));
    file.resize(file.size() + 500, 'x');
    EXPECT_TRUE(d.parseAnalog(file));
    EXPECT_EQ(d.sampleCount, 96);
}

TEST(RecordDataTest, DiscreteChangesApplyByTime)
{
    RecordData d = freshData();
    ASSERT_TRUE(d.parseAnalog(RecordBuilder::analogFile(twoBlocks(1000, 1020))));
    // 1000 ms: channel 1; 1010 ms: channels 1 and 2.
    ASSERT_TRUE(d.parseDiscretes(hex("000003e8 00000001 000003f2 00000003")));
    for (int k = 0; k < 96; ++k) {
        const auto &s = d.samples[size_t(k)].discrete;
        EXPECT_EQ(s[0], 1) << k;
        // Sample 24 lies at 1000000 + 24 * 20000 / 48 = 1010000 us, exactly the time of the
        // change, and already shows it.
        EXPECT_EQ(s[1], k >= 24 ? 1 : 0) << k;
        EXPECT_EQ(s[2], 0) << k;
    }
}

TEST(RecordDataTest, DiscreteEdgeCases)
{
    RecordData d = freshData();
    ASSERT_TRUE(d.parseAnalog(RecordBuilder::analogFile(twoBlocks(1000, 1020))));
    // No change record: every state 0.
    ASSERT_TRUE(d.parseDiscretes({}));
    for (const auto &s : d.samples)
        EXPECT_EQ(std::count(s.discrete.begin(), s.discrete.end(), 1), 0);
    // Bit 31 is channel 32; a change after the last sample still reaches it.
    ASSERT_TRUE(d.parseDiscretes(hex("000003e8 80000000 00002710 00000004 1234")));
    EXPECT_EQ(d.samples[0].discrete[31], 1);
    EXPECT_EQ(d.samples[94].discrete[31], 1);
    EXPECT_EQ(d.samples[95].discrete[31], 0);
    EXPECT_EQ(d.samples[95].discrete[2], 1);
}

} // namespace

namespace {

// The demo's sample: its COMTRADE start lies PreTriggerMs before the
// trigger, so each record must reach past that point, and what happens at
// the trigger must happen there.
TEST(DemoRecordsTest, TriggerLiesInsideEveryRecord)
{
    for (const RecordBuilder::Record &record : RecordBuilder::demoRecords()) {
        RecordData data;
        data.init(8, 32, 48);
        ASSERT_TRUE(data.parseAnalog(RecordBuilder::analogFile(record)));
        ASSERT_TRUE(data.parseDiscretes(RecordBuilder::discreteFile(record)));
        // startTime is in microseconds, hence the factor 1000.
        const uint64_t trigger = data.startTime + RecordBuilder::PreTriggerMs * 1000u;
        // Besides the length of the record this makes sure that the search below finds a sample at
        // or past the trigger before the list ends.
        ASSERT_GT(data.samples.back().time, trigger + 100000u) << "record ends before its trigger";
        size_t k = 0;
        while (data.samples[k].time < trigger)
            ++k;
        ASSERT_GT(k, 0u);
        EXPECT_EQ(data.samples[k].discrete[0], 1u) << k;
        EXPECT_EQ(data.samples[k - 1].discrete[0], 0u) << k;
        // The fault current, three times the normal one, starts there.
        int before = 0;
        int after = 0;
        // The current swings through zero, so the peaks of 48 samples, one block's worth, are
        // compared on each side of the trigger.
        for (size_t i = k - 48; i < k; ++i)
            before = std::max(before, std::abs(int(data.samples[i].analog[0])));
        for (size_t i = k; i < k + 48; ++i)
            after = std::max(after, std::abs(int(data.samples[i].analog[0])));
        // Twice the earlier peak leaves room for sampling to miss the exact crest of either wave.
        EXPECT_GT(after, 2 * before);
    }
}

} // namespace
