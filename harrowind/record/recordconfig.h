#pragma once

#include "harrowind/record/analogchannelinfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <cstdint>
#include <vector>

// The record configuration of a relay: station, analog channel descriptions
// with their scaling, discrete channel names and line frequency, read from
// the relay's 1226-byte big-endian config file.
class RecordConfig
{
public:
    static constexpr int FileSize = 1226;
    static constexpr int AnalogDescriptorSize = 62;
    static constexpr int TextFieldSize = 22;

    void init(int analogCount, int discreteCount);

    // Fills the configuration from a config file. A file shorter than the
    // layout for the configured counts gives false and changes nothing.
    bool parse(const std::vector<char> &bytes);

    // COMTRADE 1991 configuration file. stepUs is the record's sample
    // spacing; the sampling rate written is 1e6 / stepUs (0 when unknown).
    // Written whole or not at all; false when the file cannot be written.
    bool writeCfg(const QString &fileName, int sampleCount, const QByteArray &startText,
                  const QByteArray &triggerText, double stepUs) const;
    // The text writeCfg() writes.
    QByteArray cfgText(int sampleCount, const QByteArray &startText,
                       const QByteArray &triggerText, double stepUs) const;

    // Layout size for the configured counts (1226 for 8 and 32).
    int fileSize() const;

    QByteArray stationName;
    QVector<bool> enabled;
    QVector<AnalogChannelInfo> analogChannels;
    QList<QByteArray> discreteNames;
    uint16_t lineFrequency = 0;
    int analogCount = 0;
    int discreteCount = 0;
    uint16_t recordingDeviceId = 0;
};
