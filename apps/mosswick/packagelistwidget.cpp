/*
 * Shows the package list with its two buttons and runs the downloads. The view reads the model
 * through the filter. "Check updates" requests the list and hands the reply to the model;
 * "Download updates" queues the rows that need an update. The queue is worked off one file at a
 * time: a timer event starts a download, and its successful reply schedules the next one and a
 * rescan of the cache. A failure is reported and ends the chain until the user starts it again.
 */
#include "apps/mosswick/packagelistwidget.h"

#include "apps/mosswick/installstep.h"
#include "apps/mosswick/packagecells.h"
#include "apps/mosswick/packagelistfilter.h"
#include "apps/mosswick/packagelistmodel.h"
#include "apps/mosswick/packageversion.h"
#include "apps/repository/networkclient.h"
#include "config/document/datatree.h"
#include "config/table/devicetable.h"
#include "core/util/filereplacer.h"
#include "widgets/table/devicetableview.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QSet>
#include <QTimerEvent>
#include <QToolBar>
#include <QVBoxLayout>

using PackageCells::text;

namespace {

// The folders that mkpath(folder) would create, deepest first.
QStringList missingFolders(const QString &folder)
{
    QStringList missing;
    QDir dir(QDir::cleanPath(folder));
    while (!dir.exists()) {
        missing.append(dir.absolutePath());
        if (!dir.cdUp())
            break;
    }
    return missing;
}

} // namespace

PackageListWidget::PackageListWidget(NetworkClient *client, TableDescription *description, QWidget *parent)
    : QWidget(parent)
    , m_client(client)
{
    // Made first, so that Qt deletes it first: the view reads the models
    // until it is gone.
    m_view = new DeviceTableView(this);
    m_model = new PackageListModel(description, this);
    m_filter = new PackageListFilter(this);
    m_filter->setSourceModel(m_model);
    m_view->setModel(m_filter);
    m_toolBar = m_view->tableToolBar();
    // Hides the actions the view brought along. It has to run before the two below are added, or
    // they would be hidden too.
    for (QAction *action : m_toolBar->actions())
        action->setVisible(false);

    m_progressBar = new QProgressBar(this);
    m_progressBar->hide();

    QAction *check = m_toolBar->addAction(QIcon(QStringLiteral(":/Pellmar/Refresh-icon.png")), tr("Check updates"));
    connect(check, &QAction::triggered, this, &PackageListWidget::refreshPackageList);
    QAction *download =
        m_toolBar->addAction(QIcon(QStringLiteral(":/Pellmar/download-icon.png")), tr("Download updates"));
    connect(download, &QAction::triggered, this, &PackageListWidget::downloadUpdates);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_view);

    // The last column shown, the changelog, takes the room that is left.
    m_view->horizontalHeader()->setStretchLastSection(true);
    // After the view's own sizing on the same signals.
    connect(m_filter, &QAbstractItemModel::modelReset, this, &PackageListWidget::fitColumnsToCells);
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &PackageListWidget::fitColumnsToCells);
    // A changed cell can only widen its column, while a reset or an insert fits the columns anew.
    connect(m_filter, &QAbstractItemModel::dataChanged, this, &PackageListWidget::widenColumns);
    connect(this, &PackageListWidget::progress, this, &PackageListWidget::progressBar);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &PackageListWidget::packageListChanged);
}

void PackageListWidget::setCacheRoot(const QString &root)
{
    m_model->setCacheRoot(root);
}

QString PackageListWidget::cacheRoot() const
{
    return m_model->cache().root();
}

void PackageListWidget::loadTable(const DataTree &tree)
{
    m_model->loadRows(tree.value(QStringLiteral("table")));
    m_view->resizeColumnsToContentsExt();
    // Follows the view's own sizing, so the widths set here are the ones that stay.
    fitColumnsToCells();
    emit packageListChanged();
}

void PackageListWidget::fitColumnsToCells()
{
    const QAbstractItemModel *shown = m_view->model();
    // Without rows there are no cells to measure, so the widths are left as they are.
    if (!shown || shown->rowCount() == 0)
        return;
    const int narrowest = m_view->horizontalHeader()->minimumSectionSize();
    // The cells' own measure, which the table view keeps protected.
    const QAbstractItemView *cells = m_view;
    for (int column = 0; column < shown->columnCount(); ++column)
        if (!m_view->isColumnHidden(column))
            m_view->setColumnWidth(column, qMax(narrowest, cells->sizeHintForColumn(column)));
}

void PackageListWidget::widenColumns(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    const QAbstractItemView *cells = m_view;
    for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
        const int wanted = cells->sizeHintForColumn(column);
        // A hidden column has a width of 0, so the width test alone would let it through.
        if (!m_view->isColumnHidden(column) && wanted > m_view->columnWidth(column))
            m_view->setColumnWidth(column, wanted);
    }
}

void PackageListWidget::saveTable(DataTree &tree) const
{
    // Fills the same "table" entry that loadTable reads.
    m_model->saveRows(tree[QStringLiteral("table")]);
}

DeviceTableRowPtr PackageListWidget::findRow(const QString &name)
{
    // The first row with the name is taken; a null row means there is none.
    for (const DeviceTableRowPtr &row : m_model->table().rows())
        if (text(row, "name") == name)
            return row;
    return DeviceTableRowPtr();
}

QList<DeviceTableRowPtr> PackageListWidget::rowsWithDependencies(const DeviceTableRowPtr &row)
{
    QList<DeviceTableRowPtr> result;
    if (!row)
        return result;
    result.append(row);
    QHash<int, DeviceTableRowPtr> byId;
    for (const DeviceTableRowPtr &candidate : m_model->table().rows()) {
        int id = 0;
        // The first row with an id wins, as in updateLocalState, so both follow the same
        // dependency rows.
        if (PackageCells::number(candidate, "id", &id) && !byId.contains(id))
            byId.insert(id, candidate);
    }
    // Keeps a dependency shared by several packages from being listed again for each of them, and
    // stops a cycle from growing the result without end.
    QSet<DeviceTableRow *> added;
    for (int pass = 0; pass < PackageListModel::maxDependencyPasses; ++pass) {
        bool grew = false;
        // Rows appended during a pass are walked in the same pass.
        for (int i = 0; i < result.size(); ++i) {
            for (const int id : PackageListModel::dependencyIds(result.at(i))) {
                // An id that no row carries gives a null pointer and is passed over.
                const DeviceTableRowPtr dependency = byId.value(id);
                if (!dependency || added.contains(dependency.data()))
                    continue;
                added.insert(dependency.data());
                result.append(dependency);
                grew = true;
            }
        }
        // The first pass already follows a whole chain, A to B to C, so the second finds nothing
        // new and ends the loop.
        if (!grew)
            break;
    }
    return result;
}

void PackageListWidget::refreshPackageList()
{
    // The reply may arrive after this widget is gone; the pointer is null then and the reply is
    // dropped.
    QPointer<PackageListWidget> self(this);
    m_client->request(QStringLiteral("packageListUser"), QVariantMap(), [self](const NetworkResult &result) {
        if (!self)
            return;
        if (!result.ok) {
            // The empty request has no title, which makes networkError speak of the package list.
            // The rows shown so far stay.
            self->networkError(DownloadRequest(), result.errorText);
            return;
        }
        self->m_model->setPackageList(DataTree::fromVariant(result.result));
        self->m_view->resizeColumnsToContentsExt();
        emit self->packageListChanged();
    });
}

void PackageListWidget::downloadUpdates()
{
    // Run directly and not through the timer, so that need_update takes in the ticks and cached
    // files as they are now.
    m_model->updateLocalState();
    // The queue is built anew from the rows, so files left over from a chain that failed are not
    // queued twice.
    m_queue.clear();
    for (const DeviceTableRowPtr &row : m_model->table().rows()) {
        if (!PackageCells::flag(row, QStringLiteral("need_update")))
            continue;
        const QString name = text(row, "name");
        // remote_version may have been raised to that of a dependency. The file then takes the
        // later moment as its name, and the next scan of the cache finds the package up to date.
        const QString target = m_model->cache().fileFor(name, textToVersion(text(row, "remote_version")),
                                                        text(row, "file_ext"));
        // A refused row is logged and skipped; the other packages are still downloaded.
        if (target.isEmpty()) {
            // A name or ending from the server that would leave the cache.
            qWarning().noquote() << "refused to download package" << name << "with ending"
                                 << text(row, "file_ext");
            continue;
        }
        DownloadRequest request;
        request.fileId = row->value(QStringLiteral("file_id")).scalar().toInt();
        request.title = text(row, "title");
        request.target = target;
        m_queue.append(request);
    }
    scheduleDownload(true);
}

void PackageListWidget::scheduleDownload(bool newTotal)
{
    if (m_downloadTimer != -1)
        return;
    // The total is fixed when a batch starts; the calls between files keep it, so that the
    // progress counts towards the same end.
    if (newTotal)
        m_total = m_queue.size();
    // A batch of five with three still queued reports 2 of 5. An empty queue reports the total as
    // done, which hides the bar, and no timer is started.
    emit progress(m_total - m_queue.size(), m_total);
    if (!m_queue.isEmpty()) {
        const int id = startTimer(1, Qt::CoarseTimer);
        m_downloadTimer = id > 0 ? id : -1;
    }
}

void PackageListWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_downloadTimer || m_downloadTimer == -1)
        return;
    // Stopped at once, so that one event starts one download; the successful reply sets the timer
    // again for the next file.
    killTimer(m_downloadTimer);
    m_downloadTimer = -1;
    if (m_queue.isEmpty())
        return;
    const DownloadRequest request = m_queue.takeFirst();
    const QString folder = QFileInfo(request.target).absolutePath();
    // Must be taken before mkpath, after which the folders exist and could no longer be told from
    // those that were there before.
    const QStringList created = missingFolders(folder);
    if (!QDir().mkpath(folder)) {
        downloadFailed(request);
        return;
    }
    // A download goes to a temporary file beside its target; one that a
    // crash or kill cut short would stay there, hidden, for good.
    FileReplacer::removeLeftovers(QFile::encodeName(folder).toStdString());
    QPointer<PackageListWidget> self(this);
    // The request and the folder list are captured by value, because the reply may come after this
    // event handler has returned.
    m_client->downloadFile(request.target, request.fileId, [self, request, created](const NetworkResult &result) {
        if (!self)
            return;
        // rmdir removes only empty folders, so one that has received other files in the meantime
        // stays.
        if (!result.ok) {
            // Folders made for this file go again; nothing else was written.
            for (const QString &path : created)
                QDir().rmdir(path);
            self->downloadFailed(request);
            return;
        }
        // The next file is scheduled only here, on success. The rescan runs on its own timer and
        // brings the new file's version into the row.
        self->scheduleDownload(false);
        self->m_model->scheduleUpdate();
    });
}

void PackageListWidget::downloadFailed(const DownloadRequest &request)
{
    // No error text is passed, as the message for a titled request is made from its title and
    // target alone.
    networkError(request, QString());
}

void PackageListWidget::networkError(const DownloadRequest &request, const QString &errorText)
{
    const QString message = request.title.isEmpty()
                                ? tr("Failed to get package list.") + QStringLiteral("\r\n") + errorText
                                : tr("Error while downloading file %1 to %2.").arg(request.title, request.target);
    // Hides the bar before the message box opens, since the box blocks this method until the user
    // closes it.
    emit progress(0, 0);
    QMessageBox::critical(this, tr("Network error"), message, QMessageBox::Ok);
}

void PackageListWidget::progressBar(int val, int max)
{
    // Shown only while work is left: 2 of 5 shows it, 5 of 5 and 0 of 0 hide it. A visible
    // QProgressBar with a maximum of 0 would run as a busy indicator.
    m_progressBar->setVisible(val != max && max != 0);
    m_progressBar->setMaximum(max);
    m_progressBar->setValue(val);
}

void PackageListWidget::makeInstall()
{
    // Which cached files make up a package is not settled yet: the step is
    // handed no archive rows, so it installs the marker file alone.
    InstallStep step(
        m_model->table(), [](const DeviceTableRowPtr &) { return QList<DeviceTableRowPtr>(); },
        [this](const QString &title, const QString &message) {
            // Capturing this is enough, because the step is a local object that finishes before
            // the method returns.
            QMessageBox::warning(this, title, message, QMessageBox::Ok);
        });
    // Has to come before run, which otherwise works with default limits instead of those from the
    // settings.
    step.setArchiveLimits(m_archiveLimits);
    step.run();
}
