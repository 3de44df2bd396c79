/*
 * Each row describes a package to build: a folder, a list of names in it and some flags.
 * refreshVersions stamps the rows in use with the time of their newest file, and uploadChanges
 * sends those whose stamp differs from the one last uploaded, packed into an archive where needed.
 * uploadFinished then copies the sent stamp to uploaded_version, which is what keeps the row from
 * being sent again. saveRows and loadRows move the rows to and from a document.
 */
#include "apps/tarvelin/localfilestable.h"

#include "apps/repository/archiveentrypath.h"
#include "apps/repository/networkclient.h"
#include "apps/repository/packagearchive.h"
#include "config/description/tabledescription.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace {

QString text(const DeviceTableRowPtr &row, const char *column)
{
    return row->value(QString::fromLatin1(column)).scalar().toString();
}

bool flag(const DeviceTableRowPtr &row, const char *column)
{
    return row->value(QString::fromLatin1(column)).scalar().toBool();
}

} // namespace

const QString LocalFilesTable::localVersionFormat = QStringLiteral("yyyy-dd-MM hh:mm:ss");
const QString LocalFilesTable::uploadVersionFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

LocalFilesTable::LocalFilesTable(NetworkClient *client, TableDescription *description, QObject *parent)
    : RefreshingTableModel(nullptr, parent)
    , archiveRoot(QDir::tempPath())
    , m_client(client)
{
    setTableDescription(description);
}

// Empty parts of the list are skipped, so "bin;;readme.txt" names two entries. Names that do not
// exist are left out without a message, and a missing folder or an empty list gives an empty
// result, which both callers take as nothing to send. Folders count as entries too.
QFileInfoList LocalFilesTable::collectFiles(const DeviceTableRowPtr &row) const
{
    QString folder = text(row, "local_dir");
    const QStringList names = text(row, "objects_list").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (folder.isEmpty() || !QDir(folder).exists() || names.isEmpty())
        return {};
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QFileInfoList files;
    for (const QString &name : names) {
        const QFileInfo file(folder + name);
        if (file.exists())
            files.append(file);
    }
    return files;
}

void LocalFilesTable::refreshVersions()
{
    const int local = table().columnIndex(QStringLiteral("local_version"));
    for (const DeviceTableRowPtr &row : table().rows()) {
        // A row not in use keeps the stamp it had.
        if (!flag(row, "_use"))
            continue;
        const QFileInfoList files = collectFiles(row);
        // Stays empty when no file is found, which replaces an earlier stamp and makes
        // uploadChanges pass the row over.
        QString version;
        if (!files.isEmpty()) {
            // A starting point for the maximum: with files from 2015 and 2017, the 2017 time is
            // left at the end.
            QDateTime newest(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
            for (const QFileInfo &file : files)
                newest = qMax(newest, file.lastModified());
            version = newest.toString(localVersionFormat);
        }
        row->setValue(local, DataTree(version));
    }
    const int column = columnOfField(local);
    // In an empty table the last row would be -1, which gives no valid index to announce.
    if (local >= 0 && rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

// Works from the stamps that refreshVersions left, so that has to run first. A row that fails is
// reported and skipped, and the remaining rows still go out. The loop does not wait for a reply
// before it starts on the next row.
void LocalFilesTable::uploadChanges()
{
    qDebug() << "uploadChanges()";
    QPointer<LocalFilesTable> self(this);
    for (const DeviceTableRowPtr &row : table().rows()) {
        if (!flag(row, "_use"))
            continue;
        // The stamp this upload stands for; a refresh before the reply
        // must not make a newer, unsent one count as uploaded.
        const QString localVersion = text(row, "local_version");
        // The stamps are compared as text for equality, so a file put back to an older state is
        // sent as well, not just a newer one.
        if (localVersion.isEmpty() || text(row, "uploaded_version") == localVersion)
            continue;
        const bool currentTime = flag(row, "current_time");
        const QFileInfoList files = collectFiles(row);
        if (files.isEmpty())
            continue;
        // An upload carries a single file, so several files are packed even if the row does not
        // ask for an archive.
        const bool archive = flag(row, "make_archive") || files.size() > 1;
        const QString packageName = text(row, "id");
        QString uploadPath = files.first().absoluteFilePath();
        QDateTime versionTime = files.first().lastModified();
        // Held by the completion, so the archive stays while the upload
        // streams it and goes with the reply.
        std::shared_ptr<QTemporaryDir> folder;
        if (archive) {
            // Checked just for archives, where the id becomes part of a file name. For a plain
            // file it travels as a parameter only.
            if (!ArchiveEntryPath::isSafeComponent(packageName)) {
                emit Message(tr("Package \"%1\" skipped: its id cannot name an archive").arg(packageName),
                             QString(), 3);
                continue;
            }
            folder = std::make_shared<QTemporaryDir>(archiveRoot + QStringLiteral("/Tarvelin-XXXXXX"));
            if (!folder->isValid()) {
                emit Message(tr("Package \"%1\" skipped: no temporary folder for its archive").arg(packageName),
                             folder->errorString(), 3);
                continue;
            }
            uploadPath = folder->path() + QLatin1Char('/') + packageName + QStringLiteral(".tar.xz");
            QString base = text(row, "local_dir").replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (!base.endsWith(QLatin1Char('/')))
                base += QLatin1Char('/');
            QStringList names;
            for (const QFileInfo &file : files) {
                const QString name = file.absoluteFilePath().remove(base, Qt::CaseSensitive);
                // The archive's version is the time of its newest entry, not the time it was
                // packed, so packing unchanged files again gives the same version.
                if (file.lastModified() > versionTime)
                    versionTime = file.lastModified();
                names.append(name);
            }
            qDebug() << "archiveFilename " << uploadPath << base << names;
            if (!makeArchive(uploadPath, base, names, int(ArchiveKind::TarXz))) {
                emit Message(tr("Package \"%1\" skipped: its archive could not be made").arg(packageName),
                             names.join(QLatin1Char('\n')), 3);
                continue;
            }
        }
        // Changes the version sent to the server, but not localVersion. The row is still marked
        // with the stamp of its files, so it does not count as changed at the next call.
        if (currentTime)
            versionTime = QDateTime::currentDateTime();
        const QVariantMap parameters{
            {QStringLiteral("package_name"), packageName},
            {QStringLiteral("version"), versionTime.toString(uploadVersionFormat)},
            {QStringLiteral("changelog"), row->value(QStringLiteral("changelog")).scalar()},
        };
        qDebug() << "_networkClient->uploadFile";
        // The row itself is captured, not its number, so rows inserted or removed before the reply
        // do not shift the result to another package. For a plain file the folder pointer is null.
        m_client->uploadFile(uploadPath, parameters, [self, row, localVersion, folder](const NetworkResult &result) {
            if (self)
                self->uploadFinished(row, localVersion, result);
        });
    }
}

void LocalFilesTable::uploadFinished(const DeviceTableRowPtr &row, const QString &sentLocalVersion,
                                     const NetworkResult &result)
{
    // After a failure the row is left untouched: it still counts as changed, and its changelog is
    // there for the next try.
    if (!result.ok)
        return;
    row->setValue(QStringLiteral("uploaded_version"), DataTree(sentLocalVersion));
    // The text belonged to the version just sent and must not go out again with the next one.
    row->setValue(QStringLiteral("changelog"), DataTree());
    // The values were set on the row directly, without a model signal of their own here, so the
    // views depend on this refresh to show them.
    scheduleRefresh();
}

// Announces changed cells rather than a model reset, which would make the views drop their
// selection and current row.
void LocalFilesTable::refreshView()
{
    emitWholeTableChanged();
    emit hideProgress();
}

// With -1, the row of an invalid index, the new row goes to the top.
void LocalFilesTable::insertRowAfter(int row)
{
    insertRows(row + 1, 1);
}

void LocalFilesTable::removeRowAt(int row)
{
    removeRows(row, 1);
}

// The "rows" key is the one loadRows reads, and the main window names it to its table file as
// well; the three must stay the same.
void LocalFilesTable::saveRows(DataTree &document) const
{
    document[QStringLiteral("rows")] = table().exportData();
}

void LocalFilesTable::loadRows(const DataTree &document)
{
    // The base would show imported rows through its deferred reset, which
    // this model does not run.
    beginResetModel();
    table().importData(document.value(QStringLiteral("rows")), tableDescription());
    endResetModel();
}
