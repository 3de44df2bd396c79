#pragma once

#include "apps/tarvelin/tableeditwidget.h"

#include <QString>

#include <functional>
#include <memory>

struct NetworkResult;
class QTemporaryDir;

// The editor of the repository's files table: besides the table editing it
// uploads a local file as a new version of the master's current package,
// and downloads a stored file into a private temporary folder and then
// moves it where the user chooses.
class FilesTableEditWidget : public TableEditWidget
{
    Q_OBJECT
public:
    FilesTableEditWidget(NetworkClient *client, TableDescription *description, QWidget *parent = nullptr);
    ~FilesTableEditWidget() override;

    // The file dialogs; tests put their own answers here. An empty text is
    // a cancelled dialog.
    std::function<QString(QWidget *parent)> chooseUploadFile;
    std::function<QString(const QString &proposedName)> chooseSaveTarget;

    // The local name a stored file name downloads under: its last part,
    // or "file-<id>" when that part could lead out of the folder.
    static QString downloadName(const QString &storedName, int id);

    // The private folder downloads land in before they are moved, made on
    // the first download and removed with the widget; empty before.
    QString downloadFolderPath() const;

public slots:
    void uploadFile();
    void downloadFile();

private:
    void saveDownloadedFile(const NetworkResult &result, const QString &target, const QString &name);
    QString downloadFolder();

    NetworkClient *m_client;
    std::unique_ptr<QTemporaryDir> m_downloads;
};
