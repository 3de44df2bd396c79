/*
 * Keeps the package rows and works out their local state. A new list, loaded rows or a changed
 * cache root each schedule updateLocalState through a one-shot timer. That method reads the cache,
 * spreads ticks and versions along the dependencies and then decides which rows need a download.
 * Row signals are suppressed during bulk changes, which are announced once at the end by a model
 * reset or a whole-table change.
 */
#include "apps/mosswick/packagelistmodel.h"

#include "apps/mosswick/packagecells.h"
#include "apps/mosswick/packageversion.h"
#include "config/description/tabledescription.h"
#include "config/document/datatree.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTimerEvent>

using PackageCells::flag;
using PackageCells::text;

namespace {

const QString kUse = QStringLiteral("_use");

} // namespace

PackageListModel::PackageListModel(TableDescription *description, QObject *parent)
    : DeviceTableModel(nullptr, parent)
{
    // These columns must agree with the keys that setPackageList builds by hand: the id, then the
    // type.
    description->setKeyColumns({QStringLiteral("id"), QStringLiteral("type")});
    setTableDescription(description);
}

void PackageListModel::setCacheRoot(const QString &root)
{
    m_cache.setRoot(root);
    scheduleUpdate();
}

void PackageListModel::setPackageList(const DataTree &tree)
{
    beginResetModel();
    setSuppressRowChanges(true);
    QSet<QString> keys;
    const DataTree packages = tree.value(QStringLiteral("packages"));
    for (const DataTree &entry : packages.list()) {
        if (entry.kind() != DataTree::Map)
            continue;
        const int id = entry.value(QStringLiteral("id")).scalar().toInt();
        // Package 12 gets the key "12#0", its id and the type 0 that is set below.
        const QString key = QString::number(id) + QStringLiteral("#0");
        keys.insert(key);
        const DeviceTableRowPtr row = table().row(key, true);
        row->setValues(entry);
        // The list's entries are packages; the server's own "type" member
        // is something else.
        row->setValue(QStringLiteral("type"), DataTree(0));
        const DataTree file = entry.value(QStringLiteral("file"));
        row->setValue(QStringLiteral("remote_version"), file.value(QStringLiteral("version")));
        row->setValue(QStringLiteral("file_id"), file.value(QStringLiteral("id")));
        row->setValue(QStringLiteral("file_ext"), file.value(QStringLiteral("ext")));
    }
    // Goes by the keys gathered above, so an empty list from the server removes every row.
    table().removeRowsWithKeyNotIn(keys);
    setSuppressRowChanges(false);
    endResetModel();
    scheduleUpdate();
}

QList<int> PackageListModel::dependencyIds(const DeviceTableRowPtr &row)
{
    QList<int> ids;
    const DataTree dependencies = row->value(QStringLiteral("dependencies"));
    for (const DataTree &element : dependencies.list()) {
        // An element whose dependent_id is not a number is skipped; without the check it would
        // read as a dependency on id 0.
        bool ok = false;
        const int id = element.value(QStringLiteral("dependent_id")).scalar().toInt(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

void PackageListModel::updateLocalState()
{
    setSuppressRowChanges(true);
    const QList<DeviceTableRowPtr> rows = table().rows();
    QHash<int, int> indexOfId;
    for (int i = 0; i < rows.size(); ++i) {
        const DeviceTableRowPtr &row = rows.at(i);
        const QString newest = m_cache.newestFile(text(row, QStringLiteral("name")));
        QString cacheVersion;
        if (!newest.isEmpty()) {
            // Only the part before the first dot is the version: 20240131_120000.tar.gz gives
            // 20240131_120000.
            const QString base = QFileInfo(newest).fileName().section(QLatin1Char('.'), 0, 0);
            cacheVersion = versionToText(cacheNameToVersion(base));
        }
        row->setValue(QStringLiteral("local_path"), DataTree(newest));
        row->setValue(QStringLiteral("cache_version"), DataTree(cacheVersion));
        // Starts again from the package's own cached version on each run. The passes below may
        // raise it to a dependency's, while cache_version stays the package's own.
        row->setValue(QStringLiteral("local_version"), DataTree(cacheVersion));
        // Done before the passes, so a hidden package ends up ticked only when a ticked one
        // depends on it.
        if (!flag(row, QStringLiteral("is_visible")))
            row->setValue(kUse, DataTree(0));
        int id = 0;
        // The first row with an id stands for it; rows without a numeric id cannot be found as
        // dependencies.
        if (PackageCells::number(row, "id", &id) && !indexOfId.contains(id))
            indexOfId.insert(id, i);
    }

    // Each pass carries ticks down to dependencies and newer versions up to the packages that need
    // them. If A needs B, B needs C and the rows lie in that order, a new version of C reaches B
    // in the first pass and A in the second; the third changes nothing and ends the loop. Ticks
    // are only added and versions only raised here, so the passes settle.
    for (int pass = 0; pass < maxDependencyPasses; ++pass) {
        bool changed = false;
        for (const DeviceTableRowPtr &row : rows) {
            for (const int id : dependencyIds(row)) {
                const auto found = indexOfId.constFind(id);
                if (found == indexOfId.constEnd())
                    continue;
                const DeviceTableRowPtr &dependency = rows.at(found.value());
                if (flag(row, kUse))
                    changed |= dependency->setValue(kUse, DataTree(1));
                for (const QString &column : {QStringLiteral("local_version"), QStringLiteral("remote_version")}) {
                    const QString candidate = text(dependency, column);
                    if (isNewerVersion(text(row, column), candidate))
                        changed |= row->setValue(column, DataTree(candidate));
                }
            }
        }
        if (!changed)
            break;
    }

    for (const DeviceTableRowPtr &row : rows) {
        // Has to wait for the passes, because both the tick and the two versions may still change
        // in them.
        const bool needed = flag(row, kUse)
                            && isNewerVersion(text(row, QStringLiteral("local_version")),
                                              text(row, QStringLiteral("remote_version")));
        row->setValue(QStringLiteral("need_update"), DataTree(needed ? 1 : 0));
    }
    setSuppressRowChanges(false);
    emitWholeTableChanged();
}

void PackageListModel::loadRows(const DataTree &tree)
{
    beginResetModel();
    setSuppressRowChanges(true);
    table().importData(tree, tableDescription());
    setSuppressRowChanges(false);
    endResetModel();
    // Rows from the file may carry the cache columns of an earlier run, so these are worked out
    // again.
    scheduleUpdate();
}

void PackageListModel::saveRows(DataTree &tree) const
{
    tree = exportData(false, true);
}

void PackageListModel::scheduleUpdate()
{
    if (m_updateTimer != -1)
        return;
    // startTimer returns 0 when it fails. That is stored as -1, so the update does not count as
    // pending and a later call can try again.
    const int id = startTimer(1, Qt::CoarseTimer);
    m_updateTimer = id > 0 ? id : -1;
}

void PackageListModel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_updateTimer) {
        // The base model's deferred reset: it stops its own timer. Swallowing
        // the event would leave that timer firing every millisecond.
        DeviceTableModel::timerEvent(event);
        return;
    }
    // Stopped and cleared before the work, so the timer fires once per request and a trigger that
    // arrives during the update can schedule another.
    killTimer(m_updateTimer);
    m_updateTimer = -1;
    updateLocalState();
}
