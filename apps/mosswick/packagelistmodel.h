#pragma once

#include "apps/mosswick/packagecache.h"
#include "config/model/devicetablemodel.h"

class DataTree;
class TableDescription;

// The package list: one row per package the repository offers the signed-in
// user, in the table "package" of the program's tables.yaml. Besides the
// server's columns it works out for each row the newest cached version,
// whether the package is wanted (ticked, or needed by a wanted package) and
// whether its file should be downloaded. A package's local and server
// versions are each the latest of its own and its dependencies', so a new
// file of any dependency makes the package itself need an update.
//
// The cache columns are recomputed through a 1 ms timer so that several
// triggers in a row (a list, then a download) rescan the cache once. The
// base model's own deferred reset runs as well: every timer that is not
// ours goes to the base, which stops it after one reset.
//
// GUI thread only.
class PackageListModel : public DeviceTableModel
{
    Q_OBJECT
public:
    // Sets the description's key columns to "id" and "type" and binds it;
    // the description must outlive the model.
    explicit PackageListModel(TableDescription *description, QObject *parent = nullptr);

    // The cache scanned for local versions.
    const PackageCache &cache() const { return m_cache; }
    void setCacheRoot(const QString &root);

    // Replaces the rows by the repository's list: the result of
    // "packageListUser", a map holding "packages". Rows the list no longer
    // holds go; the others are updated in place, so the user's "_use"
    // survives.
    void setPackageList(const DataTree &tree);
    // Recomputes "cache_version", "local_path", "local_version", "_use" and
    // "need_update" of every row.
    void updateLocalState();
    // Rows in the table's export layout, as the list file keeps them.
    void loadRows(const DataTree &tree);
    void saveRows(DataTree &tree) const;
    // Runs updateLocalState once, soon, unless it is already due.
    void scheduleUpdate();
    bool updatePending() const { return m_updateTimer != -1; }

    // Most passes of the dependency closure; a cycle ends here at the latest.
    static constexpr int maxDependencyPasses = 10;

    // The row ids a row's "dependencies" name, in order.
    static QList<int> dependencyIds(const DeviceTableRowPtr &row);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    PackageCache m_cache;
    int m_updateTimer = -1;
};
