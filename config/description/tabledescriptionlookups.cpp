// Column lookups of a finished description.
#include "config/description/tabledescription.h"

int TableDescription::fieldIndex(const QString& id) const
{
    return columnIndex_.value(id, -1);
}

// With create set, an unknown id becomes a new last column that has just its id filled in; on
// three columns the call returns 3. On a non-const description, a call with the id alone also
// lands here and creates nothing.
int TableDescription::fieldIndex(const QString& id, bool create)
{
    const int position = columnIndex_.value(id, -1);
    if (position >= 0 || !create)
        return position;
    TreeItemConfigField field;
    field.id = id;
    appendColumn(field);
    return columns_.size() - 1;
}

// Unknown ids are dropped, so the result can be shorter than ids and its entries need not line up
// with them.
QList<int> TableDescription::fieldIndexes(const QStringList& ids) const
{
    QList<int> result;
    for (const QString& id : ids) {
        const int position = fieldIndex(id);
        if (position >= 0)
            result.append(position);
    }
    return result;
}

// An invalid position, such as the -1 of a failed lookup, yields the empty field instead of
// failing. The reference points into this description, so do not keep it across a change of the
// columns.
const TreeItemConfigField& TableDescription::column(int position) const
{
    if (position < 0 || position >= columns_.size())
        return emptyField_;
    return columns_.at(position);
}

QStringList TableDescription::columnIds() const
{
    QStringList ids;
    ids.reserve(columns_.size());
    for (const TreeItemConfigField& field : columns_)
        ids.append(field.id);
    return ids;
}

QString TableDescription::columnTitle(int position) const
{
    if (position < 0 || position >= columns_.size())
        return titleOf(QString());
    const TreeItemConfigField& field = columns_.at(position);
    // The field's own title comes first, then the entry in titles, and at last the bare id.
    return field.title.isEmpty() ? titleOf(field.id) : field.title;
}

QString TableDescription::titleOf(const QString& id) const
{
    const auto it = titles.constFind(id);
    return it == titles.constEnd() ? id : it.value();
}

bool TableDescription::isCheckbox(int position) const
{
    return column(position).type == QLatin1String("checkbox");
}

QList<QVariant> TableDescription::defaultValues() const
{
    QList<QVariant> values;
    values.reserve(columns_.size());
    for (const TreeItemConfigField& field : columns_)
        values.append(field.defaultValue);
    return values;
}

QVariant TableDescription::defaultValue(const QString& id) const
{
    // Searches from the front, so for a repeated id this gives the first column's default, while
    // fieldIndex finds the last one.
    for (const TreeItemConfigField& field : columns_) {
        if (field.id == id)
            return field.defaultValue;
    }
    return QVariant();
}

QList<bool> TableDescription::primaryFlags() const
{
    QList<bool> flags;
    flags.reserve(columns_.size());
    for (const TreeItemConfigField& field : columns_)
        flags.append(field.primary);
    return flags;
}

QStringList TableDescription::groups(bool mainForEmpty) const
{
    QStringList result;
    for (const TreeItemConfigField& field : columns_) {
        QString group = field.group;
        if (group.isEmpty() && mainForEmpty)
            group = QStringLiteral("main");
        // Groups keep the order in which the columns first mention them: "", "net", "main" gives
        // main, net with mainForEmpty set, and all three without it.
        if (!result.contains(group))
            result.append(group);
    }
    return result;
}

QList<TreeItemConfigField> TableDescription::columnsOfGroup(const QString& group, bool mainForEmpty) const
{
    // Pass the same mainForEmpty as to groups, otherwise columns without a group are missing from
    // "main" or an empty group name is listed separately.
    const bool takeEmpty = mainForEmpty && group == QLatin1String("main");
    QList<TreeItemConfigField> result;
    for (const TreeItemConfigField& field : columns_) {
        if (field.group == group || (takeEmpty && field.group.isEmpty()))
            result.append(field);
    }
    return result;
}

QStringList TableDescription::keyColumns() const
{
    if (!keyColumns_.isEmpty())
        return keyColumns_;
    // The result has one item even for a description without columns or a usable address rule;
    // that item is then an empty string.
    return QStringList{guessKeyColumn()};
}

QString TableDescription::guessKeyColumn() const
{
    // Whichever of name and id comes first in column order wins. Failing that, the first address
    // rule with a single field supplies the key, and after that the first column.
    for (const TreeItemConfigField& field : columns_) {
        if (field.id == QLatin1String("name") || field.id == QLatin1String("id"))
            return field.id;
    }
    for (const AddressRule& rule : addressRules) {
        if (rule.fields.size() == 1)
            return rule.fields.first();
    }
    if (!columns_.isEmpty())
        return columns_.first().id;
    return QString();
}

QList<int> TableDescription::columnTypeCodes() const
{
    QList<int> codes;
    codes.reserve(columns_.size());
    // One code is added per column, so the list can be indexed by column position.
    for (const TreeItemConfigField& field : columns_)
        codes.append(DataTree::typeCode(field.typeHint));
    return codes;
}

QStringList TableDescription::formattedColumnIds() const
{
    QStringList ids;
    for (const TreeItemConfigField& field : columns_) {
        if (!field.format.isEmpty())
            ids.append(field.id);
    }
    return ids;
}

void TableDescription::appendColumn(const TreeItemConfigField& field)
{
    columns_.append(field);
    // Inserting an existing key replaces its position, which is why a repeated id finds the later
    // column.
    columnIndex_.insert(field.id, columns_.size() - 1);
}

void TableDescription::insertColumn(int position, const TreeItemConfigField& field)
{
    // Unlike appendColumn, this ignores a field whose id is already a column.
    if (columnIndex_.contains(field.id))
        return;
    // With four columns, position 9 becomes 4 and appends, and -1 becomes 0.
    position = qBound(0, position, columns_.size());
    columns_.insert(position, field);
    // Columns from here on have moved up by one, so their stored positions must be renewed; those
    // before the new column are still right.
    reindexFrom(position);
}

void TableDescription::reindexFrom(int position)
{
    // Rebuilt in column order so a repeated id keeps finding the later column.
    for (int i = position; i < columns_.size(); ++i)
        columnIndex_.insert(columns_.at(i).id, i);
}

void TableDescription::addStandardColumns()
{
    // Existing columns keep their place and settings. Missing ones are appended in this order, so
    // a second call adds nothing.
    for (const char* id : {"id", "title", "device", "protocol", "plc"})
        fieldIndex(QString::fromLatin1(id), true);
}

bool TableDescription::hasSubDescriptionForKindZero() const
{
    // A null pointer stored under kind 0 counts the same as no entry.
    return tableDescriptions.value(0, nullptr) != nullptr;
}
