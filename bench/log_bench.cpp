/*
 * Times the same four-piece log line in three ways: LogMessage at level 7, KORVEX_LOG at level 7,
 * and LogMessage at level 4 with standard error sent to /dev/null.
 */
#include "core/log/logcontext.h"
#include "core/log/logmessage.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Enabled lines go to standard error; send it to /dev/null for the run.
void silenceStandardError()
{
    // The static's initializer runs once, however often the benchmark function is called; the
    // redirection then lasts for the rest of the process.
    static const bool done = [] {
        const int fd = ::open("/dev/null", O_WRONLY);
        ::dup2(fd, 2);
        ::close(fd);
        return true;
    }();
    (void)done;
}

void BM_LogDisabledLine(benchmark::State &state)
{
    LogContext context(LogContext::top(), "bench");
    int value = 42;
    for (auto _ : state) {
        LogMessage(&context, 7) << "frame of " << value << " bytes sent to " << "peer";
        // Makes the compiler assume that value may have changed, so it cannot fold the number into
        // the line as a constant.
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_LogDisabledLine);

void BM_LogDisabledLineMacro(benchmark::State &state)
{
    LogContext context(LogContext::top(), "bench");
    int value = 42;
    for (auto _ : state) {
        KORVEX_LOG(&context, 7) << "frame of " << value << " bytes sent to " << "peer";
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_LogDisabledLineMacro);

void BM_LogEnabledLine(benchmark::State &state)
{
    silenceStandardError();
    LogContext context(LogContext::top(), "bench");
    int value = 42;
    for (auto _ : state)
        LogMessage(&context, 4) << "frame of " << value << " bytes sent to " << "peer";
}
BENCHMARK(BM_LogEnabledLine);

} // namespace
