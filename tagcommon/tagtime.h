#pragma once

#include <cstdint>

namespace Korvex {

// Time stamp of a tag value: microseconds since 1970-01-01 00:00:00 UTC and a
// flag that tells the consumer not to trust them. Setting the flag never
// touches the microseconds.
struct TagTime
{
    std::int64_t microseconds = 0;
    bool invalid = true;

    // With now false: 0, invalid. With now true: the system clock, valid.
    explicit TagTime(bool now = false);

    bool isValid() const { return !invalid; }
    void setValid(bool valid) { invalid = !valid; }

    // Adds localUtcOffset() seconds; the flag stays as it is.
    void shiftToLocal();

    // Offset of local standard time from UTC in seconds (east positive),
    // daylight saving left out so the shift is the same all year. Read from
    // the platform once per process; a later change of zone is not seen.
    static std::int32_t localUtcOffset();

    // The system clock in whole microseconds, rounded towards minus infinity.
    static std::int64_t clockMicroseconds();
};

} // namespace Korvex
