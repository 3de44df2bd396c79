#pragma once

#include "apps/tarvelin/refreshingtablemodel.h"

#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class NetworkClient;
struct NetworkResult;
class TableDescription;

// One repository table mirrored in a local table: loaded on request, edited
// in place, and sent back in one go. Between a load and a send the model
// remembers which row ids were edited and which were deleted.
//
// Replies write ids straight onto their rows (not through the model, so they
// mark nothing) and the view is told by one refresh a millisecond later.
// Rows keep their places and the current cell across adds and deletes.
// GUI thread only.
class RemoteTable : public RefreshingTableModel
{
    Q_OBJECT
public:
    // client and description are not owned and must outlive the model.
    RemoteTable(NetworkClient *client, TableDescription *description, QObject *parent = nullptr);

    QString tableName() const { return m_tableName; }
    const QSet<int> &changedIds() const { return m_changedIds; }
    const QSet<int> &deletedIds() const { return m_deletedIds; }

    // Drops unsent changes and asks for the whole table.
    void requestList();
    // Sends the deletions, then every changed or never sent row.
    void syncChanges();
    // A new empty row at the end: no description defaults.
    DeviceTableRowPtr appendRow();
    void deleteRow(int row);
    // A new row at the end, each map key written through the model.
    void applyRow(const QVariantMap &map);
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &name) const;
    int columnIndex(const QString &name) const { return table().columnIndex(name); }
    int rowId(const DeviceTableRow &row) const;

signals:
    void resettingModel();
    // Why a save came back without the row's id, for the log.
    void Message(QString message, QString extra = QString(), int severity = 6);

public slots:
    void myDataChanged(const QModelIndex &start, const QModelIndex &end);

protected:
    void refreshView() override;

private:
    void setRows(const NetworkResult &result);
    void rowSaved(const DeviceTableRowPtr &row, const NetworkResult &result);

    NetworkClient *m_client;
    QString m_tableName;
    QSet<int> m_changedIds;
    QSet<int> m_deletedIds;
    int m_idColumn = -1;
};
