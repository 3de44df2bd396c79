#pragma once

#include "config/document/datatree.h"
#include "config/model/cellchange.h"
#include "config/table/devicetable.h"
#include "config/table/devicetablerow.h"
#include "config/validation/validationmarks.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

class CommonTreeModel;
class ConfigurationItem;
class FieldOptions;
class ParamsModel;
class TableDescription;
class TreeItemConfigField;
class Notification;

// The editable item model over one configuration table. It embeds the
// table, shows each visible field of the bound description as a column and
// each row of the table as a row, and answers and obeys the roles of
// DeviceTableRole besides Qt's own.
//
// Data changes only through setData (which records an undo step, runs the
// field's on-change rule and tells the views and the owner) or inside a
// model reset. Row-count changes made directly on the table reach the views
// as one reset through a 1 ms coarse timer.
class DeviceTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DeviceTableModel(ConfigurationItem* owner = nullptr, QObject* parent = nullptr);
    ~DeviceTableModel() override;

    ConfigurationItem* ownerItem() const { return m_owner; }
    void setOwnerItem(ConfigurationItem* owner);
    // The tree the owner belongs to now; null without owner or tree.
    CommonTreeModel* treeModel() const;
    void setTemplateMode(bool on) { m_templateMode = on; }
    bool templateMode() const { return m_templateMode; }

    // The description must outlive the model.
    void setTableDescription(TableDescription* description);
    TableDescription* tableDescription() const { return m_description; }
    int typeColumn() const { return m_typeColumn; }

    // The embedded table; subclasses and the owning node fill and read rows
    // directly.
    DeviceTable& table() { return m_table; }
    const DeviceTable& table() const { return m_table; }

    // Visible columns. A hidden field maps to the next visible column.
    int fieldOfColumn(int column) const;
    int columnOfField(int field) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Moves one row by delta positions (the views pass -1 and +1).
    bool moveRow(int row, int delta);

    void importData(const DataTree& document);
    DataTree exportData(bool withInheritedColumns, bool withReadOnly) const;

    // Undo state. The list is never cleared while the model lives.
    bool canUndo() const;
    bool canRedo() const;
    const QVector<CellChange>& undoList() const { return m_undoList; }
    int undoPosition() const { return m_undoPosition; }

    // Makes the table hold one row per key of entries, identified by the
    // text in keyColumn.
    void syncRows(const DataTree& entries, const QString& keyColumn);

    // Validation results: flag set of a cell (row index, field index), 0
    // when none. The marks follow their rows when rows come, go and move.
    int validationFlags(int row, int field) const;

    // The options a cell's editor offers; row -1 for the field as such.
    FieldOptions cellOptions(const TreeItemConfigField& field, int row) const;
    // Classifies rows by the type column; a null row means every row.
    void refreshTypes(const DeviceTableRowPtr& row);

    // Hexadecimal form of a text: "0x" dropped, quoted parts as the codes of
    // their characters, blanks ignored; other characters counted as bad.
    static QString hexText(const QString& text, bool spaced, int* badCount = nullptr);
    // Validation and bindings (config/validation/devicetablemodel_validation.cpp).
    bool reValidate(QList<QSet<QString>>& ruleKeys, QList<Notification>& notes, const QString& node, const QSet<QString>& usedNames, const QMap<QString, DeviceTable*>& bindingsA, const QMap<QString, DeviceTable*>& bindingsB);
    static QSet<QString> expressionIdentifiers(const QString& text);
    static QSet<QString> usedIdentifiers(const DeviceTable& table, bool onlyUsedRows);
    static DataTree boundRow(const QMap<QString, DeviceTable*>& bindingsA, const QMap<QString, DeviceTable*>& bindingsB, const QString& deviceId, const QString& tagId);

signals:
    void dependentDataChanged(ConfigurationItem* item = nullptr);

public slots:
    void Undo();
    void Redo();
    void Reset();
    void tableRowChanged(DeviceTableRowPtr row, QList<int> cols);
    void startTableChanges();
    void ParamModelChanges();

protected:
    // Subclasses that run timers of their own pass every other timer event
    // here: the deferred reset runs in this implementation.
    void timerEvent(QTimerEvent* event) override;

    // Adds bits to the flag set of a cell, as validation does.
    void markCell(int row, int field, int bits);
    bool validateEnabled() const { return m_validate; }
    void setValidateEnabled(bool on) { m_validate = on; }
    void setSuppressRowChanges(bool on) { m_suppressRowChanges = on; }
    bool batchOpen() const { return m_batch; }

    // Emits dataChanged over the whole table, once, when it has cells.
    void emitWholeTableChanged();

private:
    // What a valid index stands for.
    struct Cell
    {
        DeviceTableRowPtr row;
        int rowIndex = -1;
        int field = -1;
        const TreeItemConfigField* desc = nullptr;
    };
    bool cellAt(const QModelIndex& index, Cell& cell) const;
    bool cellOf(const DeviceTableRowPtr& row, int field, Cell& cell) const;

    void refreshColumns() const;
    ParamsModel* columnParams() const;
    ParamsModel* deviceParams() const;
    static bool paramIsFalse(const ParamsModel* params, const QString& key);
    bool useConditionHolds(const Cell& cell) const;
    bool dimmed(const Cell& cell) const;
    int rowNumber(const Cell& cell) const;
    bool overridden(const Cell& cell) const;

    QVariant displayData(const Cell& cell, int role) const;
    QVariant foreground(const Cell& cell) const;
    QVariant background(const Cell& cell) const;
    QVariant toolTip(const Cell& cell) const;
    QVariant templateTarget(const Cell& cell) const;
    QVariant bindingTarget(const Cell& cell) const;
    QVariant itemTarget(const Cell& cell) const;
    QVariant infoText(const Cell& cell) const;
    QVariant hiddenColumnsKey() const;
    QVariant hasBinding(const Cell& cell) const;

    // The edit steps shared by setData, undo, redo and on-change cascades.
    bool applyEdit(const Cell& cell, QVariant value, int role, int depth);
    void recordChange(const Cell& cell, const QVariant& before, const QVariant& after);
    void applyRecorded(const CellChange& change, const QVariant& value);
    void endBatch();
    void connectParams();

    mutable int m_columnCount = -1;
    mutable QVector<int> m_columnToField;
    mutable QVector<int> m_fieldToColumn;
    QVector<CellChange> m_undoList;
    int m_undoPosition = -1;
    bool m_recordUndo = true;
    TableDescription* m_description = nullptr; // not owned
    DeviceTable m_table;
    ValidationMarks m_validationMarks;
    ConfigurationItem* m_owner = nullptr;      // not owned
    int m_typeColumn = -1;
    bool m_templateMode = false;
    bool m_suppressRowChanges = false;
    bool m_structureChange = false;
    bool m_batch = false;
    int m_resetTimer = -1;
    bool m_validate = true;
};
