#pragma once

#include "apps/tarvelin/tableeditwidget.h"

#include <QString>

#include <functional>
#include <memory>

struct NetworkResult;

// The editor of the repository's files table: besides the table editing it
// uploads a local file as a new version of the master's current package,
// and downloads a stored file into "<temp>/Tarvelin/" (made private to the
// user) and then moves it where the user chooses. A file whose save dialog
// is cancelled stays there, and the log says where.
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

    // The folder that holds "Tarvelin/", where downloads land before they
    // are moved; the system's temporary folder unless set.
    QString downloadRoot;
    // downloadRoot + "/Tarvelin".
    QString downloadFolderPath() const;

signals:
    // For the log: where a download was kept, or why it could not start.
    void Message(QString message, QString extra = QString(), int severity = 6);

public slots:
    void uploadFile();
    void downloadFile();

private:
    void saveDownloadedFile(const NetworkResult &result, const QString &target, const QString &name);
    QString downloadFolder();

    NetworkClient *m_client;
};
