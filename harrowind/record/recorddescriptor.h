#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

class ByteStream;

// One record descriptor of a relay's directory file (25 bytes, big-endian).
struct RecordDescriptor
{
    static constexpr int Size = 25;

    uint32_t type = 0;
    uint16_t sequence = 0;   // the extension of the record's file name
    uint16_t type2 = 0;
    uint16_t n = 0;
    uint32_t ms1 = 0;
    uint32_t ms2 = 0;
    uint8_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint16_t msInMinute = 0; // 0 .. 59999

    // Reads the 25 bytes; false when fewer remain.
    bool read(ByteStream &stream);

    // Local time of the record; invalid when the relay's fields do not form
    // a date and time (month 0, day 0, hour 24, ...).
    QDateTime time() const;
    // time() plus offsetMs, formatted with pattern; empty when invalid.
    QString timeText(const QString &pattern, qint64 offsetMs = 0) const;
    QString text() const;

    // The full year of the one-byte year field: 100 is added until the year
    // reaches 1970 (17 and 117 give 2017, 70 gives 1970).
    static int fullYear(uint8_t yearByte);
    // hh:mm:ss.zzz, hours not wrapped at 24.
    static QString millisecondText(uint32_t ms);
};
