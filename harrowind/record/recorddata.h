#pragma once

#include <QString>
#include <QVector>
#include <cstdint>
#include <vector>

// One sample of a record: its time and the values of every channel.
struct RecordSample
{
    uint64_t time = 0; // microseconds
    std::vector<int16_t> analog;
    std::vector<uint8_t> discrete; // 0 or 1
};

// The samples of one disturbance record, built from the relay's analog file
// (blocks of 48 samples per channel) and its discrete change records.
class RecordData
{
public:
    void init(int analogCount, int discreteCount, int samplesPerBlock);

    // Analog block: 4-byte time, analogCount x samplesPerBlock int16, 2 bytes.
    int blockSize() const { return 4 + analogCount * 2 * samplesPerBlock + 2; }
    // Discrete change record: 4-byte time, then the state bits.
    int changeRecordSize() const { return (discreteCount + 7) / 8 + 4; }

    // True when the samples were built: also for a file shorter than one
    // block (no samples). False when the block times run backwards (the
    // last or the second before the first) or the file holds a single block,
    // whose sample spacing cannot be known.
    bool parseAnalog(const std::vector<char> &bytes);
    // False when there are no samples to give states to.
    bool parseDiscretes(const std::vector<char> &bytes);

    // COMTRADE 1991 ASCII data file, one line per sample. Written whole or
    // not at all; false when the file cannot be written.
    bool writeDat(const QString &fileName, const QVector<bool> &enabled) const;
    // Appends the lines writeDat() writes.
    void appendDatText(std::vector<char> &out, const QVector<bool> &enabled) const;

    std::vector<RecordSample> samples;
    int analogCount = 0;
    int discreteCount = 0;
    int sampleCount = 0;
    int samplesPerBlock = 0;
    uint64_t startTime = 0;
    uint64_t endTime = 0;
    double step = 0.0; // microseconds
};
