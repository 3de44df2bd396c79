/*
 * Reads and writes the values of one table row, with a template row filling in what the row leaves
 * unset. Inheriting reads end in valueAt, which tries special and computed columns, then the own
 * value, then the template's. The notifying value setters end in setValues(QMap), which captures
 * key, filter results and expansion before storing, so that the table can be given both states.
 * Template links are raw pointers kept at both ends; setTemplateRow changes the two together, and
 * the destructor and attachTo go through it.
 */
#include "config/table/devicetablerow.h"

#include "config/table/devicetable.h"
#include "config/table/tablekey.h"

#include <stdexcept>

namespace {

const DataTree& emptyTree()
{
    static const DataTree empty;
    return empty;
}

// Only the scalar decides: a valid QVariant holding an empty string counts as set and stops
// inheritance.
bool isPresent(const DataTree& tree)
{
    return tree.scalar().isValid();
}

} // namespace

DeviceTableRow::DeviceTableRow(DeviceTable* table)
    : table_(table)
{
    if (table)
        values_.resize(table->columns().size());
}

DeviceTableRow::~DeviceTableRow()
{
    // Unlinking a derived row changes derivedRows_: walk a copy.
    const auto derived = derivedRows_;
    for (const QList<DeviceTableRow*>& rows : derived) {
        for (DeviceTableRow* row : rows) {
            if (row->templateRow_ == this)
                row->setTemplateRow(nullptr);
        }
    }
    // Takes this row out of its own template's derived rows, which would otherwise keep a dangling
    // pointer.
    setTemplateRow(nullptr);
    forgetCachedAnswers(this);
}

DeviceTableRowPtr DeviceTableRow::selfRef() const
{
    if (!table_)
        return DeviceTableRowPtr();
    return table_->rowAt(table_->rowPositionOf(this));
}

int DeviceTableRow::columnIndex(const QString& name) const
{
    return table_ ? table_->columnIndex(name) : -1;
}

const DataTree& DeviceTableRow::ownValue(int column) const
{
    if (column < 0 || column >= values_.size())
        return emptyTree();
    return values_.at(column);
}

DataTree DeviceTableRow::value(int column, bool ownOnly) const
{
    return valueAt(column, ownOnly, 0);
}

DataTree DeviceTableRow::value(const QString& name) const
{
    return valueAt(columnIndex(name), false, 0);
}

DataTree DeviceTableRow::valueByName(const QString& name, int depth) const
{
    return valueAt(columnIndex(name), false, depth);
}

// depth counts the template links followed so far. Without a table only stored values can be
// answered, because the computed, own-only and composite rules all live in the table.
DataTree DeviceTableRow::valueAt(int column, bool ownOnly, int depth) const
{
    if (column == NoColumn)
        return DataTree();
    const DeviceTable* table = table_.data();
    if (!table)
        return column >= 0 ? ownValue(column) : DataTree();
    // These checks come before the own value, so data stored under the index column or a computed
    // column does not show here while the row has a table.
    if (column == PositionColumn || (column >= 0 && column == table->indexColumn()))
        return DataTree(table->rowPositionOf(this));
    if (column == IdColumn)
        return DataTree(table->id());
    if (column == TitleColumn)
        return DataTree(table->title());
    if (table->hasComputedColumn(column))
        return table->computedValue(column, *this);

    const DataTree own = column >= 0 ? ownValue(column) : DataTree();
    if (isPresent(own))
        return own;
    if (table->isOwnOnly(column) || !templateRow_ || ownOnly)
        return own;
    if (depth >= MaxTemplateDepth)
        return own; // a template loop: stop inheriting

    DataTree inherited;
    // Special columns pass on by number. Ordinary ones go by name, because the template may belong
    // to a table that orders its columns differently.
    if (column < 0)
        inherited = templateRow_->valueAt(column, false, depth + 1);
    else
        inherited = templateRow_->valueByName(table->columns().value(column), depth + 1);

    // A composite column joins this row's value of another column, the rule's text and the
    // inherited value: "a" in the rule's column, "/" as its text and "b" inherited give "a/b". An
    // own value has already been returned above, without any prefix. A negative first member means
    // there is no rule.
    const QPair<int, QString> rule = table->compositeRule(column);
    if (rule.first >= 0) {
        const QString prefix = valueAt(rule.first, false, depth + 1).scalar().toString();
        return DataTree(prefix + rule.second + inherited.scalar().toString());
    }
    return inherited;
}

QVariant DeviceTableRow::valueVariant(const QString& name) const
{
    return value(name).scalar();
}

QVariant DeviceTableRow::valueVariant(int column) const
{
    return value(column).scalar();
}

// Answers false for an own-only column even if a value is stored, whereas isValueEmpty looks at
// storage alone, so the two are not exact opposites.
bool DeviceTableRow::hasOwnValue(int column) const
{
    if (table_ && table_->isOwnOnly(column))
        return false;
    return isPresent(ownValue(column));
}

bool DeviceTableRow::isValueEmpty(int column) const
{
    return !isPresent(ownValue(column));
}

QMap<QString, QVariant> DeviceTableRow::ownValues() const
{
    QMap<QString, QVariant> result;
    if (!table_)
        return result;
    const QStringList& columns = table_->columns();
    for (int i = 0; i < columns.size(); ++i)
        result.insert(columns.at(i), ownValue(i).scalar());
    return result;
}

DataTree DeviceTableRow::toTree() const
{
    DataTree tree;
    tree.setKind(DataTree::Map);
    if (!table_)
        return tree;
    const QStringList& columns = table_->columns();
    for (int i = 0; i < columns.size(); ++i)
        tree[columns.at(i)] = ownValue(i);
    return tree;
}

QString DeviceTableRow::key() const
{
    return table_ ? keyText(table_->keyColumnIndexes()) : QString();
}

// Reads through value(), so inherited and computed parts count. With several columns, one empty
// part empties the whole key: "a" and "" give "", not a shortened key.
QString DeviceTableRow::keyText(const QList<int>& columns) const
{
    // Most tables have one key column: no list to build and join.
    if (columns.size() == 1)
        return columns.first() == NoColumn ? QString() : value(columns.first()).scalar().toString();
    QStringList parts;
    for (int column : columns) {
        if (column == NoColumn)
            continue;
        const QString text = value(column).scalar().toString();
        if (text.isEmpty())
            return QString();
        parts.append(text);
    }
    return TableKey::join(parts);
}

QString DeviceTableRow::keyText(const QStringList& names) const
{
    return keyText(table_ ? table_->columnIndexes(names) : QList<int>());
}

QStringList DeviceTableRow::keyVariants(bool expand) const
{
    return keyVariants(expand, table_ ? table_->keyColumnIndexes() : QList<int>());
}

// Each expansion member is appended straight to the key, so "k" with members "m1" and "m2" gives
// "km1" and "km2". With nothing to expand, the list holds just the plain key, which may be empty.
QStringList DeviceTableRow::keyVariants(bool expand, const QList<int>& columns) const
{
    const QString key = keyText(columns);
    if (!expand || expansion_.kind() != DataTree::Map || expansion_.mapSize() == 0)
        return QStringList{key};
    QStringList variants;
    for (const QString& member : expansion_.keys())
        variants.append(key + member);
    return variants;
}

QStringList DeviceTableRow::keyVariants(bool expand, const QStringList& names) const
{
    return keyVariants(expand, table_ ? table_->columnIndexes(names) : QList<int>());
}

void DeviceTableRow::storeValue(int column, const DataTree& value)
{
    if (column < 0)
        return;
    // The table may have gained columns after this row was made.
    if (column >= values_.size())
        values_.resize(column + 1);
    values_[column] = value;
}

bool DeviceTableRow::setValues(const QMap<int, DataTree>& changes)
{
    if (changes.isEmpty())
        return false;
    // The snapshot must precede the first store, since key and filter results are worked out from
    // the current values.
    const DeviceTableRowData oldData = rowData(true);
    bool changed = false;
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (it.key() < 0)
            continue;
        if (ownValue(it.key()) != it.value())
            changed = true;
        storeValue(it.key(), it.value());
    }
    if (!changed)
        return false;
    DeviceTable* table = table_.data();
    if (table) {
        // Holding the shared pointer keeps the row alive if a listener removes it during the first
        // notification.
        const DeviceTableRowPtr self = selfRef();
        table->notifyRowChanged(self, changes.keys());
        table->notifyRowDataChanged(self, oldData, rowData(true));
    }
    return true;
}

bool DeviceTableRow::setValue(int column, const DataTree& value)
{
    QMap<int, DataTree> changes;
    changes.insert(column, value);
    return setValues(changes);
}

bool DeviceTableRow::setValue(const QString& name, const DataTree& value, bool onlyWhenEmpty)
{
    const int column = columnIndex(name);
    if (column < 0)
        return false;
    if (onlyWhenEmpty && isPresent(ownValue(column)))
        return false;
    return setValue(column, value);
}

bool DeviceTableRow::setValues(const DataTree& map)
{
    QMap<int, DataTree> changes;
    for (const QString& name : map.keys()) {
        const int column = columnIndex(name);
        if (column >= 0)
            changes.insert(column, map.value(name));
    }
    return setValues(changes);
}

bool DeviceTableRow::setKey(const QString& key)
{
    if (!table_)
        return false;
    const QList<int> columns = table_->keyColumnIndexes();
    // The last key column takes the rest of the text, so a value holding
    // '#' comes back whole under the key it was given.
    const QStringList parts = TableKey::split(key, columns.size());
    QMap<int, DataTree> changes;
    // With two key columns, "a#b#c" is stored as "a" and "b#c". Parts missing from a short key are
    // stored as empty strings.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i) >= 0)
            changes.insert(columns.at(i), DataTree(parts.value(i)));
    }
    return setValues(changes);
}

void DeviceTableRow::clearValue(int column)
{
    if (column >= 0 && column < values_.size())
        values_[column] = DataTree();
}

void DeviceTableRow::clearValue(const QString& name)
{
    clearValue(columnIndex(name));
}

// Columns are matched by name, and toTree lists every column of the other row, so its unset
// columns also clear values here. The expansion and the template link stay as they were.
void DeviceTableRow::copyFrom(const DeviceTableRow& other)
{
    setValues(other.toTree());
    typeCode_ = other.typeCode_;
}

void DeviceTableRow::dropInheritedDuplicates()
{
    if (!templateRow_ || !table_)
        return;
    const QStringList& columns = table_->columns();
    // Row and table can differ in width when columns were added later, hence both bounds. The
    // template's value includes what it inherits itself.
    for (int i = 0; i < values_.size() && i < columns.size(); ++i) {
        if (table_->isOwnOnly(i) || !isPresent(values_.at(i)))
            continue;
        if (values_.at(i).scalar() == templateRow_->value(columns.at(i)).scalar())
            clearValue(i);
    }
}

void DeviceTableRow::setExpansion(const DataTree& expansion)
{
    if (expansion == expansion_)
        return;
    const DeviceTableRowData oldData = rowData(true);
    expansion_ = expansion;
    if (table_)
        table_->notifyRowDataChanged(selfRef(), oldData, rowData(true));
}

void DeviceTableRow::setTemplateRow(DeviceTableRow* row)
{
    if (row == this)
        throw std::domain_error("recursive this.");
    if (row == templateRow_)
        return;
    if (templateRow_) {
        // The entry is looked up under linkedTable_, the table at link time, because table_ turns
        // null once that table is destroyed. Emptied lists are erased so that derivedRows_ keeps
        // no table without rows.
        auto it = templateRow_->derivedRows_.find(linkedTable_);
        if (it != templateRow_->derivedRows_.end()) {
            it.value().removeAll(this);
            if (it.value().isEmpty())
                templateRow_->derivedRows_.erase(it);
        }
    }
    templateRow_ = row;
    linkedTable_ = table_.data();
    if (row)
        row->derivedRows_[linkedTable_].append(this);
}

void DeviceTableRow::attachTo(DeviceTable* table)
{
    if (table_ == table)
        return;
    // Re-file this row under its new table in the template's derived rows.
    DeviceTableRow* templ = templateRow_;
    setTemplateRow(nullptr);
    // This must sit between the two calls, as the second files the row under whatever table_ holds
    // then.
    table_ = table;
    setTemplateRow(templ);
}

// Without filters the result map stays empty, which OwnerLink reads as every filter passed.
DeviceTableRowData DeviceTableRow::rowData(bool withFilters) const
{
    DeviceTableRowData data;
    data.key = key();
    if (withFilters)
        data.filterResults = filterResults();
    data.expansion = expansion_;
    return data;
}

QMap<int, bool> DeviceTableRow::filterResults() const
{
    QMap<int, bool> results;
    if (!table_)
        return results;
    const auto& filters = table_->rowFilters();
    // A filter number with no callback set counts as passed.
    for (auto it = filters.constBegin(); it != filters.constEnd(); ++it) {
        // Filters may note things on the row (the owner-row callback does).
        results.insert(it.key(), it.value() ? it.value()(const_cast<DeviceTableRow&>(*this)) : true);
    }
    return results;
}
