/*
 * Keeps one process-wide list of compile times. registerBuildTime() parses the compiler's two
 * texts and appends a record, and latestBuildTime() scans the list for the greatest. Both queries
 * cover only what is registered so far, so ask after static start-up has finished.
 */
#include "core/build/buildtime.h"

#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Created on first use, so registrations from any unit's static initialiser
// find it ready whatever order the units start in.
std::vector<BuildTime> &registry()
{
    static std::vector<BuildTime> records;
    return records;
}

int monthNumber(const std::string &name)
{
    static const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (name == names[i])
            return i + 1;
    // An unknown name sorts before January.
    return 0;
}

auto key(const BuildTime &t)
{
    // The order of the fields is the order of comparison, year first. The tuple holds references,
    // so t must outlive it.
    return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

} // namespace

bool BuildTime::operator<(const BuildTime &other) const { return key(*this) < key(other); }
bool BuildTime::operator==(const BuildTime &other) const { return key(*this) == key(other); }

bool registerBuildTime(const char *dateText, const char *timeText)
{
    BuildTime t;
    {
        std::istringstream in(dateText ? dateText : "");
        std::string month;
        in >> month;
        t.month = monthNumber(month);
        // The first unreadable field ends the parse, leaving the later ones at their 0 default.
        if (!(in >> t.day))
            t.day = 0;
        else if (!(in >> t.year))
            t.year = 0;
    }
    {
        std::string time = timeText ? timeText : "";
        // Blanks let the stream read "13:42:11" as 13, 42 and 11.
        for (char &c : time)
            if (c == ':')
                c = ' ';
        std::istringstream in(time);
        if (!(in >> t.hour))
            t.hour = 0;
        else if (!(in >> t.minute))
            t.minute = 0;
        else if (!(in >> t.second))
            t.second = 0;
    }
    registry().push_back(t);
    return true;
}

BuildTime latestBuildTime()
{
    const auto &records = registry();
    if (records.empty())
        return BuildTime{};
    BuildTime newest = records.front();
    for (const BuildTime &t : records)
        if (t > newest)
            newest = t;
    return newest;
}

int buildTimeCount() { return static_cast<int>(registry().size()); }
