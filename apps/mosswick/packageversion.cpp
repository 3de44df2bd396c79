/*
 * Converts a package's moment between a UTC QDateTime and two fixed-width texts, and compares two
 * version texts. Both spellings go through one strict parser and differ only in the format object
 * they use. Writing joins the same pieces that reading splits, so the two directions cannot drift
 * apart.
 */
#include "apps/mosswick/packageversion.h"

namespace {

// A moment written as a date, one separator character and a time, each
// part of fixed width.
struct MomentFormat
{
    QString date;
    QChar separator;
    QString time;

    QString full() const { return date + separator + time; }

    QDateTime parse(const QString &text) const
    {
        // Exact length: Qt accepts some shorter fields ("2017-3-1") that the
        // other program never writes.
        if (text.size() != date.size() + 1 + time.size() || text.at(date.size()) != separator)
            return QDateTime();
        // With length and separator settled, the cut is fixed: "20170301_134207" splits after 8
        // characters into 20170301 and 134207.
        const QDate day = QDate::fromString(text.left(date.size()), date);
        const QTime clock = QTime::fromString(text.mid(date.size() + 1), time);
        if (!day.isValid() || !clock.isValid())
            return QDateTime();
        return QDateTime(day, clock, Qt::UTC);
    }
};

const MomentFormat &versionFormat()
{
    static const MomentFormat format{QStringLiteral("yyyy-MM-dd"), QLatin1Char(' '), QStringLiteral("hh:mm:ss")};
    return format;
}

const MomentFormat &cacheNameFormat()
{
    static const MomentFormat format{QStringLiteral("yyyyMMdd"), QLatin1Char('_'), QStringLiteral("hhmmss")};
    return format;
}

} // namespace

QDateTime textToVersion(const QString &text)
{
    return versionFormat().parse(text);
}

QString versionToText(const QDateTime &moment)
{
    return moment.isValid() ? moment.toUTC().toString(versionFormat().full()) : QString();
}

QDateTime cacheNameToVersion(const QString &text)
{
    return cacheNameFormat().parse(text);
}

QString versionToCacheName(const QDateTime &moment)
{
    return moment.isValid() ? moment.toUTC().toString(cacheNameFormat().full()) : QStringLiteral("_");
}

bool isNewerVersion(const QString &current, const QString &candidate)
{
    if (candidate.isEmpty())
        return false;
    const QDateTime next = textToVersion(candidate);
    if (!next.isValid())
        return false;
    const QDateTime now = textToVersion(current);
    // The comparison is strict: equal moments give false, so a package that is up to date does not
    // count as outdated.
    return !now.isValid() || next > now;
}
