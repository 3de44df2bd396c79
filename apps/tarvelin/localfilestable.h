#pragma once

#include "apps/tarvelin/refreshingtablemodel.h"

#include <QFileInfoList>
#include <QString>

class NetworkClient;
struct NetworkResult;
class TableDescription;

// The package creation table: one row per package built from local files.
// "Refresh local" stamps each row in use with the newest time of its files;
// "Upload files" sends every row whose stamp differs from the one last
// uploaded, as the single file itself or as an xz-compressed tar archive
// named after the package. The rows live in memory and in the main
// window's table file; nothing here touches the repository's tables.
// GUI thread only.
class LocalFilesTable : public RefreshingTableModel
{
    Q_OBJECT
public:
    // client and description are not owned and must outlive the model.
    LocalFilesTable(NetworkClient *client, TableDescription *description, QObject *parent = nullptr);

    // The pattern of "local_version" (day before month) and of the version
    // sent to the repository.
    static const QString localVersionFormat;
    static const QString uploadVersionFormat;

    // Where each upload's private archive folder is made; the system's
    // temporary folder unless set.
    QString archiveRoot;

    void uploadChanges();
    void refreshVersions();
    QFileInfoList collectFiles(const DeviceTableRowPtr &row) const;
    void insertRowAfter(int row);
    void removeRowAt(int row);
    void saveRows(DataTree &document) const;
    void loadRows(const DataTree &document);

signals:
    void hideProgress();
    // A row that could not be uploaded, for the log.
    void Message(QString message, QString extra = QString(), int severity = 6);

protected:
    void refreshView() override;

private:
    void uploadFinished(const DeviceTableRowPtr &row, const QString &sentLocalVersion,
                        const NetworkResult &result);

    NetworkClient *m_client;
};
