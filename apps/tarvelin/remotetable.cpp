#include "apps/tarvelin/remotetable.h"

#include "apps/repository/networkclient.h"
#include "config/description/tabledescription.h"

#include <QPointer>

#include <climits>
#include <cmath>

namespace {

// The id a save answer gives the row: a whole number above 0 (JSON numbers
// arrive as doubles, some servers send the digits as text); 0 when the
// answer holds none.
int savedId(const QVariant &answer)
{
    double id = 0;
    if (answer.userType() == QMetaType::Double)
        id = answer.toDouble();
    else if (answer.userType() == QMetaType::QString)
        id = answer.toString().toInt(); // 0 when it is no whole number
    return id >= 1 && id <= INT_MAX && std::floor(id) == id ? static_cast<int>(id) : 0;
}

} // namespace

RemoteTable::RemoteTable(NetworkClient *client, TableDescription *description, QObject *parent)
    : RefreshingTableModel(nullptr, parent)
    , m_client(client)
{
    setTableDescription(description);
    m_tableName = description->name;
    m_idColumn = static_cast<const TableDescription *>(description)->fieldIndex(QStringLiteral("id"));
    connect(this, &QAbstractItemModel::dataChanged, this, &RemoteTable::myDataChanged);
}

int RemoteTable::rowId(const DeviceTableRow &row) const
{
    return m_idColumn < 0 ? 0 : row.value(m_idColumn).scalar().toInt();
}

void RemoteTable::myDataChanged(const QModelIndex &start, const QModelIndex &end)
{
    for (int i = start.row(); i <= end.row(); ++i) {
        const DeviceTableRowPtr row = table().rowAt(i);
        if (row)
            m_changedIds.insert(rowId(*row));
    }
}

void RemoteTable::requestList()
{
    m_changedIds.clear();
    m_deletedIds.clear();
    QPointer<RemoteTable> self(this);
    m_client->request(m_tableName, {{QStringLiteral("list"), 1}}, [self](const NetworkResult &result) {
        if (self)
            self->setRows(result);
    });
}

void RemoteTable::setRows(const NetworkResult &result)
{
    beginResetModel();
    table().clear();
    endResetModel();
    const QVariantList rows = result.result.toList();
    for (const QVariant &row : rows)
        applyRow(row.toMap());
    m_changedIds.clear();
    emit resettingModel();
}

void RemoteTable::applyRow(const QVariantMap &map)
{
    const int position = rowCount();
    insertRows(position, 1);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const int field = columnIndex(it.key());
        if (field < 0)
            continue;
        const int column = columnOfField(field);
        if (fieldOfColumn(column) != field)
            continue; // a hidden field has no cell
        setData(index(position, column), it.value(), Qt::EditRole);
    }
}

void RemoteTable::syncChanges()
{
    for (const int id : qAsConst(m_deletedIds)) {
        if (id != 0)
            m_client->request(m_tableName, {{QStringLiteral("id"), id}, {QStringLiteral("delete"), 1}},
                              [](const NetworkResult &) {});
    }
    const QSet<int> changed = m_changedIds;
    m_changedIds.clear();
    QPointer<RemoteTable> self(this);
    for (const DeviceTableRowPtr &row : table().rows()) {
        const int id = rowId(*row);
        if (id != 0 && !changed.contains(id))
            continue;
        QVariantMap parameters = row->toTree().toVariantMap();
        parameters.insert(QStringLiteral("id"), id);
        m_client->request(m_tableName, parameters, [self, row](const NetworkResult &result) {
            if (self)
                self->rowSaved(row, result);
        });
    }
    m_deletedIds.clear();
}

void RemoteTable::rowSaved(const DeviceTableRowPtr &row, const NetworkResult &result)
{
    const int savedAs = result.ok ? savedId(result.result) : 0;
    if (savedAs == 0) {
        // An answer without the id fails too: taking 0 would send the row
        // as a new one next time. Mark the row again so the next sync
        // retries the edit instead of dropping it; a row deleted meanwhile
        // has nothing left to send.
        if (result.ok)
            emit Message(QStringLiteral("A row of %1 was not saved: the answer holds no row id").arg(m_tableName),
                         QString(), 3);
        const int id = rowId(*row);
        if (id != 0 && table().rowPositionOf(row.data()) >= 0)
            m_changedIds.insert(id);
        return;
    }
    if (m_idColumn >= 0)
        row->setValue(m_idColumn, DataTree(savedAs));
    scheduleRefresh();
}

DeviceTableRowPtr RemoteTable::appendRow()
{
    const int position = rowCount();
    beginInsertRows(QModelIndex(), position, position);
    const DeviceTableRowPtr row = table().insertRow(-1);
    // The table fills description defaults into a new row; a row added
    // here starts empty, so what the user leaves blank is sent blank.
    for (int column = 0; column < row->valueCount(); ++column)
        row->storeValue(column, DataTree());
    endInsertRows();
    return row;
}

void RemoteTable::deleteRow(int row)
{
    const DeviceTableRowPtr target = table().rowAt(row);
    if (!target)
        return;
    m_deletedIds.insert(rowId(*target));
    removeRows(row, 1);
}

QVariant RemoteTable::value(int row, int column) const
{
    return data(index(row, columnOfField(column)), Qt::DisplayRole);
}

QVariant RemoteTable::value(int row, const QString &name) const
{
    const int field = columnIndex(name);
    return field < 0 ? QVariant() : value(row, field);
}

void RemoteTable::refreshView()
{
    const QSet<int> changed = m_changedIds;
    emitWholeTableChanged();
    m_changedIds = changed;
}
