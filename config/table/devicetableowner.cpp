// Owner links between tables: the owner side keeps every dependent table's
// rows in step with its own included rows.
#include "config/table/devicetable.h"

#include "config/table/cascadescope_p.h"
#include "config/table/tablekey.h"

#include <QDebug>

#include <algorithm>

namespace {

// The keys of a multi-hash in a form that keeps, per key, the order in
// which positions were entered (oldest first).
QList<QPair<QString, int>> entriesOldestFirst(const QMultiHash<QString, int>& index)
{
    QList<QPair<QString, int>> entries;
    for (const QString& key : index.uniqueKeys()) {
        const QList<int> positions = index.values(key); // newest first
        // QMultiHash::values() lists the newest entry first, so walking backwards gives insertion
        // order. Inserting the result into an empty multi-hash in this order rebuilds the same
        // per-key lookup order.
        for (int i = positions.size() - 1; i >= 0; --i)
            entries.append(qMakePair(key, positions.at(i)));
    }
    return entries;
}

} // namespace

// Stores a private copy of the link, announces the rows that are already included, then clears
// orphans if asked. A null table, this table itself, or a repeat of the same table and filter
// number is ignored.
void DeviceTable::addDependent(const OwnerLink& link, bool removeOrphans)
{
    DeviceTable* dependent = link.dependentTable;
    if (!dependent || dependent == this)
        return;
    // A table may be linked more than once under different filter numbers; dependentIndex_ and the
    // dependent's ownerLinks_ then refer to the link added last.
    for (const QSharedPointer<OwnerLink>& existing : dependentLinks_) {
        if (existing->dependentTable == dependent && existing->filterNumber == link.filterNumber)
            return;
    }
    QSharedPointer<OwnerLink> stored(new OwnerLink(link));
    // The caller's idColumn is not taken over. It stays -1, which setIdAndTitle skips, unless the
    // lookup after the row walk finds a matching key column.
    stored->idColumn = -1;
    dependentLinks_.append(stored);
    dependentIndex_.insert(dependent, dependentLinks_.size() - 1);
    dependent->ownerLinks_.insert(this, stored.data());

    const bool withId = hasTableId();
    // The announcements can reach code that changes rows_, so the walk goes over a copy and asks
    // for each row's position again; a row that has left the table or is leaving it yields -1 and
    // is skipped.
    const QList<DeviceTableRowPtr> rows = rows_;
    {
        CascadeScope scope;
        for (const DeviceTableRowPtr& row : rows) {
            if (!scope.allowed())
                break;
            const int position = rowPositionOf(row.data());
            if (position < 0 || !rowPassesFilter(position, stored->filterNumber))
                continue;
            const DeviceTableRowData data = row->rowData(true);
            if (stored->included(data))
                dependent->ownerRowInserted(withId, row, data, stored->expanded(data));
        }
    }

    // Key parts of owner and dependent correspond by place. If the identifier is the second key
    // column here (idKey 1), the dependent's second key column holds it; a dependent with a
    // shorter key gets -1.
    const int idKey = keyColumns_.indexOf(DeviceTableRow::IdColumn);
    if (!id_.isEmpty() && idKey >= 0)
        stored->idColumn = dependent->keyColumns_.value(idKey, -1);

    // This has to follow the announcements: they give matching rows their template, and
    // removeOrphanRows prefers such rows when several share a key.
    if (removeOrphans)
        dependent->removeOrphanRows(nullptr);
}

// Drops every link to the table, whatever its filter number. The dependent's rows stay as they
// are; only the connection ends.
void DeviceTable::removeDependent(DeviceTable* table)
{
    bool removed = false;
    // Walking from the end keeps the positions still to be visited valid after removeAt.
    for (int i = dependentLinks_.size() - 1; i >= 0; --i) {
        if (dependentLinks_.at(i)->dependentTable == table) {
            dependentLinks_.removeAt(i);
            removed = true;
        }
    }
    if (!removed)
        return;
    // The dependent must not keep pointing at a link that is gone.
    if (table)
        table->ownerLinks_.remove(this);
    // Removal shifts the links behind it, so the positions are entered anew. As in addDependent,
    // the last link to a table wins.
    dependentIndex_.clear();
    for (int i = 0; i < dependentLinks_.size(); ++i)
        dependentIndex_.insert(dependentLinks_.at(i)->dependentTable, i);
}

void DeviceTable::detachFromOwners()
{
    // removeDependent also erases this table's entry for the owner, so the loop needs its own copy
    // of the keys.
    const QList<DeviceTable*> owners = ownerLinks_.keys();
    for (DeviceTable* owner : owners) {
        ownerLinks_.remove(owner);
        owner->removeDependent(this);
    }
}

QList<DeviceTable*> DeviceTable::dependentTables() const
{
    QList<DeviceTable*> tables;
    for (const QSharedPointer<OwnerLink>& link : dependentLinks_)
        tables.append(link->dependentTable);
    return tables;
}

// Returns null for a table that is not linked. The pointer is borrowed from dependentLinks_ and
// must not be kept past the removal of that link.
const OwnerLink* DeviceTable::linkTo(DeviceTable* dependent) const
{
    const int position = dependentIndex_.value(dependent, -1);
    return position >= 0 ? dependentLinks_.at(position).data() : nullptr;
}

// Turns one row's change from old to new data into an insertion, removal or rename for each link,
// judged by that link's own filters. A new row is passed with default-built old data.
void DeviceTable::notifyRowDataChanged(const DeviceTableRowPtr& row, const DeviceTableRowData& oldData,
                                       const DeviceTableRowData& newData)
{
    if (!row)
        return; // a row its table no longer holds has no dependents to tell
    const bool keyChanged = oldData.key != newData.key;
    const bool expansionChanged = !(oldData.expansion == newData.expansion);
    const bool withId = hasTableId();
    {
        CascadeScope scope;
        const auto links = dependentLinks_; // slots may add or drop links
        for (const QSharedPointer<OwnerLink>& link : links) {
            DeviceTable* dependent = link->dependentTable;
            if (!dependent || !scope.allowed())
                continue;
            const bool oldIn = link->included(oldData);
            const bool newIn = link->included(newData);
            const bool oldExp = link->expanded(oldData);
            const bool newExp = link->expanded(newData);
            if (oldIn && newIn) {
                // ownerRowChanged takes a single expansion flag for both states, so a flip of the
                // flag is handled as removal under the old data and insertion under the new.
                if (oldExp != newExp) {
                    dependent->ownerRowRemoved(withId, row, oldData);
                    dependent->ownerRowInserted(withId, row, newData, newExp);
                } else if (keyChanged || expansionChanged) {
                    dependent->ownerRowChanged(withId, row, oldData, newData, oldExp);
                }
            } else if (!newIn) {
                if (oldIn)
                    dependent->ownerRowRemoved(withId, row, oldData);
            } else {
                dependent->ownerRowInserted(withId, row, newData, newExp);
            }
        }
    }
    // The dependents have been told by now; only then does the row move from its old key to the
    // new one in this table's own index.
    if (keyChanged)
        updateKeyIndex(row, oldData.key, newData.key);
}

// Replays the current rows to the dependents. With fresh unset, the old data carries the present
// key, so no key change is seen and the key index is left alone. The result counts the rows at the
// start of the walk.
int DeviceTable::announceRows(bool fresh)
{
    const QList<DeviceTableRowPtr> rows = rows_;
    for (const DeviceTableRowPtr& row : rows) {
        const DeviceTableRowData newData = row->rowData(true);
        DeviceTableRowData oldData;
        if (!fresh)
            oldData.key = newData.key;
        notifyRowDataChanged(row, oldData, newData);
    }
    return rows.size();
}

QList<int> DeviceTable::keyColumnsWithoutId() const
{
    QList<int> columns = keyColumns_;
    columns.removeAll(DeviceTableRow::IdColumn);
    return columns;
}

// Collects the keys that dependent rows may have, for removeOrphanRows to compare against. The
// second filter decides per row whether its expanded variants count too; keepId tells whether the
// identifier is part of the keys.
QSet<QString> DeviceTable::ownerKeys(int filterNumber, bool keepId, int expandFilterNumber) const
{
    QSet<QString> keys;
    const QList<int> columns = keepId ? keyColumns_ : keyColumnsWithoutId();
    for (int i = 0; i < rows_.size(); ++i) {
        if (!rowPassesFilter(i, filterNumber))
            continue;
        const bool expand = rowPassesFilter(i, expandFilterNumber);
        for (const QString& variant : rows_.at(i)->keyVariants(expand, columns))
            keys.insert(variant);
    }
    return keys;
}

void DeviceTable::reorderDependents()
{
    for (DeviceTable* dependent : dependentTables()) {
        if (dependent)
            dependent->reorderData();
    }
}

void DeviceTable::setIdAndTitle(const QString& id, const QString& title)
{
    const QString oldId = id_;
    id_ = id;
    title_ = title;
    // Without an earlier identifier there is no old text to replace in the dependents, and an
    // unchanged one leaves nothing to do; only the two fields are set.
    if (oldId.isEmpty() || oldId == id)
        return;
    const auto links = dependentLinks_;
    for (const QSharedPointer<OwnerLink>& link : links) {
        if (link->dependentTable && link->idColumn >= 0)
            link->dependentTable->replaceColumnValue(link->idColumn, oldId, id, true);
    }
    if (!hasTableId())
        return; // the identifier is no part of the keys
    // hasTableId() has just shown that keyColumns_ is not empty, so constFirst is valid here.
    if (keyColumns_.constFirst() != DeviceTableRow::IdColumn) {
        // Only a leading identifier can be swapped in place.
        rebuildIndex();
        return;
    }
    QMultiHash<QString, int> renamed;
    // Entering the oldest positions first keeps the lookup order among rows sharing a key. Keys
    // whose first part is not the old identifier are carried over unchanged.
    for (const auto& entry : entriesOldestFirst(keyIndex_)) {
        QString key = entry.first;
        if (TableKey::split(key, 2).constFirst() == oldId)
            key = TableKey::withLeadingPart(key, id);
        renamed.insert(key, entry.second);
    }
    keyIndex_ = renamed;
}

// Dependent side.

void DeviceTable::ownerRowInserted(bool hasTableId, DeviceTableRowPtr row, DeviceTableRowData newData, bool newExpand)
{
    if (newData.key.isEmpty())
        return;
    for (const QString& field : OwnerLink::fields(newData, newExpand))
        ownerRowInserted(hasTableId, row, newData.key, field);
}

// Finds or creates the dependent row for one field of an owner row. The key is plain concatenation
// with nothing put between, so an empty field gives the owner row's own key.
void DeviceTable::ownerRowInserted(bool hasTableId, DeviceTableRowPtr row, QString rowKey, QString rowField)
{
    const QString key = rowKey + rowField;
    // A position of -1 makes value() return a null pointer, which leads to the creating branch.
    DeviceTableRowPtr linked = rows_.value(dependentPosition(key, hasTableId, row.data()));
    if (linked) {
        linked->setTemplateRow(row.data());
        linked->setMemberName(rowField);
    } else {
        linked = insertRow(-1);
        linked->setKey(key);
        linked->setTemplateRow(row.data());
        linked->setMemberName(rowField);
        // Blank old data marks the row as new, so the insertion travels on to the tables that
        // depend on this one.
        notifyRowDataChanged(linked, DeviceTableRowData(), linked->rowData(true));
    }
    // The callback is a row filter called for what it does to the row; its result is ignored. It
    // runs for adopted rows as well as new ones.
    const auto callback = rowFilters_.constFind(rowCallbackNumber_);
    if (callback != rowFilters_.constEnd() && callback.value())
        callback.value()(*linked);
}

void DeviceTable::ownerRowRemoved(bool hasTableId, DeviceTableRowPtr row, DeviceTableRowData oldData)
{
    // An owner row without a key never had dependent rows; the rows found
    // under the empty key are other rows not named yet.
    if (oldData.key.isEmpty())
        return;
    QStringList fields;
    // All expansion names are tried, whether or not the row was expanded; a name without a
    // matching row is passed over. For key "A" with members x and y, the keys "Ax", "Ay" and
    // lastly "A" are looked up.
    if (oldData.expansion.kind() == DataTree::Map)
        fields = oldData.expansion.keys();
    fields.append(QString());
    for (const QString& field : fields)
        ownerRowRemoved(hasTableId, row, oldData.key, field);
}

void DeviceTable::ownerRowRemoved(bool hasTableId, DeviceTableRowPtr row, QString rowKey, QString rowField)
{
    const int position = dependentPosition(rowKey + rowField, hasTableId, row.data());
    if (position >= 0)
        removeRows(position, 1, false);
}

// Renames shared fields in place, so those dependent rows keep their identity. If key "A" with
// fields "" and "x" becomes "B" with "" and "y", then "Ax" is removed, "By" is inserted and "A" is
// renamed to "B".
void DeviceTable::ownerRowChanged(bool hasTableId, DeviceTableRowPtr row, DeviceTableRowData oldData,
                                  DeviceTableRowData newData, bool oldExpand)
{
    const QStringList oldFields = OwnerLink::fields(oldData, oldExpand);
    const QStringList newFields = OwnerLink::fields(newData, oldExpand);
    for (const QString& field : oldFields) {
        if (!newFields.contains(field))
            ownerRowRemoved(hasTableId, row, oldData.key, field);
    }
    for (const QString& field : newFields) {
        if (!oldFields.contains(field))
            ownerRowInserted(hasTableId, row, newData.key, field);
    }
    for (const QString& field : oldFields) {
        if (!newFields.contains(field))
            continue;
        // The dependent row still carries the old key at this point, so the lookup uses that one.
        const DeviceTableRowPtr dependentRow =
            rows_.value(dependentPosition(oldData.key + field, hasTableId, row.data()));
        if (dependentRow)
            dependentRow->setKey(newData.key + field);
    }
}

int DeviceTable::dependentPosition(const QString& key, bool hasTableId, const DeviceTableRow* owner) const
{
    // Several rows may share the key (two owner rows named alike while one
    // is being edited, two owner tables, a row the user typed): the owner
    // row's own dependent row comes first, then a row no owner row stands
    // behind yet; a row of another template is never touched.
    int unclaimed = -1;
    // If position 3 belongs to another template, 5 has none and 7 has this owner row, the result
    // is 7; without 7 it is 5, and with 3 alone it is -1.
    for (int position : keyPositions(key, hasTableId)) {
        const DeviceTableRowPtr candidate = rows_.value(position);
        if (!candidate)
            continue;
        if (candidate->templateRow() == owner)
            return position;
        if (unclaimed < 0 && !candidate->templateRow())
            unclaimed = position;
    }
    return unclaimed;
}

// A template alone is not enough: its table must also be among the current owners.
bool DeviceTable::isLinkedToOwner(const DeviceTableRow& row) const
{
    const DeviceTableRow* templ = row.templateRow();
    return templ && templ->table() && ownerLinks_.contains(templ->table());
}

void DeviceTable::reorderData()
{
    if (ownerLinks_.isEmpty())
        return;
    qDebug() << "DeviceTable::reorderData()";
    QList<DeviceTableRowPtr> ordered;
    // Marks rows already taken, so one reached through two owners or a repeated key appears once.
    // With owner keys B, A and rows A, B, Ax here, the new order is B, A, Ax.
    QVector<bool> placed(rows_.size(), false);
    for (auto it = ownerLinks_.constBegin(); it != ownerLinks_.constEnd(); ++it) {
        const DeviceTable* owner = it.key();
        const bool withId = owner->hasTableId();
        for (int i = 0; i < owner->rowCount(); ++i) {
            if (!owner->rowPassesFilter(i, it.value()->filterNumber))
                continue;
            for (int position : keyPositions(owner->rows_.at(i)->key(), withId)) {
                if (position < 0 || position >= rows_.size() || placed.at(position))
                    continue;
                placed[position] = true;
                ordered.append(rows_.at(position));
            }
        }
    }
    qDebug() << "DeviceTable::reorderData() this->_rows=" << rows_.size() << "newRows=" << ordered.size();
    // Rows no owner row accounts for (expansion members, strays) keep their
    // old order behind the placed ones rather than being lost.
    for (int i = 0; i < rows_.size(); ++i) {
        if (!placed.at(i))
            ordered.append(rows_.at(i));
    }
    // Both position indexes describe the old order, so they are rebuilt before listeners hear of
    // the change.
    rows_ = ordered;
    rebuildIndex();
    emit rowCountChanged();
}

// Keeps a row only if each of its key variants is known to an owner and the row is the chosen
// keeper for it. Keys of dropped rows are appended to removedKeys, if given, from the last row to
// the first.
void DeviceTable::removeOrphanRows(QStringList* removedKeys)
{
    if (ownerLinks_.isEmpty())
        return;
    // Both sides must build keys alike. If this table has its own identifier in the key, it is
    // left out on both sides; otherwise the owners' keys keep theirs, to match the text in this
    // table's columns.
    const bool hasId = hasTableId();
    const QList<int> ownColumns = hasId ? keyColumnsWithoutId() : keyColumns_;
    QSet<QString> valid;
    for (auto it = ownerLinks_.constBegin(); it != ownerLinks_.constEnd(); ++it)
        valid.unite(it.key()->ownerKeys(it.value()->filterNumber, !hasId, it.value()->expandFilterNumber));

    // Of several rows sharing a key variant one stays: the last one linked
    // to an owner row, or the last one when none is linked. Keeping a row
    // that is not linked would lose what the linked one inherits.
    QHash<QString, int> keeper;
    for (int i = rows_.size() - 1; i >= 0; --i) {
        const bool linked = isLinkedToOwner(*rows_.at(i));
        for (const QString& variant : rows_.at(i)->keyVariants(true, ownColumns)) {
            // With rows 2, 5 and 8 sharing a variant and only 2 and 5 linked, 8 is entered first,
            // 5 replaces it, and 2 no longer can.
            const auto it = keeper.find(variant);
            if (it == keeper.end())
                keeper.insert(variant, i);
            else if (linked && !isLinkedToOwner(*rows_.at(it.value())))
                it.value() = i;
        }
    }

    // One pass that keeps the survivors in order: removing rows one by one
    // would move the rows behind each of them.
    QList<DeviceTableRowPtr> kept;
    kept.reserve(rows_.size());
    QList<DeviceTableRowPtr> removed;
    for (int i = rows_.size() - 1; i >= 0; --i) {
        bool remove = false;
        for (const QString& variant : rows_.at(i)->keyVariants(true, ownColumns)) {
            // One failing variant is enough to drop the row, but the loop goes on so that every
            // failing variant is reported.
            if (!valid.contains(variant) || keeper.value(variant) != i) {
                remove = true;
                if (removedKeys && !variant.isEmpty())
                    removedKeys->append(variant);
            }
        }
        (remove ? removed : kept).append(rows_.at(i));
    }
    // With nothing to drop, rows and indexes stay untouched and no signal is sent.
    if (removed.isEmpty())
        return;
    std::reverse(kept.begin(), kept.end());
    // After the swap, kept holds the former list, so the dropped rows still exist while the
    // signal's direct listeners run.
    rows_.swap(kept);
    rebuildIndex();
    emit rowCountChanged();
}
