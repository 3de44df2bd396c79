#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

// The core library's one time value: a signed count of microseconds, used
// both as a point in time (counted from 1970-01-01 00:00:00 UTC) and as a
// span (time-outs, pauses). Eight bytes, copied freely.
class TimeStamp
{
public:
    // Count 0, or the current system time when `now` is true.
    explicit TimeStamp(bool now = false);
    // Whole seconds.
    explicit TimeStamp(int32_t seconds);
    // Fractional seconds, truncated toward zero to whole microseconds.
    explicit TimeStamp(double seconds);

    static TimeStamp now() { return TimeStamp(true); }
    static TimeStamp fromMicroseconds(int64_t us);
    static TimeStamp fromMilliseconds(int64_t ms) { return fromMicroseconds(ms * 1000); }

    // The value read as UTC. Sub-second parts are floored, so values before
    // 1970 with a fraction still land in the right second.
    std::tm toCalendar() const;
    // Sets the value from the record's year, month, day, hour, minute and
    // second (UTC) plus `milliseconds`; weekday, year-day and DST are ignored.
    void fromCalendar(const std::tm &calendar, int32_t milliseconds);
    // Keeps the UTC date, replaces the time of day, then moves the value by a
    // day so that it is the moment with that time of day nearest to now.
    void setTimeOfDay(int32_t hour, int32_t minute, int32_t second, int32_t millisecond);
    // The same with an explicit "now".
    void setTimeOfDay(int32_t hour, int32_t minute, int32_t second, int32_t millisecond,
                      const TimeStamp &now);

    // Shift by the local standard-time offset (daylight saving not applied).
    void toLocal();
    void toUtc();

    // "2017-03-01 13:42:11.250" (both flags), "13:42:11.250" (no date),
    // "2017-03-01 13:42:11" (no milliseconds). Read as UTC, no zone marker.
    std::string toText(bool withMilliseconds = true, bool withDate = true) const;
    // The same into `buffer` without allocating (async-signal-safe); returns
    // the length written, NUL-terminated when it fits. `capacity` of
    // `textCapacity` is always enough.
    static constexpr std::size_t textCapacity = 40;
    std::size_t formatText(char *buffer, std::size_t capacity, bool withMilliseconds,
                           bool withDate) const;

    // Local time zone's standard offset from UTC in seconds, computed once
    // per process; a later change of the zone is not seen.
    static int32_t localOffsetSeconds();

    int64_t microseconds() const { return m_us; }
    bool isNonZero() const { return m_us != 0; }
    explicit operator bool() const { return m_us != 0; }

    // Sums and differences wrap around like the 64-bit counts of the wire
    // form: a stamp received from a peer may be any value, and the
    // arithmetic on it must stay defined.
    TimeStamp operator+(const TimeStamp &o) const { return fromMicroseconds(wrappedSum(m_us, o.m_us)); }
    TimeStamp operator-(const TimeStamp &o) const
    {
        return fromMicroseconds(wrappedDifference(m_us, o.m_us));
    }
    TimeStamp &operator+=(const TimeStamp &o) { m_us = wrappedSum(m_us, o.m_us); return *this; }
    TimeStamp &operator-=(const TimeStamp &o) { m_us = wrappedDifference(m_us, o.m_us); return *this; }
    bool operator==(const TimeStamp &o) const { return m_us == o.m_us; }
    bool operator!=(const TimeStamp &o) const { return m_us != o.m_us; }
    bool operator<(const TimeStamp &o) const { return m_us < o.m_us; }
    bool operator<=(const TimeStamp &o) const { return m_us <= o.m_us; }
    bool operator>(const TimeStamp &o) const { return m_us > o.m_us; }
    bool operator>=(const TimeStamp &o) const { return m_us >= o.m_us; }

private:
    static int64_t wrappedSum(int64_t a, int64_t b)
    {
        return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
    }
    static int64_t wrappedDifference(int64_t a, int64_t b)
    {
        return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
    }

    int64_t m_us = 0;
};
