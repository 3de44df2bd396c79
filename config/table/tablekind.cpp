/*
 * Keeps one constant map from kind to name and hands it out by reference. Because names repeat,
 * QMap::key() on it gives the lowest matching kind: "table-slave" yields 1 and never 2.
 */
#include "config/table/tablekind.h"

namespace {
const QMap<TableKind, QString> names = {
    {0, QStringLiteral("table-master")},
    {1, QStringLiteral("table-slave")},
    {2, QStringLiteral("table-slave")},
    {3, QStringLiteral("table-soft")},
    {4, QStringLiteral("table-soft-external")},
    {5, QStringLiteral("table-messages")},
    {6, QStringLiteral("table-messages")},
    {7, QStringLiteral("script-binding")},
    {8, QStringLiteral("table-types")},
    {9, QStringLiteral("table-packages")},
    {10, QStringLiteral("table-dictionary")},
    {11, QStringLiteral("interfaces")},
    {12, QStringLiteral("devices")},
};
} // namespace

const QMap<TableKind, QString>& kindNames()
{
    return names;
}
