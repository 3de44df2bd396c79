/*
 * Builds tag time stamps from the core clock and shifts them by the zone offset.
 */
#include "tagcommon/tagtime.h"

#include "core/time/timestamp.h"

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
    // Widened before multiplying: 10800 s becomes 10800000000, too large for 32 bits.
    microseconds += std::int64_t(localUtcOffset()) * 1000000;
}

std::int32_t TagTime::localUtcOffset()
{
    return TimeStamp::localOffsetSeconds();
}

std::int64_t TagTime::clockMicroseconds()
{
    return TimeStamp::now().microseconds();
}

} // namespace Korvex
