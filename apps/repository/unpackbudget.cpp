/*
 * Keeps a running total that take() adds to and holds against two bounds, the ceiling and the
 * ratio to the archive's own size. The refusal text doubles as the refused state, so the first
 * reason found is the one kept.
 */
#include "apps/repository/unpackbudget.h"

#include <QLocale>

#include <limits>

UnpackBudget::UnpackBudget(const ArchiveLimits &limits, qint64 ceiling, qint64 archiveSize)
    : m_limits(limits)
    , m_ceiling(ceiling)
    , m_archiveSize(archiveSize)
{
}

bool UnpackBudget::take(qint64 bytes)
{
    if (refused())
        return false;
    // Saturates: a claimed size near the top of the range must not wrap.
    m_total = bytes > 0 && m_total > std::numeric_limits<qint64>::max() - bytes ? std::numeric_limits<qint64>::max()
                                                                               : m_total + qMax<qint64>(bytes, 0);
    const QLocale c = QLocale::c();
    if (m_total > m_ceiling) {
        m_refusal = QStringLiteral("it unpacks to more than %1").arg(c.formattedDataSize(m_ceiling, 0));
    } else if (m_total > m_limits.ratioFrom && m_total / m_limits.maxRatio > m_archiveSize) {
        // The total is divided rather than the archive size multiplied, which could overflow.
        // Above ratioFrom, with a ratio of 100 and an archive of 1000 bytes, a total of 100099
        // still passes and 100100 is refused.
        m_refusal = QStringLiteral("it unpacks to more than %1 times its own size of %2")
                        .arg(m_limits.maxRatio)
                        .arg(c.formattedDataSize(m_archiveSize, 0));
    }
    return !refused();
}
