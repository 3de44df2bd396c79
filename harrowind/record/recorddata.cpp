/*
 * Turns the relay's analog and discrete files into evenly timed samples. init() sets the counts
 * that fix both record sizes, so it comes before parsing. parseAnalog() then creates the rows and
 * their times, and parseDiscretes() walks those same rows to fill in the channel states.
 */
#include "harrowind/record/recorddata.h"

#include "core/io/bytestream.h"

#include <QDebug>
#include <cmath>

void RecordData::init(int analogs, int discretes, int perBlock)
{
    analogCount = analogs;
    discreteCount = discretes;
    samplesPerBlock = perBlock;
    sampleCount = 0;
    samples.clear();
}

bool RecordData::parseAnalog(const std::vector<char> &bytes)
{
    // Whole blocks count and a partial one at the end is ignored: 8 channels of 48 samples make
    // 774 bytes, so 2000 bytes hold 2 blocks.
    const size_t blocks = samplesPerBlock > 0 ? bytes.size() / size_t(blockSize()) : 0;
    samples.clear();
    sampleCount = int(blocks) * samplesPerBlock;
    if (sampleCount == 0)
        return true;
    // The spacing of the samples comes from the times of two blocks.
    if (blocks < 2) {
        sampleCount = 0;
        return false;
    }

    samples.resize(size_t(sampleCount));
    for (RecordSample &s : samples) {
        s.analog.assign(size_t(analogCount), 0);
        s.discrete.assign(size_t(discreteCount), 0);
    }
    ByteBuffer buffer(bytes.data(), bytes.data() + blocks * size_t(blockSize()));
    ByteStream in(&buffer, ByteStream::BigEndian);
    for (size_t b = 0; b < blocks; ++b) {
        uint32_t t = 0;
        in.get32(t);
        // Widened before the multiplication, because 32 bits of microseconds overflow after about
        // 71 minutes. After the loop this holds the last block's time.
        endTime = uint64_t(t) * 1000;
        RecordSample *block = &samples[b * size_t(samplesPerBlock)];
        for (int k = 0; k < analogCount; ++k)
            for (int j = 0; j < samplesPerBlock; ++j) {
                // The file keeps a channel's samples together while a row keeps a sample's
                // channels together, so the two loops transpose the block.
                in.get16(block[j].analog[size_t(k)]);
                block[j].time = endTime;
            }
        in.skip(2);
    }
    startTime = samples[0].time;
    // A second block before the first would give a negative spacing and
    // sample times below zero.
    if (endTime < startTime || samples[size_t(samplesPerBlock)].time < startTime) {
        samples.clear();
        sampleCount = 0;
        return false;
    }

    step = double(samples[size_t(samplesPerBlock)].time - startTime) / samplesPerBlock;
    double acc = 0.0;
    // The fraction is carried in acc and rounded only when stored, so errors do not add up: blocks
    // 20 ms apart give offsets 0, 417, 833, 1250.
    for (RecordSample &s : samples) {
        s.time = uint64_t(std::floor(double(startTime) + acc + 0.5));
        acc += step;
    }
    qDebug() << "_start=" << startTime << "_end=" << endTime << "_step=" << step;
    return true;
}

bool RecordData::parseDiscretes(const std::vector<char> &bytes)
{
    const size_t recordSize = size_t(changeRecordSize());
    const size_t records = bytes.size() / recordSize;
    std::vector<uint8_t> state(size_t(discreteCount), 0);
    if (samples.empty())
        return false;

    size_t row = 0;
    const size_t last = samples.size() - 1;
    uint64_t rowTime = samples[0].time;
    if (records > 0) {
        ByteBuffer buffer(bytes.data(), bytes.data() + records * recordSize);
        ByteStream in(&buffer, ByteStream::BigEndian);
        const int stateBytes = int(recordSize) - 4;
        for (size_t r = 0; r < records; ++r) {
            uint32_t t = 0;
            in.get32(t);
            const uint64_t ts = uint64_t(t) * 1000;
            // The first record's state holds from row 0 whatever its time. A later record first
            // gives the previous state to the rows before its own time.
            if (r > 0) {
                while (rowTime < ts && row < last) {
                    samples[row].discrete = state;
                    ++row;
                    rowTime = samples[row].time;
                }
            }
            // States are big-endian: the last byte holds channels 1 .. 8.
            uint64_t bits = 0;
            // With 32 channels, the bytes 00 00 00 05 set channels 1 and 3.
            for (int i = 0; i < stateBytes; ++i)
                bits = (bits << 8) | in.readU8();
            for (int j = 0; j < discreteCount; ++j)
                state[size_t(j)] = j < 64 ? uint8_t((bits >> j) & 1) : 0;
            qDebug() << "timestamp=" << ts << "data=" << bits << "currentRowStamp=" << rowTime
                     << "currentRow=" << row;
        }
    }
    // The last state holds to the end; without change records that is all zeros from row 0.
    for (size_t i = row; i < samples.size(); ++i)
        samples[i].discrete = state;
    return true;
}
