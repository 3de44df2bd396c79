// The COMTRADE 1991 ASCII pair: RecordConfig::writeCfg and RecordData::writeDat.

#include "harrowind/record/comtradetext.h"
#include "harrowind/record/recordconfig.h"
#include "harrowind/record/recorddata.h"

#include <cmath>

namespace {

const char kLineEnd[] = "\r\n";

} // namespace

// Readers of the format find the lines by position, so their order is fixed and the channel lines
// have to agree with the counts in the second line; 8 analog and 32 discrete channels give
// 40,8A,32D there.
QByteArray RecordConfig::cfgText(int sampleCount, const QByteArray &startText,
                                 const QByteArray &triggerText, double stepUs) const
{
    using ComtradeText::field;
    QByteArray out;
    out += field(stationName) + ',' + QByteArray::number(recordingDeviceId) + kLineEnd;
    out += QByteArray::number(analogCount + discreteCount) + ',' + QByteArray::number(analogCount)
           + "A," + QByteArray::number(discreteCount) + 'D' + kLineEnd;
    for (int i = 0; i < analogChannels.size(); ++i) {
        const AnalogChannelInfo &c = analogChannels[i];
        // Only the first byte of the phase is written, so L1 becomes L.
        const QByteArray phase = c.phase.isEmpty() ? QByteArray("1") : c.phase.left(1);
        // The empty field after the phase is the circuit component. Offset and skew are 0, so a
        // primary value is the sample times the scale factor.
        out += QByteArray::number(i + 1) + ',' + field(c.name) + ',' + field(phase) + ",,"
               + field(c.unit) + ',' + ComtradeText::number(c.scaleFactor())
               + ",0,0,-32000,32000" + kLineEnd;
    }
    for (int j = 0; j < discreteNames.size(); ++j)
        out += QByteArray::number(j + 1) + ',' + field(discreteNames[j]) + ",0" + kLineEnd;
    out += QByteArray::number(lineFrequency) + kLineEnd;
    // One sampling rate holds for the whole record, so a single rate line follows.
    out += QByteArray("1") + kLineEnd;
    // The sampling rate in Hz from the sample spacing; 0 when the spacing is
    // unknown.
    const double rate = stepUs > 0.0 && std::isfinite(stepUs) ? 1e6 / stepUs : 0.0;
    // A spacing of 416.667 us gives 2400 after rounding to six digits. The second number is the
    // last sample taken at this rate.
    out += ComtradeText::number(rate) + ',' + QByteArray::number(sampleCount) + kLineEnd;
    out += startText + kLineEnd;
    out += triggerText + kLineEnd;
    out += QByteArray("ASCII") + kLineEnd;
    return out;
}

bool RecordConfig::writeCfg(const QString &fileName, int sampleCount, const QByteArray &startText,
                            const QByteArray &triggerText, double stepUs) const
{
    const QByteArray text = cfgText(sampleCount, startText, triggerText, stepUs);
    return ComtradeText::saveWhole(fileName, text.constData(), size_t(text.size()));
}

// The columns follow analogCount and discreteCount, not the sizes of a sample's own vectors, so
// every line has the same number of fields. Values a sample lacks are written as 0.
void RecordData::appendDatText(std::vector<char> &out, const QVector<bool> &enabled) const
{
    using ComtradeText::appendRightAligned;
    int number = 0;
    for (const RecordSample &s : samples) {
        appendRightAligned(out, ++number, 10);
        out.push_back(',');
        // 64 bits: a 32-bit offset wraps to negative after 36 minutes.
        appendRightAligned(out, int64_t(s.time - startTime), 10);
        out.push_back(',');
        for (int k = 0; k < analogCount; ++k) {
            // The size tests come before the element they protect; a disabled channel keeps its
            // column with 0.
            const bool on = k < enabled.size() && enabled[k] && size_t(k) < s.analog.size();
            appendRightAligned(out, on ? s.analog[size_t(k)] : 0, 6);
            out.push_back(',');
        }
        for (int j = 0; j < discreteCount; ++j) {
            if (j > 0)
                out.push_back(',');
            out.push_back(size_t(j) < s.discrete.size() && s.discrete[size_t(j)] ? '1' : '0');
        }
        out.push_back('\r');
        out.push_back('\n');
    }
}

bool RecordData::writeDat(const QString &fileName, const QVector<bool> &enabled) const
{
    // With 8 analog and 32 discrete channels a line takes 143 bytes and 146 are reserved; numbers
    // wider than their column only make the vector grow.
    std::vector<char> text;
    // 10+1+10+1 + 8 x 7 + 32 x 2 + 1 bytes per line for the relay's layout.
    text.reserve(samples.size() * size_t(24 + analogCount * 7 + discreteCount * 2 + 2));
    appendDatText(text, enabled);
    return ComtradeText::saveWhole(fileName, text.data(), text.size());
}
