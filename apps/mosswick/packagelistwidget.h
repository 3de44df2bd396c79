#pragma once

#include "apps/mosswick/downloadrequest.h"
#include "apps/mosswick/rowfindinterface.h"
#include "apps/repository/archivelimits.h"

#include <QList>
#include <QString>
#include <QWidget>

class DataTree;
class DeviceTableView;
class NetworkClient;
class PackageListFilter;
class PackageListModel;
class QProgressBar;
class QToolBar;
class TableDescription;

// The package list with its two actions: "Check updates" fetches the list
// from the repository, "Download updates" downloads the current file of
// every package that needs an update into the cache, one file at a time,
// with a progress bar and an error box for a failure. A failed download
// stops the queue; the next "Download updates" recomputes it.
//
// The cache lies next to the program unless setCacheRoot names another
// folder. A failed or empty download leaves the cache as it was: the client
// replaces a file only once the whole answer is in, and a package folder
// made for it is removed again when it stayed empty.
//
// makeInstall is reachable only by name through the meta-object (no
// control starts it); it runs the installation step on the rows.
//
// GUI thread only. The client is not owned and must outlive the transfers
// this widget starts, or be destroyed first (which drops them).
class PackageListWidget : public QWidget, public RowFindInterface
{
    Q_OBJECT
public:
    PackageListWidget(NetworkClient *client, TableDescription *description, QWidget *parent = nullptr);

    // The folder that holds "packages/"; empty for the program's folder.
    void setCacheRoot(const QString &root);
    QString cacheRoot() const;
    // What the installation step lets an archive unpack to.
    void setArchiveLimits(const ArchiveLimits &limits) { m_archiveLimits = limits; }

    void loadTable(const DataTree &tree);
    void saveTable(DataTree &tree) const;

    DeviceTableRowPtr findRow(const QString &name) override;
    QList<DeviceTableRowPtr> rowsWithDependencies(const DeviceTableRowPtr &row) override;

    PackageListModel *model() const { return m_model; }
    PackageListFilter *filter() const { return m_filter; }
    DeviceTableView *view() const { return m_view; }
    QProgressBar *progressBarWidget() const { return m_progressBar; }
    QList<DownloadRequest> queue() const { return m_queue; }
    int total() const { return m_total; }
    bool downloadScheduled() const { return m_downloadTimer != -1; }

signals:
    void progress(int val, int max);
    void packageListChanged();

protected slots:
    void refreshPackageList();
    void downloadUpdates();
    void makeInstall();
    void progressBar(int val, int max);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Columns as wide as their cells, so that the list up to the changelog
    // fits the window: a title wider than its cells is cut (its tool tip
    // shows it whole). Without rows the titles set the widths. A changed
    // cell only ever widens its column.
    void fitColumnsToCells();
    void widenColumns(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void scheduleDownload(bool newTotal);
    void networkError(const DownloadRequest &request, const QString &errorText);
    void downloadFailed(const DownloadRequest &request);

    NetworkClient *m_client;
    ArchiveLimits m_archiveLimits;
    PackageListModel *m_model;
    PackageListFilter *m_filter;
    DeviceTableView *m_view;
    QToolBar *m_toolBar;
    QProgressBar *m_progressBar;
    QList<DownloadRequest> m_queue;
    int m_downloadTimer = -1;
    int m_total = 0;
};
