/*
 * Keeps a table's rows in order, finds them by key and passes removals on to dependent tables.
 * keyIndex_ leads from keys to positions and rowPositions_ from rows to positions, so both must
 * follow every change to rows_. A removal that is not silent has two stages: removeRows() tells
 * the dependents and marks the rows as leaving, and dropLeavingRows() takes them out of rows_. A
 * dropped block is first only noted in droppedRuns_, so the indexes may lag behind rows_; lookups
 * translate through currentPosition() until settleDroppedRuns() renumbers both.
 */
#include "config/table/devicetable.h"

#include "config/table/cascadescope_p.h"
#include "config/table/removalbatch_p.h"
#include "config/table/tablekey.h"

#include <QDebug>

#include <algorithm>

namespace {

QString textOf(const DataTree& tree)
{
    return tree.scalar().toString();
}

// Gives every entry of a position index its new position and drops those
// whose row is gone. In place, so that each key keeps the order in which its
// positions were entered.
template <typename Index>
void renumber(Index& index, const QVector<int>& newPositions)
{
    for (auto it = index.begin(); it != index.end();) {
        const int old = it.value();
        // A position outside newPositions counts as gone, just like one marked -1.
        const int now = old >= 0 && old < newPositions.size() ? newPositions.at(old) : -1;
        if (now < 0) {
            it = index.erase(it);
        } else {
            it.value() = now;
            ++it;
        }
    }
}

} // namespace

DeviceTable::DeviceTable(QObject* parent)
    : QObject(parent)
{
    // Registered so that Qt can carry these types through queued signals; rowChanged passes a row
    // pointer.
    qRegisterMetaType<DeviceTableRowPtr>();
    qRegisterMetaType<DeviceTableRowData>();
    columnIndexMap_.insert(QStringLiteral("#ID"), DeviceTableRow::IdColumn);
    columnIndexMap_.insert(QStringLiteral("#TITLE"), DeviceTableRow::TitleColumn);
}

DeviceTable::~DeviceTable()
{
    // Dependents drop their dependent rows first, then forget this owner.
    removeRows(0, rowCount(), false);
    // Dependents file their owner links under this table's address, so those entries must go
    // before the address becomes invalid. The loop runs on a copy of the link list.
    const auto links = dependentLinks_;
    for (const QSharedPointer<OwnerLink>& link : links) {
        if (link->dependentTable)
            link->dependentTable->ownerLinks_.remove(this);
    }
    dependentLinks_.clear();
    dependentIndex_.clear();
    detachFromOwners();
}

void DeviceTable::setColumns(const QStringList& names)
{
    columns_ = names;
    columnIndexMap_.clear();
    for (int i = 0; i < names.size(); ++i)
        columnIndexMap_.insert(names.at(i), i);
    // The clear() above dropped these two as well, so they are entered again.
    columnIndexMap_.insert(QStringLiteral("#ID"), DeviceTableRow::IdColumn);
    columnIndexMap_.insert(QStringLiteral("#TITLE"), DeviceTableRow::TitleColumn);
}

void DeviceTable::setKeyColumns(const QStringList& names)
{
    keyColumnNames_ = names;
    // The names are resolved to indexes now and not again later: call setColumns() first, and
    // repeat this call when the columns change.
    keyColumns_ = columnIndexes(names);
}

void DeviceTable::setComputedColumn(const QString& name, const ComputedColumn& provider)
{
    const int column = columnIndex(name);
    computedColumns_.insert(column, provider);
}

DataTree DeviceTable::computedValue(int column, const DeviceTableRow& row) const
{
    const auto it = computedColumns_.constFind(column);
    if (it == computedColumns_.constEnd() || !it.value())
        return DataTree();
    return it.value()(row);
}

void DeviceTable::setCompositeColumn(const QString& name, const QString& otherName, const QString& joiningText)
{
    const int column = columnIndex(name);
    const int other = columnIndex(otherName);
    // A rule with an unknown name on either side is not stored, and compositeRule() then answers
    // with index -1.
    if (column < 0 || other < 0)
        return;
    compositeColumns_.insert(column, qMakePair(other, joiningText));
}

QPair<int, QString> DeviceTable::compositeRule(int column) const
{
    return compositeColumns_.value(column, qMakePair(-1, QString()));
}

QList<int> DeviceTable::columnIndexes(const QStringList& names) const
{
    QList<int> indexes;
    indexes.reserve(names.size());
    for (const QString& name : names)
        indexes.append(columnIndex(name));
    return indexes;
}

// An own-only column never counts as empty, whatever its rows hold. Any other column of a table
// without rows does.
bool DeviceTable::columnIsEmpty(int column) const
{
    if (isOwnOnly(column))
        return false;
    for (const DeviceTableRowPtr& row : rows_) {
        if (!row->isValueEmpty(column))
            return false;
    }
    return true;
}

int DeviceTable::maxIntValue(int column) const
{
    // Starting at 0 means the result is never negative: values -5 and 3 give 3, and -5 alone gives
    // 0. Text that is no number counts as 0.
    int largest = 0;
    for (const DeviceTableRowPtr& row : rows_)
        largest = qMax(largest, row->ownValue(column).scalar().toInt());
    return largest;
}

// A filter number without a filter lets every position pass, even one outside the table. With a
// filter, a position without a row fails.
bool DeviceTable::rowPassesFilter(int position, int filterNumber) const
{
    const auto it = rowFilters_.constFind(filterNumber);
    if (it == rowFilters_.constEnd() || !it.value())
        return true;
    const DeviceTableRowPtr row = rows_.value(position);
    return row ? it.value()(*row) : false;
}

// Any position outside the present rows, such as -1, appends. The new row gets its entry in
// rowPositions_ but none in keyIndex_ here; updateKeyIndex() enters a key.
DeviceTableRowPtr DeviceTable::insertRow(int position)
{
    settleDroppedRuns(); // rows entered now take positions as they stand
    DeviceTableRowPtr row(new DeviceTableRow(this));
    if (position < 0 || position >= rows_.size()) {
        rows_.append(row);
        rowPositions_.insert(row.data(), rows_.size() - 1);
    } else {
        // Both indexes move up before the row goes in. Inserting at 2 turns the entries 2 and 3
        // into 3 and 4, which leaves 2 free for the new row.
        for (auto it = rowPositions_.begin(); it != rowPositions_.end(); ++it) {
            if (it.value() >= position)
                ++it.value();
        }
        for (auto it = keyIndex_.begin(); it != keyIndex_.end(); ++it) {
            if (it.value() >= position)
                ++it.value();
        }
        rows_.insert(position, row);
        rowPositions_.insert(row.data(), position);
    }
    // Defaults may be fewer or more than the row's values, so only the common width is filled, and
    // of that only the own-only columns.
    const int width = qMin(defaultValues_.size(), row->valueCount());
    for (int i = 0; i < width; ++i) {
        if (isOwnOnly(i))
            row->storeValue(i, DataTree(defaultValues_.at(i)));
    }
    emit rowCountChanged();
    return row;
}

// Finds the row by the key as given, without the table id, or appends a new one. With setKey false
// the new row does not get the key, so unless the caller sets it, the next call with this key
// appends another row.
DeviceTableRowPtr DeviceTable::row(const QString& key, bool setKey)
{
    const int position = rowPosition(key, false);
    if (position >= 0)
        return rows_.at(position);
    DeviceTableRowPtr row = insertRow(-1);
    if (setKey)
        row->setKey(key);
    return row;
}

QString DeviceTable::rewriteKeyWithId(const QString& key, bool withId) const
{
    if (!withId || !hasTableId())
        return key;
    return TableKey::withLeadingPart(key, id_);
}

int DeviceTable::rowPosition(const QString& key, bool withId) const
{
    const QString indexed = rewriteKeyWithId(key, withId);
    // With no removal pending the index is exact and one lookup is enough.
    if (leaving_.isEmpty() && droppedRuns_.isEmpty())
        return keyIndex_.value(indexed, -1);
    // Several rows may share a key, so the search goes on past entries whose row was dropped or is
    // leaving and takes the first one still present.
    for (auto it = keyIndex_.constFind(indexed); it != keyIndex_.constEnd() && it.key() == indexed; ++it) {
        const int position = currentPosition(it.value());
        if (position >= 0 && !isLeaving(position))
            return position;
    }
    return -1;
}

// Translates a position as the indexes hold it into the present position in rows_, or -1 for a
// dropped row. droppedRuns_ is ordered by falling start, and droppedTotal_ holds the running sum
// of the counts. Of ten rows, dropping 7 to 8 and then 2 to 4 gives the runs {7,2}, {2,3} and the
// totals 2, 5. Position 9 then becomes 4, 5 becomes 2, 3 becomes -1, and 1 stays 1.
int DeviceTable::currentPosition(int indexed) const
{
    if (indexed < 0 || droppedRuns_.isEmpty() || indexed < droppedRuns_.constLast().start)
        return indexed;
    // The runs starting at or below indexed are a tail of the list.
    int low = 0;
    // Finds the first run in the list that starts at or below indexed, which is the nearest one
    // beneath it. The check above guarantees that the last run qualifies.
    int high = droppedRuns_.size() - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (droppedRuns_.at(middle).start <= indexed)
            high = middle;
        else
            low = middle + 1;
    }
    const DroppedRun& run = droppedRuns_.at(low);
    if (indexed < run.start + run.count)
        return -1; // a dropped row
    // The last total less the total before this run counts the rows dropped in this run and those
    // below it: for position 5 in the example, 5 - 2 = 3.
    const int droppedBelow = droppedTotal_.constLast() - (low > 0 ? droppedTotal_.at(low - 1) : 0);
    return indexed - droppedBelow;
}

// Brings both indexes up to date with rows_ in one pass and forgets the runs. Code that enters or
// shifts positions has to call this first, or old and new numbering would mix.
void DeviceTable::settleDroppedRuns()
{
    if (droppedRuns_.isEmpty())
        return;
    const int indexedSize = rows_.size() + droppedTotal_.constLast();
    QVector<int> newPositions(indexedSize, -1);
    // The lowest run stands last in the list, so run counts down while i counts up. With the runs
    // {7,2} and {2,3} over ten rows, the new positions are 0, 1, -1, -1, -1, 2, 3, -1, -1, 4.
    int run = droppedRuns_.size() - 1;
    int dropped = 0;
    for (int i = 0; i < indexedSize; ++i) {
        while (run >= 0 && i >= droppedRuns_.at(run).start + droppedRuns_.at(run).count) {
            dropped += droppedRuns_.at(run).count;
            --run;
        }
        if (run < 0 || i < droppedRuns_.at(run).start)
            newPositions[i] = i - dropped;
    }
    droppedRuns_.clear();
    droppedTotal_.clear();
    renumber(keyIndex_, newPositions);
    renumber(rowPositions_, newPositions);
}

QList<int> DeviceTable::keyPositions(const QString& key, bool withId) const
{
    QList<int> positions = keyIndex_.values(rewriteKeyWithId(key, withId));
    if (leaving_.isEmpty() && droppedRuns_.isEmpty())
        return positions;
    // Translated before filtering, because isLeaving() is asked about present positions, not about
    // those in the index.
    for (int& position : positions)
        position = currentPosition(position);
    positions.erase(std::remove_if(positions.begin(), positions.end(),
                                   [this](int position) { return position < 0 || isLeaving(position); }),
                    positions.end());
    return positions;
}

DeviceTableRowPtr DeviceTable::rowByKey(const QString& key, bool withId) const
{
    return rows_.value(rowPosition(key, withId));
}

// Tries each middle in turn, and the first hit wins. With the parts a and b and the middle x, the
// key looked up is joined from ax and b.
int DeviceTable::findRowPosition(const QString& key, const QStringList& middles) const
{
    const QStringList parts = TableKey::split(key, 2);
    if (parts.size() < 2)
        return -1;
    for (const QString& middle : middles) {
        const int position = rowPosition(TableKey::join({parts.at(0) + middle, parts.at(1)}), false);
        if (position >= 0)
            return position;
    }
    return -1;
}

bool DeviceTable::removeRows(int position, int count, bool silent)
{
    // Written as a subtraction so that a large count cannot overflow position + count. A range
    // that does not fit is refused as a whole.
    if (position < 0 || count < 1 || count > rows_.size() - position)
        return false;
    if (silent) {
        rows_.erase(rows_.begin() + position, rows_.begin() + position + count);
        rebuildIndex(); // no dependent is told, but lookups stay right
        emit rowCountChanged();
        return true;
    }

    RemovalBatch batch;
    // The copy keeps the rows alive and in order while dependents react, even if the cascade comes
    // back and changes rows_.
    const QList<DeviceTableRowPtr> doomed = rows_.mid(position, count);
    const bool withId = hasTableId();
    if (!dependentLinks_.isEmpty()) {
        CascadeScope scope;
        for (const DeviceTableRowPtr& row : doomed) {
            // Past the nesting limit only the notifications stop; the rows are still marked as
            // leaving below.
            if (!scope.allowed())
                break;
            if (leaving_.contains(row))
                continue; // tables in a loop: its dependents were told already
            const DeviceTableRowData data = row->rowData(false);
            const auto links = dependentLinks_; // a dependent may unlink itself meanwhile
            for (const QSharedPointer<OwnerLink>& link : links) {
                if (link->dependentTable)
                    link->dependentTable->ownerRowRemoved(withId, row, data);
            }
        }
    }
    // By row, not by position: a table in a loop may have moved them.
    leaving_.reserve(leaving_.size() + count);
    for (const DeviceTableRowPtr& row : doomed)
        markLeaving(row);
    return true;
}

void DeviceTable::markLeaving(const DeviceTableRowPtr& row)
{
    // Erasing the row's entry makes a second call for the same row do nothing. The entry in
    // keyIndex_ stays, which is why lookups test isLeaving().
    const auto found = rowPositions_.find(row.data());
    if (found == rowPositions_.end())
        return; // gone already, or not ours
    const int position = currentPosition(found.value());
    rowPositions_.erase(found);
    // The first leaving row enlists the table with RemovalBatch and starts the bounds. Later ones
    // widen the bounds, from which dropLeavingRun() tells whether the rows form one block.
    if (leaving_.isEmpty()) {
        RemovalBatch::enlist(this);
        leavingFirst_ = leavingLast_ = position;
    } else {
        leavingFirst_ = qMin(leavingFirst_, position);
        leavingLast_ = qMax(leavingLast_, position);
    }
    leaving_.insert(row);
}

bool DeviceTable::dropLeavingRows()
{
    if (leaving_.isEmpty())
        return false;
    if (dropLeavingRun())
        return true;
    // The general way, for scattered or moved rows. It numbers by position in rows_, so the
    // indexes must agree with rows_ before they are renumbered.
    settleDroppedRuns();
    QVector<int> newPositions(rows_.size(), -1);
    QList<DeviceTableRowPtr> kept;
    kept.reserve(rows_.size());
    for (int i = 0; i < rows_.size(); ++i) {
        if (!leaving_.contains(rows_.at(i))) {
            newPositions[i] = kept.size();
            kept.append(rows_.at(i));
        }
    }
    renumber(keyIndex_, newPositions);
    renumber(rowPositions_, newPositions);
    // The rows are released here, after the indexes no longer name them.
    const QSet<DeviceTableRowPtr> leaving = std::move(leaving_);
    leaving_.clear();
    rows_.swap(kept);
    return true;
}

// The leaving rows as one run: it leaves rows_ at once, and the indexes are
// renumbered later, once for many runs.
bool DeviceTable::dropLeavingRun()
{
    const int first = leavingFirst_;
    const int count = leavingLast_ - leavingFirst_ + 1;
    // As many leaving rows as the bounds span means there are no gaps: bounds 3 to 5 need exactly
    // three. Anything else goes back to the general way in dropLeavingRows().
    if (first < 0 || count != leaving_.size() || leavingLast_ >= rows_.size())
        return false;
    for (int i = first; i <= leavingLast_; ++i) {
        if (!leaving_.contains(rows_.at(i)))
            return false; // rows moved meanwhile
    }
    // Index positions equal the present ones only below the runs dropped.
    if (!droppedRuns_.isEmpty() && leavingLast_ >= droppedRuns_.constLast().start)
        settleDroppedRuns();
    const QList<DeviceTableRowPtr> gone = rows_.mid(first, count);
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
    // A run that ends where the lowest one starts is merged into it: {7,2} followed by rows 5 and
    // 6 becomes {5,4}. Otherwise the new run lies lower and is appended, which keeps the starts
    // falling as currentPosition() needs.
    if (!droppedRuns_.isEmpty() && droppedRuns_.constLast().start == first + count) {
        droppedRuns_.last().start = first;
        droppedRuns_.last().count += count;
        droppedTotal_.last() += count;
    } else {
        droppedRuns_.append({first, count});
        droppedTotal_.append((droppedTotal_.isEmpty() ? 0 : droppedTotal_.constLast()) + count);
    }
    leaving_.clear();
    // With no rows left there is nothing to renumber, so the indexes are simply emptied.
    if (rows_.isEmpty()) {
        keyIndex_.clear();
        rowPositions_.clear();
        droppedRuns_.clear();
        droppedTotal_.clear();
    } else if (droppedTotal_.constLast() > rows_.size()) {
        // Stale entries never outnumber live ones: each renumbering is paid
        // for by the rows dropped since the last.
        settleDroppedRuns();
    }
    // The rows are released here, after the indexes no longer reach them.
    return true;
}

void DeviceTable::clear()
{
    removeRows(0, rowCount(), false);
}

bool DeviceTable::moveRow(int position, int offset)
{
    // Added in 64 bits, so a huge offset is refused instead of wrapping into a valid position.
    const qint64 target = qint64(position) + offset;
    if (position < 0 || position >= rows_.size() || target < 0 || target >= rows_.size())
        return false;
    rows_.move(position, int(target));
    rebuildIndex();
    return true;
}

// Builds both indexes from rows_ as it stands, which also makes the pending runs obsolete. Leaving
// rows get no entry, so neither a lookup nor markLeaving() finds them again.
void DeviceTable::rebuildIndex()
{
    keyIndex_.clear();
    rowPositions_.clear();
    droppedRuns_.clear();
    droppedTotal_.clear();
    // Positions first: a key may read the position column.
    for (int i = 0; i < rows_.size(); ++i) {
        if (!isLeaving(i))
            rowPositions_.insert(rows_.at(i).data(), i);
    }
    for (int i = 0; i < rows_.size(); ++i) {
        if (!isLeaving(i))
            keyIndex_.insert(rows_.at(i)->key(), i);
    }
}

bool DeviceTable::removeRowsWithValueNotIn(const QSet<QString>& values, const QString& column)
{
    RemovalBatch batch;
    const int index = columnIndex(column);
    // Runs from the end so that a removal does not shift the rows still to be tested. A removal
    // can cascade back into this table, so each step checks again that the position exists and is
    // not already leaving.
    for (int i = rows_.size() - 1; i >= 0; --i) {
        if (i >= rows_.size() || isLeaving(i))
            continue;
        if (!values.contains(textOf(rows_.at(i)->value(index))))
            removeRows(i, 1, false);
    }
    return true;
}

bool DeviceTable::removeRowsWithKeyNotIn(const QSet<QString>& keys)
{
    RemovalBatch batch;
    // Backwards, with the same check at each step, as in removeRowsWithValueNotIn(). The result is
    // true even when no row had to go.
    for (int i = rows_.size() - 1; i >= 0; --i) {
        if (i >= rows_.size() || isLeaving(i))
            continue;
        if (!keys.contains(rows_.at(i)->key()))
            removeRows(i, 1, false);
    }
    return true;
}

void DeviceTable::adoptRows()
{
    for (const DeviceTableRowPtr& row : rows_)
        row->attachTo(this);
}

int DeviceTable::detachTemplates()
{
    for (const DeviceTableRowPtr& row : rows_)
        row->setTemplateRow(nullptr);
    // The number of all rows, not of those that had a template.
    return rows_.size();
}

DataTree DeviceTable::toList(bool usedOnly) const
{
    DataTree list;
    list.setKind(DataTree::List);
    const int useColumn = columnIndex(QStringLiteral("_use"));
    for (const DeviceTableRowPtr& row : rows_) {
        // Without a "_use" column usedOnly has no effect, and every row is listed.
        if (usedOnly && useColumn >= 0 && !row->value(useColumn).scalar().toBool())
            continue;
        DataTree map;
        map.setKind(DataTree::Map);
        for (const QString& name : columns_)
            map[name] = row->value(name);
        list.append(map);
    }
    return list;
}

QStringList DeviceTable::columnValues(const QString& column, int filterNumber) const
{
    QStringList values;
    const int index = columnIndex(column);
    if (index == -1)
        return values;
    for (int i = 0; i < rows_.size(); ++i) {
        if (rowPassesFilter(i, filterNumber))
            values.append(textOf(rows_.at(i)->value(index)));
    }
    return values;
}

QHash<QString, QList<int>> DeviceTable::valueIndex(const QString& column, bool firstPart) const
{
    QHash<QString, QList<int>> index;
    const int columnPosition = columnIndex(column);
    for (int i = 0; i < rows_.size(); ++i) {
        QString text = textOf(rows_.at(i)->value(columnPosition));
        // Keeps what stands before the first percent sign: "a%b" is filed under "a", and a text
        // without the sign under itself.
        if (firstPart)
            text = text.section(QLatin1Char('%'), 0, 0);
        index[text].append(i);
    }
    return index;
}

QHash<QString, QString> DeviceTable::valueMap(const QString& keyColumn, const QString& valueColumn) const
{
    QHash<QString, QString> map;
    const int keyPosition = columnIndex(keyColumn);
    const int valuePosition = columnIndex(valueColumn);
    // When several rows share a key text, the last one in table order wins.
    for (const DeviceTableRowPtr& row : rows_)
        map.insert(textOf(row->value(keyPosition)), textOf(row->value(valuePosition)));
    return map;
}

void DeviceTable::replaceColumnValue(int column, const QString& oldText, const QString& newText, bool exact)
{
    if (column < 0)
        return;
    const QList<DeviceTableRowPtr> rows = rows_; // the setters may cascade
    for (const DeviceTableRowPtr& row : rows) {
        const QString own = textOf(row->value(column, true));
        if (exact) {
            if (own == oldText)
                row->setValue(column, DataTree(newText));
        } else if (own.startsWith(oldText)) {
            // Only the leading part is exchanged: with "ab" to "x", "abc" becomes "xc", while
            // "cab" stays.
            row->setValue(column, DataTree(newText + own.mid(oldText.size())));
        }
    }
}

void DeviceTable::replaceColumnValue(const QString& column, const QString& oldText, const QString& newText, bool exact)
{
    replaceColumnValue(columnIndex(column), oldText, newText, exact);
}

void DeviceTable::replaceInColumns(const QStringList& columns, const QString& oldText, const QString& newText)
{
    for (int column : columnIndexes(columns)) {
        if (column < 0)
            continue;
        for (const DeviceTableRowPtr& row : rows_) {
            QString text = textOf(row->ownValue(column));
            // Replaces each occurrence within the text, not only a leading one: "a-b-c" with "-"
            // to "+" becomes "a+b+c". Every row is written back as text, even without a match.
            row->storeValue(column, DataTree(text.replace(oldText, newText)));
        }
    }
}

void DeviceTable::clearColumns(const QStringList& columns)
{
    const QList<DeviceTableRowPtr> rows = rows_;
    for (const DeviceTableRowPtr& row : rows) {
        for (int column : columnIndexes(columns)) {
            if (column >= 0)
                row->setValue(column, DataTree());
        }
    }
}

void DeviceTable::notifyRowChanged(const DeviceTableRowPtr& row, const QList<int>& columns)
{
    // Without a model the change is not announced.
    if (model_)
        emit rowChanged(row, columns);
}

void DeviceTable::updateKeyIndex(const DeviceTableRowPtr& row, const QString& oldKey, const QString& newKey)
{
    // This is the position in the indexes' own numbering, which may lag behind rows_. That is
    // right here, because keyIndex_ uses the same numbering and both are settled together. A
    // leaving row has no entry and is passed over.
    const int position = rowPositions_.value(row.data(), -1);
    if (position < 0)
        return;
    // Removes only this row's entry, so other rows with the same old key stay findable. The check
    // below keeps a position from being entered twice under one key.
    keyIndex_.remove(oldKey, position);
    if (!keyIndex_.contains(newKey, position))
        keyIndex_.insert(newKey, position);
}

QDebug operator<<(QDebug debug, const DeviceTable& table)
{
    // Restores the caller's stream settings on return, since the next line turns off quotes and
    // spaces.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace();
    debug << table.columns().join(QStringLiteral(", ")) << "\r\n";
    for (const DeviceTableRowPtr& row : table.rows()) {
        for (int i = 0; i < row->valueCount(); ++i)
            debug << row->ownValue(i).scalar().toString() << '\t';
        debug << '(' << row->typeName() << ", TC:" << row->ownTypeCode() << ")\r\n";
    }
    return debug;
}
