#pragma once

#include "config/model/devicetablemodel.h"

#include <QStringList>

// The child nodes of a configuration node as the rows of one table: a use
// check box, the child's name and the child's important parameters. Grouped,
// the rows are the grandchildren (a protocol's devices under each of its
// interfaces) with the interface's title beside them. The model holds no
// copy of the rows: every call reads the node's current children, their
// enabled flags and their parameter models. A parameter table never
// validates rows.
class ParamsTableModel : public DeviceTableModel
{
    Q_OBJECT

public:
    ParamsTableModel(ConfigurationItem* node, bool grouped, QObject* parent = nullptr);

    bool isGrouped() const { return m_grouped; }
    // The node shown in a row; null outside the rows.
    ConfigurationItem* rowNode(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The node tells the table before and after rows of its children (or,
    // grouped, grandchildren) come or go, so that attached views follow.
    // Rows first .. first + count - 1, counted before the change; count > 0.
    void beginChildRows(bool inserting, int first, int count);
    void endChildRows(bool inserting);

private:
    QList<ConfigurationItem*> rowNodes() const;
    int fixedColumns() const { return m_headers.size(); }
    // Position of a parameter column among the important parameters, -1 for
    // a fixed column.
    int parameterPosition(int column) const;
    bool parameterEnabled(const ConfigurationItem* node, int column) const;

    bool m_grouped;
    QStringList m_headers;
    int m_useColumn = 0;
    int m_interfaceColumn;
    int m_nameColumn;
    int m_columnsBefore = 0;
};
