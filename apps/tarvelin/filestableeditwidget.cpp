/*
 * Adds an upload and a download action to the table editor. An upload sends a chosen file for the
 * package the table is filtered by and writes the server's answer into the model. A download goes
 * in two steps: the client fetches the file into the private folder under an unused name, then
 * saveDownloadedFile asks for the final place and moves it. Both replies arrive later, so their
 * callbacks hold a QPointer and do nothing if the object is gone.
 */
#include "apps/tarvelin/filestableeditwidget.h"

#include "apps/repository/archiveentrypath.h"
#include "apps/repository/networkclient.h"
#include "apps/tarvelin/privatefolder.h"
#include "apps/tarvelin/remotetable.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

FilesTableEditWidget::FilesTableEditWidget(NetworkClient *client, TableDescription *description,
                                           QWidget *parent)
    : TableEditWidget(client, description, parent)
    , downloadRoot(QDir::tempPath())
    , m_client(client)
{
    chooseUploadFile = [](QWidget *owner) { return QFileDialog::getOpenFileName(owner); };
    chooseSaveTarget = [](const QString &name) { return QFileDialog::getSaveFileName(nullptr, QString(), name); };
    connect(addToolAction(tr("Upload file"), QString()), &QAction::triggered, this,
            &FilesTableEditWidget::uploadFile);
    connect(addToolAction(tr("Download file"), QString()), &QAction::triggered, this,
            &FilesTableEditWidget::downloadFile);
}

FilesTableEditWidget::~FilesTableEditWidget() = default;

void FilesTableEditWidget::uploadFile()
{
    // The filter id is the id of the master's current package; without a positive one there is
    // nothing to attach the file to.
    if (filterId() <= 0)
        return;
    const QString path = chooseUploadFile(this);
    if (path.isEmpty())
        return;
    // The version is the file's own modification time, so a file last changed on 1 March 2017 at
    // 13:42:11 goes up as "2017-03-01 13:42:11".
    const QVariantMap parameters{
        {QStringLiteral("package_id"), filterId()},
        {QStringLiteral("version"),
         QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
        {QStringLiteral("changelog"), QString()},
    };
    QPointer<RemoteTable> table(model());
    m_client->uploadFile(path, parameters, [table](const NetworkResult &result) {
        qDebug() << "result._code" << result.ok << "\n" << result.result;
        if (result.ok && table)
            table->applyRow(result.result.toMap());
    });
}

QString FilesTableEditWidget::downloadName(const QString &storedName, int id)
{
    // Without a slash lastIndexOf gives -1 and the whole name is kept; "pool/tools.tar.xz" gives
    // "tools.tar.xz".
    QString name = storedName.mid(storedName.lastIndexOf(QLatin1Char('/')) + 1);
    if (!ArchiveEntryPath::isSafeComponent(name))
        name = QStringLiteral("file-%1").arg(id);
    return name;
}

QString FilesTableEditWidget::downloadFolderPath() const
{
    return downloadRoot + QStringLiteral("/Tarvelin");
}

// Creates the folder when needed and returns its path with a closing slash, ready for a name to be
// appended. An empty text means failure, already reported, and the caller just stops.
QString FilesTableEditWidget::downloadFolder()
{
    QString error;
    if (!makePrivateFolder(downloadFolderPath(), &error)) {
        emit Message(tr("No folder for downloads"), error, 3);
        return QString();
    }
    return downloadFolderPath() + QLatin1Char('/');
}

void FilesTableEditWidget::downloadFile()
{
    const int row = currentSourceRow();
    if (row < 0)
        return;
    const QString stored = model()->value(row, QStringLiteral("filename")).toString();
    const int id = model()->value(row, QStringLiteral("id")).toInt();
    const QString folder = downloadFolder();
    if (folder.isEmpty())
        return;
    const QString name = downloadName(stored, id);
    // Files kept from earlier downloads stay as they are.
    QString target = folder + name;
    // The number goes before the whole suffix: if "tools.tar.xz" exists, "tools-2.tar.xz" is
    // tried, then "tools-3.tar.xz". A name without a suffix, such as "README", becomes "README-2".
    const QFileInfo parts(name);
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folder + parts.baseName() + QStringLiteral("-%1").arg(n)
                 + (parts.completeSuffix().isEmpty() ? QString() : QLatin1Char('.') + parts.completeSuffix());
    QPointer<FilesTableEditWidget> self(this);
    m_client->downloadFile(target, id, [self, target, name](const NetworkResult &result) {
        if (self)
            self->saveDownloadedFile(result, target, name);
    });
}

void FilesTableEditWidget::saveDownloadedFile(const NetworkResult &result, const QString &target,
                                              const QString &name)
{
    if (!result.ok)
        return;
    // The dialog offers the plain name, not the numbered one the file may have in the folder.
    const QString chosen = chooseSaveTarget(name);
    if (chosen.isEmpty()) {
        emit Message(tr("The downloaded file is kept as %1").arg(target));
        return;
    }
    // QFile::rename does not replace an existing file, so one that the user chose to overwrite has
    // to go first.
    QFile::remove(chosen);
    if (!QFile::rename(target, chosen))
        emit Message(tr("The downloaded file could not be moved to %1; it is kept as %2").arg(chosen, target),
                     QString(), 3);
}
