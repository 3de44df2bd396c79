/*
 * Formats and compares script positions; the ordering lets a SourcePos be a std::map key, as in
 * the message list's m_reported.
 */
#include "core/compiler/sourcepos.h"

#include <tuple>

QString SourcePos::toString() const
{
    return QStringLiteral("%1:%2").arg(line).arg(column);
}

bool operator<(const SourcePos& a, const SourcePos& b)
{
    return std::tie(a.block, a.line, a.column) < std::tie(b.block, b.line, b.column);
}

bool operator==(const SourcePos& a, const SourcePos& b)
{
    return a.block == b.block && a.line == b.line && a.column == b.column;
}
