#include "tagcommon/tagtime.h"

#include <ctime>

namespace Korvex {

TagTime::TagTime(bool now)
{
    if (now) {
        microseconds = clockMicroseconds();
        invalid = false;
    }
}

void TagTime::shiftToLocal()
{
    microseconds += std::int64_t(localUtcOffset()) * 1000000;
}

std::int32_t TagTime::localUtcOffset()
{
    // A function-local static runs its initialiser once, also when several
    // threads ask at the same moment.
    static const std::int32_t offset = [] {
        tzset();
        // timezone: seconds west of UTC for standard time.
        return std::int32_t(-timezone);
    }();
    return offset;
}

std::int64_t TagTime::clockMicroseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // tv_nsec is never negative, so its division floors also before 1970.
    return std::int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

} // namespace Korvex
