/*
 * Converts between a signed microsecond count and calendar fields, text and system time. Reading a
 * calendar goes from the count to floored seconds, then floored days, then year, month and day in
 * civilOf(), which toCalendar() and formatText() share; fromCalendar() goes back through
 * daysFromCivil(). Seconds and days round down so that counts before 1970 land in the right day.
 * Counts built from a calendar or a double saturate at the 64-bit limits, while day and zone
 * shifts wrap around.
 */
#include "core/time/timestamp.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <time.h>

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kMicrosPerDay = kSecondsPerDay * kMicrosPerSecond;
constexpr int64_t kMicrosPerHalfDay = kMicrosPerDay / 2;

// Plain division rounds toward zero; this steps down once more when there is a remainder and the
// signs differ, so floorDiv(-1, 86400) is -1, not 0.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12). The
// count is shifted to start on 0000-03-01 so that the leap day ends a year.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = floorDiv(year, 400);
    const int64_t yearOfEra = year - era * 400;                                 // [0, 399]
    // Counted from March, every five months span 153 days, and (153 * m + 2) / 5 gives the days
    // before month m: April, m = 1, gives 155 / 5 = 31.
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 1970-01-01 counts as year 1969, day-of-year 306, so 4 * 146097 + 135080 = 719468 and the
    // result is 0.
    return era * 146097 + dayOfEra - 719468;
}

// Inverse of daysFromCivil(); the shift and the March-based months must match in both.
void civilFromDays(int64_t days, int64_t &year, int64_t &month, int64_t &day)
{
    days += 719468;
    const int64_t era = floorDiv(days, 146097);
    const int64_t dayOfEra = days - era * 146097;                               // [0, 146096]
    // The corrections take out the leap days before dividing. On the last day of an era, 146096, a
    // bare division by 365 would give year 400; (146096 - 100 + 4 - 1) / 365 gives 399.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;                   // [0, 11]
    day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// Computes a * b + c. The sum can only overflow in the direction of the product, so the signs of a
// and b choose the limit.
int64_t saturatingMulAdd(int64_t a, int64_t b, int64_t c)
{
    int64_t product;
    int64_t sum;
    if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum))
        return ((a < 0) != (b < 0)) ? std::numeric_limits<int64_t>::min()
                                    : std::numeric_limits<int64_t>::max();
    return sum;
}

// Writes `value` zero-filled to at least `width` digits; returns the end.
char *putNumber(char *out, int64_t value, int width)
{
    // Negating as unsigned keeps the lowest int64_t defined, which has no positive counterpart.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (value < 0)
        *out++ = '-';
    // A 64-bit magnitude has at most 20 digits; `width` must not exceed 24. The minus sign is not
    // counted in the width.
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (n < width)
        digits[n++] = '0';
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

// Splits the count into floored whole seconds and the microseconds within.
void splitSeconds(int64_t us, int64_t &seconds, int64_t &subMicros)
{
    // Through the remainder: the floored seconds times a million would not
    // fit 64 bits near the lowest count.
    seconds = us / kMicrosPerSecond;
    subMicros = us % kMicrosPerSecond;
    // For -1 the division gives 0 and -1, which become second -1 and microsecond 999999.
    if (subMicros < 0) {
        subMicros += kMicrosPerSecond;
        --seconds;
    }
}

// The fields of a count read as UTC; `days` since 1970-01-01 is kept for the weekday and year-day.
struct Civil
{
    int64_t year, month, day, hour, minute, second, days;
};

Civil civilOf(int64_t us)
{
    int64_t seconds, subMicros;
    splitSeconds(us, seconds, subMicros);
    Civil c;
    c.days = floorDiv(seconds, kSecondsPerDay);
    const int64_t inDay = seconds - c.days * kSecondsPerDay;
    civilFromDays(c.days, c.year, c.month, c.day);
    c.hour = inDay / 3600;
    c.minute = inDay % 3600 / 60;
    c.second = inDay % 60;
    return c;
}

} // namespace

TimeStamp::TimeStamp(bool now)
{
    if (now) {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        // tv_nsec is never negative, so the division floors.
        m_us = static_cast<int64_t>(ts.tv_sec) * kMicrosPerSecond + ts.tv_nsec / 1000;
    }
}

TimeStamp::TimeStamp(int32_t seconds)
    : m_us(static_cast<int64_t>(seconds) * kMicrosPerSecond)
{
}

TimeStamp::TimeStamp(double seconds)
{
    // NaN would fail both range tests below and reach the cast, so it is caught first. The limits
    // lie just inside the 64-bit range because casting a double outside it is undefined.
    const double us = seconds * 1e6;
    if (std::isnan(us))
        m_us = 0;
    else if (us >= 9.2e18)
        m_us = std::numeric_limits<int64_t>::max();
    else if (us <= -9.2e18)
        m_us = std::numeric_limits<int64_t>::min();
    else
        m_us = static_cast<int64_t>(us); // truncates toward zero
}

TimeStamp TimeStamp::fromMicroseconds(int64_t us)
{
    TimeStamp t;
    t.m_us = us;
    return t;
}

std::tm TimeStamp::toCalendar() const
{
    const Civil c = civilOf(m_us);
    std::tm tm;
    std::memset(&tm, 0, sizeof tm);
    tm.tm_sec = static_cast<int>(c.second);
    tm.tm_min = static_cast<int>(c.minute);
    tm.tm_hour = static_cast<int>(c.hour);
    tm.tm_mday = static_cast<int>(c.day);
    tm.tm_mon = static_cast<int>(c.month - 1);
    tm.tm_year = static_cast<int>(c.year - 1900);
    tm.tm_wday = static_cast<int>(((c.days + 4) % 7 + 7) % 7); // 1970-01-01 was a Thursday
    tm.tm_yday = static_cast<int>(c.days - daysFromCivil(c.year, 1, 1));
    return tm;
}

void TimeStamp::fromCalendar(const std::tm &calendar, int32_t milliseconds)
{
    // A month outside 0-11 carries into the year rather than breaking the
    // day count; the other fields simply add up.
    int64_t year = static_cast<int64_t>(calendar.tm_year) + 1900;
    int64_t month0 = calendar.tm_mon;
    // The year must take its carry before month0 is reduced. tm_mon -1 gives year - 1 and month
    // 11, December.
    year += floorDiv(month0, 12);
    month0 -= floorDiv(month0, 12) * 12;
    // Days are added to the first of the month, so tm_mday 0 means the last day of the month
    // before.
    const int64_t days = daysFromCivil(year, month0 + 1, 1) + calendar.tm_mday - 1;
    const int64_t seconds = static_cast<int64_t>(calendar.tm_hour) * 3600
                            + static_cast<int64_t>(calendar.tm_min) * 60 + calendar.tm_sec;
    // Even with all fields at their int limits this stays near 7.9e18 and fits 64 bits; only the
    // day part needs saturation.
    const int64_t within = seconds * kMicrosPerSecond + static_cast<int64_t>(milliseconds) * 1000;
    m_us = saturatingMulAdd(days, kMicrosPerDay, within);
}

void TimeStamp::setTimeOfDay(int32_t hour, int32_t minute, int32_t second, int32_t millisecond)
{
    setTimeOfDay(hour, minute, second, millisecond, TimeStamp(true));
}

void TimeStamp::setTimeOfDay(int32_t hour, int32_t minute, int32_t second, int32_t millisecond,
                             const TimeStamp &now)
{
    // toCalendar() drops the fraction of a second, so `millisecond` replaces it entirely.
    std::tm tm = toCalendar();
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    fromCalendar(tm, millisecond);
    // A difference too large for 64 bits is certainly half a day or more.
    int64_t ahead = 0;
    int64_t behind = 0;
    // Set to 23:59:59 with now at 00:00:10 of the same date, the value is 86389 seconds ahead and
    // moves back a day, to 11 seconds before now. Only one day is ever shifted, so the stored date
    // must already be close to that of now.
    if (m_us > now.m_us
        && (__builtin_sub_overflow(m_us, now.m_us, &ahead) || ahead >= kMicrosPerHalfDay))
        m_us = wrappedDifference(m_us, kMicrosPerDay);
    else if (m_us < now.m_us
             && (__builtin_sub_overflow(now.m_us, m_us, &behind) || behind >= kMicrosPerHalfDay))
        m_us = wrappedSum(m_us, kMicrosPerDay);
}

// Nothing records that a value was shifted, so a second call shifts again. toUtc() undoes one call
// exactly, since the offset is fixed and the arithmetic wraps.
void TimeStamp::toLocal()
{
    m_us = wrappedSum(m_us, static_cast<int64_t>(localOffsetSeconds()) * kMicrosPerSecond);
}

void TimeStamp::toUtc()
{
    m_us = wrappedDifference(m_us, static_cast<int64_t>(localOffsetSeconds()) * kMicrosPerSecond);
}

std::size_t TimeStamp::formatText(char *buffer, std::size_t capacity, bool withMilliseconds,
                                  bool withDate) const
{
    // The count reaches years of six digits at most, so the longest text is 26 characters and the
    // putNumber() calls stay within the array.
    char text[textCapacity];
    char *p = text;
    const Civil c = civilOf(m_us);
    if (withDate) {
        p = putNumber(p, c.year, 4);
        *p++ = '-';
        p = putNumber(p, c.month, 2);
        *p++ = '-';
        p = putNumber(p, c.day, 2);
        *p++ = ' ';
    }
    p = putNumber(p, c.hour, 2);
    *p++ = ':';
    p = putNumber(p, c.minute, 2);
    *p++ = ':';
    p = putNumber(p, c.second, 2);
    if (withMilliseconds) {
        int64_t seconds, subMicros;
        splitSeconds(m_us, seconds, subMicros);
        *p++ = '.';
        p = putNumber(p, subMicros / 1000, 3);
    }
    std::size_t length = static_cast<std::size_t>(p - text);
    if (capacity == 0)
        return 0;
    // Text that is too long is cut to leave room for the terminator; the returned length is that
    // of the cut text.
    if (length >= capacity)
        length = capacity - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return length;
}

std::string TimeStamp::toText(bool withMilliseconds, bool withDate) const
{
    char text[textCapacity];
    const std::size_t length = formatText(text, sizeof text, withMilliseconds, withDate);
    return std::string(text, length);
}

int32_t TimeStamp::localOffsetSeconds()
{
    // Standard time only: `timezone` holds seconds west of UTC without the
    // daylight-saving shift. A function-local static makes the first
    // computation thread-safe.
    static const int32_t offset = [] {
        // tzset() must run first, as it fills in `timezone`. One hour east of UTC reads as -3600
        // there and is returned as 3600.
        tzset();
        return static_cast<int32_t>(-timezone);
    }();
    return offset;
}
