// Type resolution through templates, derived-row queries and the
// type-information queries of a row, with their process-wide caches.
#include "config/table/devicetablerow.h"

#include "config/table/devicetable.h"

#include <QHash>

#include <stdexcept>
#include <utility>

namespace {

struct Caches
{
    // Lookups do not test this flag; it only decides whether new answers are stored. Switching off
    // must therefore empty the hashes too, or old answers would go on being returned.
    bool enabled = false;
    QHash<int, QHash<const DeviceTableRow*, DeviceTableRow::ChildRows>> childRows;
    QHash<int, QHash<const DeviceTableRow*, DeviceTableRow::ChildRowsByValue>> childRowsByValue;
    QHash<const DeviceTableRow*, QHash<QString, DataTree>> typeInfo;

    // Cached answers may hold the last references to rows, whose destructors
    // come back here: empty every cache first, release the rows afterwards.
    void clear()
    {
        const auto rows = std::move(childRows);
        const auto rowsByValue = std::move(childRowsByValue);
        const auto info = std::move(typeInfo);
        childRows.clear();
        childRowsByValue.clear();
        typeInfo.clear();
    }

    // Empties the caches while the members still exist, because row destructors reach them through
    // caches(). Caching goes off first so that nothing computed meanwhile is stored again.
    ~Caches()
    {
        enabled = false;
        clear();
    }
};

// GUI thread only, like the tables themselves.
Caches& caches()
{
    static Caches instance;
    return instance;
}

} // namespace

void DeviceTableRow::setCacheEnabled(bool enabled)
{
    // The flag changes before the clearing, so a query made while released rows are destroyed
    // cannot refill the caches.
    caches().enabled = enabled;
    if (!enabled)
        caches().clear();
}

bool DeviceTableRow::cacheEnabled()
{
    return caches().enabled;
}

void DeviceTableRow::forgetCachedAnswers(const DeviceTableRow* row)
{
    // A later row made at the same address must not find this row's answers.
    // The answers may hold the last references to other rows, whose
    // destructors come back here: take them out of the caches first and
    // let them go once the caches are consistent again.
    Caches& c = caches();
    QList<ChildRows> releasedRows;
    QList<ChildRowsByValue> releasedByValue;
    // Only answers keyed by this row go. A row listed in another row's cached answer is held there
    // by a shared pointer, so it cannot be the one under destruction.
    for (auto& perKind : c.childRows) {
        if (perKind.contains(row))
            releasedRows.append(perKind.take(row));
    }
    for (auto& perKind : c.childRowsByValue) {
        if (perKind.contains(row))
            releasedByValue.append(perKind.take(row));
    }
    c.typeInfo.remove(row);
}

int DeviceTableRow::typeCode() const
{
    if (typeCode_ == -1 && templateRow_ == this)
        throw std::domain_error("recursive this.");
    return typeCodeAt(0);
}

// -1 stands for no code of its own, and the nearest template with a code decides: -1, -1 and 7
// along the chain give 7. If none is found within the depth limit, the answer is -1.
int DeviceTableRow::typeCodeAt(int depth) const
{
    if (typeCode_ != -1)
        return typeCode_;
    if (!templateRow_ || templateRow_ == this || depth >= MaxTemplateDepth)
        return -1;
    return templateRow_->typeCodeAt(depth + 1);
}

QString DeviceTableRow::typeOf(const QString& member) const
{
    return typeOfAt(member, 0);
}

QString DeviceTableRow::typeOfAt(const QString& member, int depth) const
{
    if (!typeName_.isEmpty()) {
        if (!member.isEmpty())
            return expansion_.value(member).scalar().toString();
        return typeName_;
    }
    if (!templateRow_ || depth >= MaxTemplateDepth)
        return QString();
    return templateRow_->typeOfAt(memberName_, depth + 1);
}

QString DeviceTableRow::resolvedType() const
{
    return resolvedTypeAt(0);
}

QString DeviceTableRow::resolvedTypeAt(int depth) const
{
    if (!resolvedTypeName_.isEmpty())
        return resolvedTypeName_;
    if (!templateRow_ || depth >= MaxTemplateDepth)
        return QString();
    // A row with a member name takes that member's type from its template: for "m", a template
    // that has a type name and whose expansion maps "m" to "int" gives "int". Without a member
    // name, the template's own resolved type is inherited.
    if (!memberName_.isEmpty())
        return templateRow_->typeOfAt(memberName_, depth + 1);
    return templateRow_->resolvedTypeAt(depth + 1);
}

// Groups the derived rows by their current table. Kind -1 has a cache entry of its own. Cached
// answers hold shared pointers, so a listed row can outlive its removal from the table until the
// entry goes.
DeviceTableRow::ChildRows DeviceTableRow::childRows(int kind) const
{
    Caches& c = caches();
    const auto perKind = c.childRows.constFind(kind);
    if (perKind != c.childRows.constEnd()) {
        const auto hit = perKind->constFind(this);
        if (hit != perKind->constEnd())
            return hit.value();
    }
    ChildRows result;
    for (const QList<DeviceTableRow*>& rows : derivedRows_) {
        for (DeviceTableRow* row : rows) {
            // The row's guarded pointer is asked rather than the map key, because the key is a raw
            // pointer that can outlast its table.
            DeviceTable* table = row->table_.data();
            if (!table) // its table is gone; nothing to report it under
                continue;
            if (kind != -1 && table->kind() != kind)
                continue;
            result[table].append(row->selfRef());
        }
    }
    if (c.enabled)
        c.childRows[kind].insert(this, result);
    return result;
}

// Answers from the first non-null row of the tables that have the column, even if its value is
// empty; the tables come in the map's pointer order.
DataTree DeviceTableRow::childValue(const QString& column, int kind) const
{
    const ChildRows children = childRows(kind);
    for (auto it = children.constBegin(); it != children.constEnd(); ++it) {
        if (it.key()->columnIndex(column) < 0)
            continue;
        for (const DeviceTableRowPtr& row : it.value()) {
            if (row)
                return row->value(column);
        }
    }
    return DataTree();
}

// Later rows overwrite earlier ones with the same key text, and rows without a key value share the
// empty text.
DataTree DeviceTableRow::childValueMap(const QString& keyColumn, const QString& valueColumn, int kind) const
{
    DataTree result;
    result.setKind(DataTree::Map);
    const ChildRows children = childRows(kind);
    for (auto it = children.constBegin(); it != children.constEnd(); ++it) {
        if (it.key()->columnIndex(keyColumn) < 0 || it.key()->columnIndex(valueColumn) < 0)
            continue;
        for (const DeviceTableRowPtr& row : it.value()) {
            if (row)
                result[row->value(keyColumn).scalar().toString()] = row->value(valueColumn);
        }
    }
    return result;
}

DeviceTableRow::ChildRowsByValue DeviceTableRow::childRowsByValue(const QString& column,
                                                                  const QString& alternativeColumn,
                                                                  int kind) const
{
    Caches& c = caches();
    const auto perKind = c.childRowsByValue.constFind(kind);
    if (perKind != c.childRowsByValue.constEnd()) {
        const auto hit = perKind->constFind(this);
        if (hit != perKind->constEnd())
            return hit.value();
    }
    ChildRowsByValue result;
    const ChildRows children = childRows(kind);
    for (auto it = children.constBegin(); it != children.constEnd(); ++it) {
        // The column is chosen once per table, not per row. When a table has neither column, its
        // rows all fall under the empty text, and since insert replaces, just the last one
        // remains.
        int selected = it.key()->columnIndex(column);
        if (selected < 0)
            selected = it.key()->columnIndex(alternativeColumn);
        QMap<QString, DeviceTableRowPtr>& byValue = result[it.key()];
        for (const DeviceTableRowPtr& row : it.value()) {
            const QString text = selected >= 0 && row ? row->value(selected).scalar().toString() : QString();
            byValue.insert(text, row);
        }
    }
    if (c.enabled)
        c.childRowsByValue[kind].insert(this, result);
    return result;
}

DataTree DeviceTableRow::typeInfo(const QString& name) const
{
    Caches& c = caches();
    const auto perRow = c.typeInfo.constFind(this);
    if (perRow != c.typeInfo.constEnd()) {
        const auto hit = perRow->constFind(name);
        if (hit != perRow->constEnd())
            return hit.value();
    }
    DataTree result;
    if (table_ && table_->typeInfoProvider())
        result = table_->typeInfoProvider()(*this, name);
    // An empty answer is cached like any other, so a provider installed later goes unasked for
    // this row and name until the entry is dropped.
    if (c.enabled)
        c.typeInfo[this].insert(name, result);
    return result;
}

QList<int> DeviceTableRow::typeInfoInts(const QString& name) const
{
    QList<int> result;
    const DataTree values = typeInfoValues(name);
    for (const DataTree& value : values.list())
        result.append(value.scalar().toInt());
    return result;
}

// Flattens one level: {a: [1, 2], b: 3} becomes [1, 2, 3], while a list inside a list is appended
// as it stands.
DataTree DeviceTableRow::typeInfoValues(const QString& name) const
{
    DataTree result;
    result.setKind(DataTree::List);
    const DataTree info = typeInfo(name);
    for (const QString& key : info.keys()) {
        const DataTree entry = info.value(key);
        if (entry.kind() == DataTree::List) {
            for (const DataTree& element : entry.list())
                result.append(element);
        } else {
            result.append(entry);
        }
    }
    return result;
}

// Exactly one value is needed: [5] gives 5, while an empty list or [1, 2] gives -1. A real -1
// looks the same as no answer.
int DeviceTableRow::typeInfoInt(const QString& name) const
{
    const QList<int> ints = typeInfoInts(name);
    return ints.size() == 1 ? ints.first() : -1;
}
