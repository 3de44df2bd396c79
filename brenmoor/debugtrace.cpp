/*
 * Formats UTC times from microsecond counts and appends stamped lines to an optional trace file,
 * reopening it for each line.
 */
#include "brenmoor/debugtrace.h"

#include "tagcommon/tagtime.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>

std::string formatTraceTime(long long microseconds)
{
    // Floor division, so that times before 1970 land in the right second.
    long long seconds = microseconds / 1000000;
    long long rest = microseconds % 1000000;
    // Division truncates toward zero, so -1 gives second 0 and rest -1; the correction makes that
    // second -1 and rest 999999, printed as 1969-12-31 23:59:59.999.
    if (rest < 0) {
        rest += 1000000;
        --seconds;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm fields{};
    gmtime_r(&t, &fields);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", fields.tm_year + 1900,
                  fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec,
                  static_cast<int>(rest / 1000));
    return buffer;
}

std::string formatTraceTime()
{
    return formatTraceTime(Korvex::TagTime(true).microseconds);
}

void writeDebugTrace(const std::string &text)
{
    static const bool enabled = std::ifstream("AEMessage.lg").good();
    if (!enabled)
        return;
    // Serialises threads so that their lines do not mix; the file closes before the lock is
    // released.
    static std::mutex fileMutex;
    std::lock_guard<std::mutex> lock(fileMutex);
    std::ofstream out("AEMessage.log", std::ios::app);
    out << formatTraceTime() << ": Debug: " << text << "\n";
}
