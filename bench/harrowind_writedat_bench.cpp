/*
 * Measures how fast a long record becomes the text of its data file: with appendDatText() in
 * memory, with a plain snprintf loop for comparison, and with writeDat() into a file. All three
 * share one record, built before the timed loop of whichever runs first. The two in-memory
 * variants clear and refill one vector, so its capacity is kept between iterations.
 */
#include "harrowind/fixture/recordbuilder.h"
#include "harrowind/record/recordconfig.h"
#include "harrowind/record/recorddata.h"

#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// A record of 2000 blocks: 96000 samples, about 16 MB of data text.
const RecordData &longRecord()
{
    static const RecordData data = [] {
        // Applies to the whole process and is not undone, so Qt messages stay silent during the
        // benchmarks too.
        qInstallMessageHandler(quiet);
        RecordData d;
        d.init(8, 32, 48);
        const RecordBuilder::Record r =
            RecordBuilder::sampleRecord(2024, 1, 2, 3, 4, 5000, 1, 2000);
        d.parseAnalog(RecordBuilder::analogFile(r));
        d.parseDiscretes(RecordBuilder::discreteFile(r));
        return d;
    }();
    return data;
}

void BM_DatText(benchmark::State &state)
{
    const RecordData &d = longRecord();
    const QVector<bool> enabled(8, true);
    std::vector<char> out;
    for (auto _ : state) {
        out.clear();
        d.appendDatText(out, enabled);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
    state.counters["samples"] = double(d.samples.size());
}
BENCHMARK(BM_DatText)->Unit(benchmark::kMillisecond);

void BM_SnprintfLoop(benchmark::State &state)
{
    const RecordData &d = longRecord();
    std::vector<char> out;
    for (auto _ : state) {
        out.clear();
        // Values that fit their widths need 22 + 56 + 63 + 2 = 143 characters, so 256 leaves room.
        char line[256];
        int number = 0;
        for (const RecordSample &s : d.samples) {
            int n = std::snprintf(line, sizeof line, "%10d,%10d,", ++number,
                                  int32_t(s.time - d.startTime));
            for (int k = 0; k < 8; ++k)
                n += std::snprintf(line + n, sizeof line - size_t(n), "%6d,", s.analog[size_t(k)]);
            // The analog part already ends in a comma, so the first state gets none.
            for (int j = 0; j < 32; ++j)
                n += std::snprintf(line + n, sizeof line - size_t(n), j ? ",%d" : "%d",
                                   s.discrete[size_t(j)]);
            n += std::snprintf(line + n, sizeof line - size_t(n), "\r\n");
            out.insert(out.end(), line, line + n);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_SnprintfLoop)->Unit(benchmark::kMillisecond);

void BM_WriteDatFile(benchmark::State &state)
{
    const RecordData &d = longRecord();
    const QVector<bool> enabled(8, true);
    // The process id keeps runs at the same time from writing to one file.
    const QString path = QStringLiteral("/tmp/harrowind_bench_%1.dat").arg(qint64(getpid()));
    for (auto _ : state)
        benchmark::DoNotOptimize(d.writeDat(path, enabled));
    std::remove(path.toLocal8Bit().constData());
}
BENCHMARK(BM_WriteDatFile)->Unit(benchmark::kMillisecond);

} // namespace
