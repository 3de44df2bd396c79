/*
 * Appends diagnostic lines to a log file when a marker file switches it on. One mutex covers a
 * whole write: the single look for the marker, the folding of repeats into a count, and the
 * append, which opens the file anew for each line. A free function forwards to one log shared by
 * the process.
 */
#include "orlanthe/connection/connectorlog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sys/stat.h>

namespace Korvex {

namespace {

std::string inFolder(const std::string &folder, const char *name)
{
    return folder.empty() ? std::string(name) : folder + "/" + name;
}

// "dd.mm.yyyy hh:mm:ss.mmm " in local time.
std::string timePrefix()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int millis = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[48];
    // tm_mon counts from 0 and tm_year from 1900, so 0 and 124 print as 01 and 2024.
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d.%03d ", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, millis < 0 ? 0 : millis);
    return text;
}

} // namespace

ConnectorLog::ConnectorLog(std::string folder) : folder_(std::move(folder)) {}

void ConnectorLog::write(const std::string &text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!checked_) {
        struct stat info;
        enabled_ = ::stat(inFolder(folder_, "Orlanthe.lg").c_str(), &info) == 0;
        checked_ = true;
    }
    if (!enabled_)
        return;
    // Writing A, A, A, B gives A, then a line saying 2 repeats, then B. Repeats at the very end
    // stay unwritten until a different text arrives.
    if (text == previous_) {
        ++repeats_;
        return;
    }
    if (repeats_ > 0)
        appendLine("  ... previous message repeated " + std::to_string(repeats_) + " times");
    repeats_ = 0;
    previous_ = text;
    appendLine(text);
}

ConnectorLog &ConnectorLog::process()
{
    static ConnectorLog log;
    return log;
}

void ConnectorLog::appendLine(const std::string &text)
{
    // There is no debugger output channel here; the file is the log.
    std::ofstream file(inFolder(folder_, "Orlanthe.log"), std::ios::app | std::ios::binary);
    if (file)
        file << timePrefix() << text << '\n';
}

void writeConnectorLog(const std::string &text)
{
    ConnectorLog::process().write(text);
}

} // namespace Korvex
