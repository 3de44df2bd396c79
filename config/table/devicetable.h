#pragma once

#include "config/table/devicetablerow.h"
#include "config/table/devicetablerowdata.h"
#include "config/table/ownerlink.h"
#include "config/table/tablekind.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class DeviceTableModel;
class TableDescription;
class QDebug;

// The data of one configuration table: columns, rows in display order, an
// index from row key to position, and the per-column rules rows obey. Tables
// are tied together through owner links: every included row of an owner
// table has a dependent row, using it as template, in each dependent table.
class DeviceTable : public QObject
{
    Q_OBJECT

public:
    using RowFilter = std::function<bool(DeviceTableRow&)>;
    using ComputedColumn = std::function<DataTree(const DeviceTableRow&)>;
    using TypeInfoProvider = std::function<DataTree(const DeviceTableRow&, const QString&)>;

    // Nesting of owner-to-dependent notifications beyond this is treated as a
    // loop between tables and not carried further.
    static constexpr int MaxCascadeDepth = 32;

    explicit DeviceTable(QObject* parent = nullptr);
    ~DeviceTable() override;

    // Set-up.
    void setColumns(const QStringList& names);
    void setKeyColumns(const QStringList& names);
    void setDefaultValues(const QList<QVariant>& values) { defaultValues_ = values; }
    void setOwnOnlyColumns(const QList<bool>& flags) { ownOnly_ = flags; }
    void setIndexColumn(const QString& name) { indexColumn_ = columnIndex(name); }
    int indexColumn() const { return indexColumn_; }
    void setRowCallbackNumber(int number) { rowCallbackNumber_ = number; }
    void setFilter(int number, const RowFilter& filter) { rowFilters_.insert(number, filter); }
    void setComputedColumn(const QString& name, const ComputedColumn& provider);
    void setTypeInfoProvider(const TypeInfoProvider& provider) { typeInfoProvider_ = provider; }
    const TypeInfoProvider& typeInfoProvider() const { return typeInfoProvider_; }
    void setCompositeColumn(const QString& name, const QString& otherName, const QString& joiningText);
    void setIdAndTitle(const QString& id, const QString& title);
    void setModel(DeviceTableModel* model) { model_ = model; }
    DeviceTableModel* model() const { return model_; }
    void setKind(TableKind kind) { kind_ = kind; }
    TableKind kind() const { return kind_; }

    // Structure.
    QString id() const { return id_; }
    QString title() const { return title_; }
    const QStringList& columns() const { return columns_; }
    QList<int> keyColumnIndexes() const { return keyColumns_; }
    QStringList keyColumnNames() const { return keyColumnNames_; }
    bool hasTableId() const { return keyColumns_.contains(DeviceTableRow::IdColumn); }
    int columnIndex(const QString& name) const { return columnIndexMap_.value(name, -1); }
    QList<int> columnIndexes(const QStringList& names) const;
    bool isOwnOnly(int column) const { return column >= 0 && column < ownOnly_.size() && ownOnly_.at(column); }
    bool columnIsEmpty(int column) const;
    bool hasOwners() const { return !ownerLinks_.isEmpty(); }
    int rowCount() const { return rows_.size(); }
    int maxIntValue(int column) const;
    bool rowPassesFilter(int position, int filterNumber) const;
    bool hasFilter(int number) const { return rowFilters_.contains(number); }
    const QMap<int, RowFilter>& rowFilters() const { return rowFilters_; }
    bool hasComputedColumn(int column) const { return computedColumns_.contains(column); }
    DataTree computedValue(int column, const DeviceTableRow& row) const;
    // (other column, joining text) of a composite column, or (-1, "").
    QPair<int, QString> compositeRule(int column) const;

    // Rows. While a removal is under way (removeRows tells the dependent
    // tables, which remove rows of their own), rows that are leaving keep
    // their places in rows() until the outermost removal ends; key lookups
    // and row positions already skip them.
    DeviceTableRowPtr insertRow(int position = -1);
    const QList<DeviceTableRowPtr>& rows() const { return rows_; }
    DeviceTableRowPtr rowAt(int position) const { return rows_.value(position); }
    DeviceTableRowPtr row(const QString& key, bool setKey);
    int rowPosition(const QString& key, bool withId) const;
    int rowPositionOf(const DeviceTableRow* row) const
    {
        return currentPosition(rowPositions_.value(const_cast<DeviceTableRow*>(row), -1));
    }
    QList<int> keyPositions(const QString& key, bool withId) const;
    DeviceTableRowPtr rowByKey(const QString& key, bool withId) const;
    int findRowPosition(const QString& key, const QStringList& middles) const;
    bool removeRows(int position, int count, bool silent = false);
    void clear();
    bool moveRow(int position, int offset);
    void rebuildIndex();
    bool removeRowsWithValueNotIn(const QSet<QString>& values, const QString& column);
    bool removeRowsWithKeyNotIn(const QSet<QString>& keys);
    void adoptRows();
    int detachTemplates();

    // Values across rows.
    DataTree toList(bool usedOnly) const;
    QStringList columnValues(const QString& column, int filterNumber) const;
    QHash<QString, QList<int>> valueIndex(const QString& column, bool firstPart) const;
    QHash<QString, QString> valueMap(const QString& keyColumn, const QString& valueColumn) const;
    void replaceColumnValue(int column, const QString& oldText, const QString& newText, bool exact);
    void replaceColumnValue(const QString& column, const QString& oldText, const QString& newText, bool exact = true);
    void replaceInColumns(const QStringList& columns, const QString& oldText, const QString& newText);
    void clearColumns(const QStringList& columns);

    // Saved layouts: "cols" and "rows" out; that, "colsRows" and
    // "colsRowsIndexed" in, merging rows by key.
    DataTree exportData(const QStringList& columns = QStringList(), const QStringList& types = QStringList()) const;
    void importData(const DataTree& document, const TableDescription* description);

    // Notifications from rows.
    void notifyRowChanged(const DeviceTableRowPtr& row, const QList<int>& columns);
    void notifyRowDataChanged(const DeviceTableRowPtr& row, const DeviceTableRowData& oldData,
                              const DeviceTableRowData& newData);

    // Owner side of the links.
    void addDependent(const OwnerLink& link, bool removeOrphans);
    void removeDependent(DeviceTable* table);
    void detachFromOwners();
    int announceRows(bool fresh);
    QSet<QString> ownerKeys(int filterNumber, bool keepId, int expandFilterNumber) const;
    void reorderDependents();
    QList<DeviceTable*> dependentTables() const;
    QList<DeviceTable*> ownerTables() const { return ownerLinks_.keys(); }
    const OwnerLink* linkTo(DeviceTable* dependent) const;

signals:
    void rowCountChanged();
    void rowChanged(DeviceTableRowPtr row, QList<int> cols);

public slots:
    void ownerRowInserted(bool hasTableId, DeviceTableRowPtr row, DeviceTableRowData newData, bool newExpand);
    void ownerRowInserted(bool hasTableId, DeviceTableRowPtr row, QString rowKey, QString rowField);
    void ownerRowRemoved(bool hasTableId, DeviceTableRowPtr row, DeviceTableRowData oldData);
    void ownerRowRemoved(bool hasTableId, DeviceTableRowPtr row, QString rowKey, QString rowField);
    void ownerRowChanged(bool hasTableId, DeviceTableRowPtr row, DeviceTableRowData oldData,
                         DeviceTableRowData newData, bool oldExpand);
    void reorderData();
    void removeOrphanRows(QStringList* removedKeys);

private:
    friend class RemovalBatch;

    QString rewriteKeyWithId(const QString& key, bool withId) const;
    QList<int> keyColumnsWithoutId() const;
    void updateKeyIndex(const DeviceTableRowPtr& row, const QString& oldKey, const QString& newKey);
    bool isLeaving(int position) const { return !leaving_.isEmpty() && leaving_.contains(rows_.value(position)); }
    void markLeaving(const DeviceTableRowPtr& row);
    bool dropLeavingRows();
    bool dropLeavingRun();
    int currentPosition(int indexed) const;
    void settleDroppedRuns();
    int dependentPosition(const QString& key, bool hasTableId, const DeviceTableRow* owner) const;
    bool isLinkedToOwner(const DeviceTableRow& row) const;
    QString importKey(const std::function<QString(const QString&)>& cellText) const;

    QMap<DeviceTable*, OwnerLink*> ownerLinks_; // points into the owner's dependentLinks_
    // Shared so that a walk over a copy of the list keeps the links alive
    // while a notification removes them.
    QList<QSharedPointer<OwnerLink>> dependentLinks_;
    QMap<DeviceTable*, int> dependentIndex_;
    QString id_;
    QString title_;
    DeviceTableModel* model_ = nullptr;
    TableKind kind_ = 0;
    QList<DeviceTableRowPtr> rows_;
    QMultiHash<QString, int> keyIndex_;
    QHash<DeviceTableRow*, int> rowPositions_;
    QSet<DeviceTableRowPtr> leaving_; // removed, still in rows_ until the removal ends
    int leavingFirst_ = 0; // span of the leaving rows' positions
    int leavingLast_ = -1;
    // Runs of rows already dropped from rows_ while the two position indexes
    // still hold the positions from before: renumbering them for every run
    // would make many small removals quadratic. Starts fall, each run lies
    // below the ones before it (in index positions); droppedTotal_ holds
    // the running sums of their lengths.
    struct DroppedRun
    {
        int start;
        int count;
    };
    QVector<DroppedRun> droppedRuns_;
    QVector<int> droppedTotal_;
    QHash<QString, int> columnIndexMap_;
    QList<bool> ownOnly_;
    QList<int> keyColumns_;
    QStringList columns_;
    QStringList keyColumnNames_;
    QList<QVariant> defaultValues_;
    int indexColumn_ = -1;
    int rowCallbackNumber_ = -1;
    QMap<int, RowFilter> rowFilters_;
    QMap<int, ComputedColumn> computedColumns_;
    TypeInfoProvider typeInfoProvider_;
    QMap<int, QPair<int, QString>> compositeColumns_;
};

QDebug operator<<(QDebug debug, const DeviceTable& table);
