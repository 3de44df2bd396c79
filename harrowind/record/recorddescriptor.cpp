/*
 * Decodes one directory entry of the relay and renders its time as text. read() fills the raw
 * fields, time() checks and combines them, and the text methods build on time(), so impossible
 * dates are caught in one place.
 */
#include "harrowind/record/recorddescriptor.h"

#include "core/io/bytestream.h"

#include <QLocale>
#include <cstdio>

bool RecordDescriptor::read(ByteStream &in)
{
    // Checked before the first field is read, so a short buffer leaves the descriptor's fields as
    // they were.
    if (!in.buffer()->require(Size))
        return false;
    in.get32(type).get16(sequence).get16(type2).get16(n).get32(ms1).get32(ms2);
    in.get8(year).get8(month).get8(day).get8(hour).get8(minute).get16(msInMinute);
    return !in.failed();
}

int RecordDescriptor::fullYear(uint8_t yearByte)
{
    int y = yearByte;
    while (y < 1970)
        y += 100;
    return y;
}

QDateTime RecordDescriptor::time() const
{
    const QDate date(fullYear(year), month, day);
    // One field carries seconds and milliseconds: 12345 becomes 12 s and 345 ms.
    const QTime clock(hour, minute, msInMinute / 1000, msInMinute % 1000);
    if (!date.isValid() || !clock.isValid())
        return QDateTime();
    return QDateTime(date, clock, Qt::LocalTime);
}

QString RecordDescriptor::timeText(const QString &pattern, qint64 offsetMs) const
{
    const QDateTime t = time();
    if (!t.isValid())
        return QString();
    // The C locale keeps the digits and names the same on every system.
    return QLocale::c().toString(t.addMSecs(offsetMs), pattern);
}

QString RecordDescriptor::millisecondText(uint32_t ms)
{
    // The largest value, 4294967295 ms, gives 1193:02:47.295, which fits easily.
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", unsigned(ms / 3600000),
                  unsigned(ms / 60000 % 60), unsigned(ms / 1000 % 60), unsigned(ms % 1000));
    return QString::fromLatin1(text);
}

QString RecordDescriptor::text() const
{
    QString date = timeText(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    // An impossible date is shown as its raw fields, so the entry can still be identified.
    if (date.isEmpty())
        date = QStringLiteral("invalid (%1-%2-%3 %4:%5 %6)")
                   .arg(year).arg(month).arg(day).arg(hour).arg(minute).arg(msInMinute);
    return QStringLiteral("type:%1 seq:%2 type2:%3 n:%4 ms1:%5 ms2:%6 date:%7")
        .arg(type)
        .arg(sequence)
        .arg(type2)
        .arg(n)
        .arg(millisecondText(ms1), millisecondText(ms2), date);
}
