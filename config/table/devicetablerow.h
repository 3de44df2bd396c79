#pragma once

#include "config/document/datatree.h"
#include "config/table/devicetablerowdata.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class DeviceTable;
class DeviceTableRow;

// The table's row list owns its rows; everyone else holds them through this
// pointer or not at all. A null pointer stands for no row.
using DeviceTableRowPtr = QSharedPointer<DeviceTableRow>;

// One row of a configuration table: one own value per column, and an
// optional template row from which every value it does not set is inherited.
// Template links never own: a row's destructor unlinks both directions.
class DeviceTableRow
{
public:
    // Special columns.
    static constexpr int NoColumn = -1;
    static constexpr int TitleColumn = -98;
    static constexpr int PositionColumn = -99;
    static constexpr int IdColumn = -100;

    ~DeviceTableRow();
    DeviceTableRow(const DeviceTableRow&) = delete;
    DeviceTableRow& operator=(const DeviceTableRow&) = delete;

    DeviceTable* table() const { return table_.data(); }
    DeviceTableRowPtr selfRef() const;
    int columnIndex(const QString& name) const;
    int valueCount() const { return values_.size(); }

    // Reading values.
    DataTree value(int column, bool ownOnly = false) const;
    DataTree value(const QString& name) const;
    QVariant valueVariant(const QString& name) const;
    QVariant valueVariant(int column) const;
    // The stored own value, empty beyond the row's width.
    const DataTree& ownValue(int column) const;
    bool hasOwnValue(int column) const;
    bool isValueEmpty(int column) const;
    QMap<QString, QVariant> ownValues() const;
    DataTree toTree() const;
    QString key() const;
    QString keyText(const QList<int>& columns) const;
    QString keyText(const QStringList& names) const;
    QStringList keyVariants(bool expand) const;
    QStringList keyVariants(bool expand, const QList<int>& columns) const;
    QStringList keyVariants(bool expand, const QStringList& names) const;

    // Writing values; the setters tell the table (and through it the model
    // and the dependent tables) when something changed.
    bool setValues(const QMap<int, DataTree>& changes);
    bool setValue(int column, const DataTree& value);
    bool setValue(const QString& name, const DataTree& value, bool onlyWhenEmpty = false);
    bool setValues(const DataTree& map);
    bool setKey(const QString& key);
    void clearValue(int column);
    void clearValue(const QString& name);
    // Stores an own value without comparing or notifying; widens the row
    // when the table gained columns after it was made.
    void storeValue(int column, const DataTree& value);
    void copyFrom(const DeviceTableRow& other);
    void dropInheritedDuplicates();
    const DataTree& expansion() const { return expansion_; }
    void setExpansion(const DataTree& expansion);
    void storeExpansion(const DataTree& expansion) { expansion_ = expansion; } // no notification

    // Template links.
    DeviceTableRow* templateRow() const { return templateRow_; }
    void setTemplateRow(DeviceTableRow* row);
    void setTemplateRow(const DeviceTableRowPtr& row) { setTemplateRow(row.data()); }
    const QMap<DeviceTable*, QList<DeviceTableRow*>>& derivedRows() const { return derivedRows_; }
    DeviceTableRowData rowData(bool withFilters) const;
    QMap<int, bool> filterResults() const;

    // Fields the table model's type refresh writes.
    const QString& typeName() const { return typeName_; }
    void setTypeName(const QString& name) { typeName_ = name; }
    const QString& memberName() const { return memberName_; }
    void setMemberName(const QString& name) { memberName_ = name; }
    const QString& resolvedTypeName() const { return resolvedTypeName_; }
    void setResolvedTypeName(const QString& name) { resolvedTypeName_ = name; }
    int ownTypeCode() const { return typeCode_; }
    void setTypeCode(int code) { typeCode_ = code; }

    // Type resolution through the template chain.
    int typeCode() const;
    QString typeOf(const QString& member) const;
    QString resolvedType() const;

    // Rows of other tables that use this row as their template; kind -1
    // takes every table.
    using ChildRows = QMap<DeviceTable*, QList<DeviceTableRowPtr>>;
    using ChildRowsByValue = QMap<DeviceTable*, QMap<QString, DeviceTableRowPtr>>;
    ChildRows childRows(int kind) const;
    DataTree childValue(const QString& column, int kind) const;
    DataTree childValueMap(const QString& keyColumn, const QString& valueColumn, int kind) const;
    ChildRowsByValue childRowsByValue(const QString& column, const QString& alternativeColumn, int kind) const;

    // Answers of the table's type-information provider.
    DataTree typeInfo(const QString& name) const;
    QList<int> typeInfoInts(const QString& name) const;
    DataTree typeInfoValues(const QString& name) const;
    int typeInfoInt(const QString& name) const;

    // One switch for the three process-wide caches of childRows,
    // childRowsByValue and typeInfo; off empties them. Entries are never
    // invalidated one by one: switch off across structural changes.
    static void setCacheEnabled(bool enabled);
    static bool cacheEnabled();

    // Template chains longer than this are treated as broken (a loop): the
    // walk stops and answers as if there were no template.
    static constexpr int MaxTemplateDepth = 64;

private:
    friend class DeviceTable;
    explicit DeviceTableRow(DeviceTable* table);

    DataTree valueAt(int column, bool ownOnly, int depth) const;
    DataTree valueByName(const QString& name, int depth) const;
    int typeCodeAt(int depth) const;
    QString typeOfAt(const QString& member, int depth) const;
    QString resolvedTypeAt(int depth) const;
    void attachTo(DeviceTable* table);
    static void forgetCachedAnswers(const DeviceTableRow* row);

    QPointer<DeviceTable> table_;
    QMap<DeviceTable*, QList<DeviceTableRow*>> derivedRows_;
    DeviceTableRow* templateRow_ = nullptr;
    DeviceTable* linkedTable_ = nullptr; // our key in the template's derivedRows_
    QString typeName_;
    DataTree expansion_;
    QString memberName_;
    QString resolvedTypeName_;
    int typeCode_ = -1;
    QVector<DataTree> values_;
};

Q_DECLARE_METATYPE(DeviceTableRowPtr)
