/*
 * Times three ways of turning a timestamp into text, and the construction of TimeStamp(true) on
 * its own. The text loops move the stamp on by one microsecond per pass, so each pass formats a
 * new value and the addition counts in the measured time.
 */
#include "core/time/timestamp.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

namespace {

void BM_TimeStampToText(benchmark::State &state)
{
    TimeStamp t(true);
    for (auto _ : state) {
        std::string text = t.toText(true, true);
        benchmark::DoNotOptimize(text);
        t += TimeStamp::fromMicroseconds(1);
    }
}
BENCHMARK(BM_TimeStampToText);

void BM_TimeStampFormatText(benchmark::State &state)
{
    TimeStamp t(true);
    char text[TimeStamp::textCapacity];
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.formatText(text, sizeof text, true, true));
        t += TimeStamp::fromMicroseconds(1);
    }
}
BENCHMARK(BM_TimeStampFormatText);

// The C library's way to the same text, for comparison.
void BM_GmtimeStrftime(benchmark::State &state)
{
    TimeStamp t(true);
    for (auto _ : state) {
        const int64_t us = t.microseconds();
        const time_t seconds = static_cast<time_t>(us / 1000000);
        std::tm tm;
        gmtime_r(&seconds, &tm);
        char text[40];
        const size_t n = strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
        // Appends the milliseconds right after the n characters strftime wrote: 1234567
        // microseconds are 1 second and 234567 left over, which gives ".234".
        snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(us % 1000000 / 1000));
        std::string s(text);
        benchmark::DoNotOptimize(s);
        t += TimeStamp::fromMicroseconds(1);
    }
}
BENCHMARK(BM_GmtimeStrftime);

void BM_TimeStampNow(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TimeStamp(true));
}
BENCHMARK(BM_TimeStampNow);

} // namespace
