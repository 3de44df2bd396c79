#include "apps/tarvelin/filestableeditwidget.h"

#include "apps/repository/archiveentrypath.h"
#include "apps/repository/networkclient.h"
#include "apps/tarvelin/remotetable.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

FilesTableEditWidget::FilesTableEditWidget(NetworkClient *client, TableDescription *description,
                                           QWidget *parent)
    : TableEditWidget(client, description, parent)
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
    if (filterId() <= 0)
        return;
    const QString path = chooseUploadFile(this);
    if (path.isEmpty())
        return;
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
    QString name = storedName.mid(storedName.lastIndexOf(QLatin1Char('/')) + 1);
    if (!ArchiveEntryPath::isSafeComponent(name))
        name = QStringLiteral("file-%1").arg(id);
    return name;
}

QString FilesTableEditWidget::downloadFolderPath() const
{
    return m_downloads && m_downloads->isValid() ? m_downloads->path() : QString();
}

QString FilesTableEditWidget::downloadFolder()
{
    if (!m_downloads || !m_downloads->isValid())
        m_downloads = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/Tarvelin-XXXXXX"));
    return m_downloads->isValid() ? m_downloads->path() + QLatin1Char('/') : QString();
}

void FilesTableEditWidget::downloadFile()
{
    const int row = currentSourceRow();
    if (row < 0)
        return;
    const QString stored = model()->value(row, QStringLiteral("filename")).toString();
    const int id = model()->value(row, QStringLiteral("id")).toInt();
    const QString folder = downloadFolder();
    if (folder.isEmpty()) {
        qWarning() << "no temporary folder for downloads";
        return;
    }
    const QString name = downloadName(stored, id);
    const QString target = folder + name;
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
    const QString chosen = chooseSaveTarget(name);
    if (chosen.isEmpty())
        return;
    QFile::remove(chosen);
    QFile::rename(target, chosen);
}
