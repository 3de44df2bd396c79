/*
 * Reads a relay's record configuration and computes the analog scale factors. The file layout
 * depends on the channel counts, so init has to set them before fileSize or parse is used. parse
 * fills a copy and takes it over only if the stream did not fail, so a refused file leaves the
 * object unchanged.
 */
#include "harrowind/record/recordconfig.h"

#include "harrowind/record/fieldreader.h"

int AnalogChannelInfo::scaleQuotient() const
{
    return scaleDivisor == 0 ? 0 : scaleCorrection / scaleDivisor;
}

double AnalogChannelInfo::scaleFactor() const
{
    if (scaleDivisor == 0)
        return 0.0;
    // Multiplier 65536, divisor 100 and correction 0 give 1000 / 65536 x 655.36 = 10. The quotient
    // is never negative, so the sum cannot be 0.
    return 1000.0 / (scaleQuotient() + 65536)
           * (double(scaleMultiplier) / double(scaleDivisor));
}

void RecordConfig::init(int analogs, int discretes)
{
    analogCount = analogs;
    discreteCount = discretes;
    recordingDeviceId = 0;
    analogChannels = QVector<AnalogChannelInfo>(analogs);
    discreteNames.clear();
    for (int i = 0; i < discretes; ++i)
        discreteNames.append(QByteArray());
    enabled = QVector<bool>(analogs, false);
}

int RecordConfig::fileSize() const
{
    // The two single 2s are the device id after the station name and the line frequency at the
    // end.
    return TextFieldSize + 2 + analogCount * AnalogDescriptorSize
           + discreteCount * TextFieldSize + 2;
}

bool RecordConfig::parse(const std::vector<char> &bytes)
{
    if (bytes.size() < size_t(fileSize()))
        return false;
    ByteBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    ByteStream in(&buffer, ByteStream::BigEndian);

    RecordConfig next = *this;
    next.stationName = readTextField(in, TextFieldSize);
    in.get16(next.recordingDeviceId);
    for (int i = 0; i < analogCount; ++i) {
        AnalogChannelInfo &c = next.analogChannels[i];
        in.get16(c.valueA).get32(c.scaleMultiplier).get16(c.valueB).get16(c.valueC);
        in.get16(c.scaleDivisor).get16(c.scaleCorrection);
        c.name = readTextField(in, TextFieldSize);
        c.phase = readTextField(in, TextFieldSize);
        c.unit = readTextField(in, 4);
        next.enabled[i] = !c.name.isEmpty();
    }
    for (int j = 0; j < discreteCount; ++j)
        next.discreteNames[j] = readTextField(in, TextFieldSize);
    in.get16(next.lineFrequency);
    if (in.failed())
        return false;
    *this = next;
    return true;
}
