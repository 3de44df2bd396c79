/*
 * Builds a table description from a document in two passes. The first collects fields from common
 * lists, common fields and the table's own entries; the second adjusts them for the table kind,
 * notes the special columns and keeps the visible ones. Address and validation rules follow from
 * sibling keys that contain the table name. Columns and rules are appended, so reading into a
 * filled description adds to it.
 */
#include "config/description/tabledescription.h"

#include "config/description/tabledescriptionowner.h"

TableDescription::TableDescription(TableDescriptionOwner* owner)
    : TableDescription(0, owner)
{
}

TableDescription::TableDescription(int nodeKind_, TableDescriptionOwner* owner)
    : nodeKind(nodeKind_)
{
    init();
    // Reported last, so the owner receives a description whose defaults are already set.
    if (owner)
        owner->descriptionCreated(this);
}

// Resets settings only: columns, titles and rules stay, so this does not empty a description for
// another read.
void TableDescription::init()
{
    firstFlag = true;
    editable = true;
    canInsert = true;
    fourthFlag = true;
    checkable = false;
    hasScript = false;
    fixedTitle = false;
    childLimit = -1;
    modelKind = 0;
    modelNumber = 0;
    kind = 0;
    flag = false;
    autoincrementColumn.clear();
    // This is the field that column returns for a position outside the list.
    emptyField_.unnamedFlag = true;
    // With this default in place, keyColumns falls back to guessing only after setKeyColumns was
    // given an empty list.
    keyColumns_ = QStringList{QStringLiteral("#ID"), QStringLiteral("name")};
}

namespace {

template<typename Rule>
void readRules(const DataTree& document, const QString& key, QList<Rule>& rules)
{
    if (!document.contains(key))
        return;
    const DataTree list = document.value(key);
    for (const DataTree& child : list.list()) {
        Rule rule;
        rule.read(child);
        rules.append(rule);
    }
}

} // namespace

void TableDescription::read(const DataTree& document, const QString& tableName,
                            const QMap<QString, TableDescription>& commonLists,
                            const QMap<QString, TreeItemConfigField>& commonFields,
                            int kind_, const QString& alternative)
{
    kind = kind_;
    const bool softKind = kind == 3 || kind == 4;
    QList<TreeItemConfigField> working;

    const DataTree fieldList = document.value(tableName);
    for (const DataTree& child : fieldList.list()) {
        if (child.kind() == DataTree::Map && child.contains(QStringLiteral("common_list"))) {
            QString listName;
            child.get(QStringLiteral("common_list"), listName);
            const auto it = commonLists.constFind(listName);
            if (it == commonLists.constEnd())
                continue;
            // Taken by value, so clearing the primary flag does not change the common list, which
            // other tables may use too.
            for (TreeItemConfigField field : it.value().columns()) {
                if (softKind)
                    field.primary = false;
                working.append(field);
            }
            continue;
        }
        TreeItemConfigField field;
        if (!field.resolveCommonField(child, commonFields))
            continue;
        // Cleared before the entry itself is read, so the flag inherited from the common field
        // goes first and the entry's own settings are applied after it.
        if (softKind)
            field.primary = false;
        field.read(child, alternative);
        working.append(field);
    }

    for (TreeItemConfigField& field : working) {
        if (field.id.isEmpty())
            continue;
        // For kinds 3 and 4 the key is chosen by id: name becomes primary and locked, and _use
        // becomes primary but keeps its editable flag.
        if (softKind) {
            if (field.id == QLatin1String("name")) {
                field.editable = false;
                field.primary = true;
            } else if (field.id == QLatin1String("_use")) {
                field.primary = true;
            }
        }
        bool visible = true;
        if ((kind == 1 || kind == 2 || kind == 6) && !field.showInTemplate)
            visible = false;
        // Hidden is not the same as left out: such a field still becomes a column and takes up a
        // position.
        if (kind == 3 && !field.showMaster)
            field.hidden = true;
        // Kind 5 looks at showTemplateParams alone, while kind 1 needs both showInTemplate and
        // showDeviceParams.
        if (kind == 5)
            visible = field.showTemplateParams;
        else if (kind == 6)
            visible = field.showTemplateConfParams;
        else
            visible = visible && field.showDeviceParams;

        // The special ids are noted even for a field that is not visible; its index lookup then
        // gives -1. If several fields qualify, the last one wins.
        if (field.options.typeColumn)
            typeColumn = field.id;
        if (field.options.accessColumn)
            accessColumn = field.id;
        if (field.autoincrement)
            autoincrementColumn = field.id;
        if (visible) {
            appendColumn(field);
            titles.insert(field.id, field.title);
        }
    }

    // For a table "io" the address rules are under "io-addresses", but the two validation lists
    // put their prefix in front, as in "validation-io".
    const DataTree rules = document.value(tableName + QStringLiteral("-addresses"));
    for (const DataTree& child : rules.list()) {
        AddressRule rule;
        rule.fields = child.value(QStringLiteral("fields")).toStringList();
        rule.condition.set(child.value(QStringLiteral("condition")).toStringList());
        child.get(QStringLiteral("checkParents"), rule.checkParents);
        addressRules.append(rule);
    }

    readRules(document, QStringLiteral("validation-") + tableName, validationRules);
    readRules(document, QStringLiteral("ipvalidation-") + tableName, ipValidationRules);
}
