#pragma once

#include "apps/repository/archivelimits.h"

#include <QString>

// Counts the bytes an archive unpacks to against ArchiveLimits: first the
// sizes its entries claim, then, while unpacking, the bytes that really
// come out (a zip entry may claim less than it holds).
class UnpackBudget
{
public:
    // ceiling: the bound on the total (maxUnpackedSize, or maxInMemory for
    // readArchive); archiveSize: the archive file's size, for the ratio.
    UnpackBudget(const ArchiveLimits &limits, qint64 ceiling, qint64 archiveSize);

    // False once the total has passed a bound; it stays refused.
    bool take(qint64 bytes);
    bool refused() const { return !m_refusal.isEmpty(); }
    // Why, for the user; empty while within the bounds.
    QString refusal() const { return m_refusal; }

private:
    ArchiveLimits m_limits;
    qint64 m_ceiling;
    qint64 m_archiveSize;
    qint64 m_total = 0;
    QString m_refusal;
};
