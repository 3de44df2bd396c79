// DeviceTableModel: validation of rows, cell option lists, row types and
// bindings between tables.

#include "config/model/devicetablemodel.h"

#include "config/description/fieldfilters.h"
#include "config/description/parametertypes.h"
#include "config/description/tabledescription.h"
#include "config/table/tablekey.h"
#include "config/tree/commontreemodel.h"
#include "config/tree/configurationitem.h"
#include "config/tree/notification.h"
#include "config/typeinfo/itemtypeinfo.h"
#include "config/validation/identifiercache.h"
#include "config/validation/messageplaceholders.h"
#include "config/validation/validationflag.h"
#include "core/qt/profilescope.h"

#include <QHash>
#include <QRegularExpression>

namespace {

const QString useColumn = QStringLiteral("_use");
const QString nameColumn = QStringLiteral("name");
const QString reservedTag = QStringLiteral("_RESERVED");

// A message row expands into one member per element of its "size"; a size
// beyond this (a slip of the keyboard, a broken file) is cut here rather
// than building millions of members and dependent rows.
constexpr int maxMessageElements = 65536;

// Table kinds whose rows are a device's tags.
const QList<int> tagTableKinds{0, 2, 3};

QString textOf(const DataTree& tree)
{
    return tree.scalar().toString();
}

// A row is in use unless its table has a "_use" column that says otherwise.
bool rowInUse(const DeviceTable& table, const DeviceTableRow& row)
{
    return table.columnIndex(useColumn) < 0 || row.valueVariant(useColumn).toBool();
}

QSet<int> tagKindSet()
{
    return QSet<int>(tagTableKinds.begin(), tagTableKinds.end());
}

// The id paths of the devices with tag tables under the owner's controller
// (the whole tree when it has none), the owner's own path left out.
QStringList deviceMasterPaths(const CommonTreeModel* tree, const ConfigurationItem* owner)
{
    if (!tree || !owner)
        return QStringList();
    QStringList paths =
        tree->tableReferences(owner->ancestorOfKind(ConfigurationItem::ControllerKind, true), false);
    // Without this the device would be offered as its own master.
    paths.removeAll(owner->idPath(0));
    return paths;
}

// The names of the user-defined types in the owner's scope and their type
// tree (type name -> member path -> member type), without structured tags.
QStringList userTypeNames(ConfigurationItem* owner, DataTree& typeTree)
{
    if (!owner)
        return QStringList();
    typeTree = ItemTypeInfo(owner).getTableClassesTreeLinear(false);
    return typeTree.keys();
}

// Tag names of a device node: the rows of its tag tables that are in use,
// of the access code asked for (when >= 0) and of the type asked for (when
// not empty).
QStringList tagNames(const ConfigurationItem* device, const QString& typeSelector, int accessCode)
{
    QStringList names;
    for (int kind : tagTableKinds) {
        const DeviceTable* table = device->table(kind);
        if (!table)
            continue;
        // Soft tables have no use switch of their own that counts here.
        const bool checkUse = kind != 3 && table->columnIndex(useColumn) >= 0;
        for (const DeviceTableRowPtr& row : table->rows()) {
            if (checkUse && !row->valueVariant(useColumn).toBool())
                continue;
            // The type code and the resolved type are what refreshTypes stores on rows, so these
            // filters are only as current as the last refresh of the device's own tables.
            if (accessCode >= 0 && row->typeCode() != accessCode)
                continue;
            if (!typeSelector.isEmpty() && row->resolvedType() != typeSelector)
                continue;
            names.append(row->valueVariant(nameColumn).toString());
        }
    }
    return names;
}

// Collects findings of one validation pass: the flag set per cell and the
// notifications, all for one node text.
class Findings
{
public:
    // Keeps references to all four arguments, so it must not outlive them. The row list must also
    // stay unchanged during the pass, since flag() looks rows up by index.
    Findings(ValidationMarks& marks, const QList<DeviceTableRowPtr>& rows, QList<Notification>& notes,
             const QString& node)
        : marks_(marks), rows_(rows), notes_(notes), node_(node)
    {
    }

    void flag(int row, int field, int bit)
    {
        marks_.flag(rows_.value(row), field, bit);
        ok_ = false;
    }

    void note(const QString& text, const DeviceTableRow& row, const QString& param = QString())
    {
        notes_.append(Notification(text).setNode(node_).setSubobject(row.key()).setParam(param));
        ok_ = false;
    }

    bool ok() const { return ok_; }

private:
    ValidationMarks& marks_;
    const QList<DeviceTableRowPtr>& rows_;
    QList<Notification>& notes_;
    const QString& node_;
    bool ok_ = true;
};

} // namespace

// Identifiers of expressions

QSet<QString> DeviceTableModel::expressionIdentifiers(const QString& text)
{
    return IdentifierCache::identifiers(text);
}

QSet<QString> DeviceTableModel::usedIdentifiers(const DeviceTable& table, bool onlyUsedRows)
{
    // Names come from one column only: "expression" if the table has it, otherwise "master_id". A
    // table with neither gives an empty set, and with onlyUsedRows the rows switched off
    // contribute nothing.
    int column = table.columnIndex(QStringLiteral("expression"));
    if (column < 0)
        column = table.columnIndex(QStringLiteral("master_id"));
    QSet<QString> names;
    if (column < 0)
        return names;
    for (const DeviceTableRowPtr& row : table.rows()) {
        if (onlyUsedRows && !rowInUse(table, *row))
            continue;
        const QString expression = row->valueVariant(column).toString();
        if (!expression.isEmpty())
            names.unite(expressionIdentifiers(expression));
    }
    return names;
}

// Bindings

DataTree DeviceTableModel::boundRow(const QMap<QString, DeviceTable*>& bindingsA,
                                    const QMap<QString, DeviceTable*>& bindingsB, const QString& deviceId,
                                    const QString& tagId)
{
    // An empty tree is the answer for "no such row", and reValidate tests for just that.
    if (tagId.isEmpty())
        return DataTree();
    // A tag is named by its own name, or by a table id and the name. A name
    // may hold '#' itself, so the whole text is tried first, then the text
    // after the first '#' (a table id in front), and last the text after the
    // last '#' (an old reference whose leading parts no longer match).
    const int first = tagId.indexOf(TableKey::separator());
    const int last = tagId.lastIndexOf(TableKey::separator());
    // For "a#b#c" the list becomes "a#b#c", "b#c", "c". For "a#b" it is "a#b", "b", because first
    // and last are then the same position. A text without a separator gives -1 twice and stays
    // alone.
    QStringList names{tagId};
    if (first >= 0)
        names.append(tagId.mid(first + 1));
    if (last > first)
        names.append(tagId.mid(last + 1));
    for (const QString& name : names) {
        if (name.isEmpty())
            continue; // "x#" names no unnamed row
        // The form of the name is the outer loop, so a fuller form found in bindingsB wins over a
        // shorter one in bindingsA; bindingsA has precedence only for the same form.
        for (const QMap<QString, DeviceTable*>* bindings : {&bindingsA, &bindingsB}) {
            const DeviceTable* table = bindings->value(deviceId);
            if (!table)
                continue;
            // A table with an id has it in its row keys, so it is put in front here: in a table
            // with id 7, the reference "5#x" is tried as "7#5#x" and then as "7#x", whatever id
            // the reference itself carried.
            const QString key = table->hasTableId() ? TableKey::join({table->id(), name}) : name;
            if (const DeviceTableRowPtr row = table->rowByKey(key, false))
                return row->typeInfo(QString());
        }
    }
    return DataTree();
}

// Cell options

FieldOptions DeviceTableModel::cellOptions(const TreeItemConfigField& field, int row) const
{
    // Works on a copy: the lists filled in below depend on the owner, the tree or the row and must
    // not end up in the description's own field.
    FieldOptions options = field.options;
    const QString& source = options.autocomplete;

    if (source == QLatin1String("device_master")) {
        options.setOptionTitles(deviceMasterPaths(treeModel(), m_owner), false);
    } else if (source == QLatin1String("tags_master")) {
        // Row -1, as refreshTypes and reValidate pass it, means no particular row; the list then
        // holds only the empty entry and the reserved tag.
        const DeviceTableRowPtr r = row >= 0 ? m_table.rowAt(row) : DeviceTableRowPtr();
        QString deviceId;
        QString typeSelector;
        int accessCode = -1;
        if (r) {
            deviceId = r->valueVariant(QStringLiteral("device_id")).toString();
            typeSelector = r->valueVariant(QStringLiteral("type_selector")).toString();
            // A mode that is no number leaves accessCode at -1, which tagNames takes as no filter.
            // A plain toInt() would give 0 and wrongly narrow the list to code 0.
            bool isNumber = false;
            const int mode = r->valueVariant(QStringLiteral("rw_mode")).toInt(&isNumber);
            if (isNumber)
                accessCode = mode;
        }
        QStringList titles{QString(), reservedTag};
        ConfigurationItem* top = m_owner ? m_owner->baseNode() : nullptr;
        if (!deviceId.isEmpty() && top) {
            if (const ConfigurationItem* device = top->findByPath(deviceId))
                titles += tagNames(device, typeSelector, accessCode);
        }
        options.setOptionTitles(titles, false);
    } else if (source == QLatin1String("master_ids")) {
        if (m_owner) {
            QStringList titles{QString()};
            titles += m_owner->columnTexts(tagKindSet(), nameColumn, 0);
            options.setOptionTitles(titles, false);
        }
    } else if (source == QLatin1String("type_list")) {
        // User types follow the built-in names, and their flattened tree travels along in
        // extraDocument. refreshTypes takes row members from it and reValidate checks message
        // variables against it, so both must get the type column's options from here and not
        // straight from the description.
        QStringList titles = parameterTypeNames();
        DataTree typeTree;
        {
            ProfileScope scope(QStringLiteral("_parentItem->getTableClasses"));
            titles += userTypeNames(m_owner, typeTree);
        }
        options.setOptionTitles(titles, true);
        options.extraDocument = typeTree;
    }
    return options;
}

// Row types

void DeviceTableModel::refreshTypes(const DeviceTableRowPtr& row)
{
    // Gives rows their type name, access code, members and resolved type; a null row means all
    // rows of the table. The model kind decides the way: kind 5 derives members from the size,
    // kind 6 clears them, and the others go through the type column.
    ProfileScope scope(QStringLiteral("refreshTypes"));
    if (!m_description)
        return;
    QList<DeviceTableRowPtr> rows;
    if (row)
        rows.append(row);
    else
        rows = m_table.rows();

    const int modelKind = m_description->modelKind;
    if (modelKind == 5) {
        // Message tables: one member per array element of the row's size.
        const int sizeColumn = m_table.columnIndex(QStringLiteral("size"));
        if (sizeColumn < 0)
            return;
        for (const DeviceTableRowPtr& r : qAsConst(rows)) {
            DataTree members;
            members.setKind(DataTree::Map);
            // A size of 3 gives the members [0], [1] and [2]; a negative size or a text that is no
            // number gives an empty map.
            const int size = qMin(r->valueVariant(sizeColumn).toInt(), maxMessageElements);
            for (int i = 0; i < size; ++i)
                members[QStringLiteral("[%1]").arg(i)] = DataTree(QString());
            r->setExpansion(members);
        }
        return;
    }
    if (modelKind == 6) {
        for (const DeviceTableRowPtr& r : qAsConst(rows))
            r->setExpansion(DataTree());
        return;
    }

    const int typeField = m_description->typeColumnIndex();
    if (typeField < 0)
        return;
    // The row changes below must not come back here through tableRowChanged.
    const bool suppressed = m_suppressRowChanges;
    // The former value is put back at the end rather than false, so a caller that had already
    // suppressed row changes still has them suppressed afterwards.
    m_suppressRowChanges = true;

    FieldOptions typeOptions;
    FieldOptions accessOptions;
    FieldOptions forcedOptions;
    int accessField = -1;
    int forcedField = -1;
    {
        ProfileScope begin(QStringLiteral("refreshTypes begin"));
        // Built once before the loop, since the type list means collecting the class tables; with
        // row -1 the result does not depend on the row anyway.
        typeOptions = cellOptions(m_description->column(typeField), -1);
    }
    {
        ProfileScope select(QStringLiteral("refreshTypes::selectParams1"));
        accessField = m_description->accessColumnIndex();
        if (accessField >= 0)
            accessOptions = m_description->column(accessField).options;
    }
    {
        ProfileScope select(QStringLiteral("refreshTypes::selectParams2"));
        if (m_table.columnIndex(QStringLiteral("force_type")) >= 0) {
            forcedField = m_description->fieldIndex(QStringLiteral("force_type"));
            if (forcedField >= 0)
                forcedOptions = cellOptions(m_description->column(forcedField), -1);
        }
    }
    {
        ProfileScope precycle(QStringLiteral("refreshTypes precycle"));
    }

    ProfileScope cycle(QStringLiteral("refreshTypes cycle"));
    for (const DeviceTableRowPtr& r : qAsConst(rows)) {
        QString typeName;
        if (const DeviceTableRow* source = r->templateRow()) {
            // The template's type counts; its members are copied as they are.
            r->setTypeName(QString());
            r->setTypeCode(-1);
            r->storeExpansion(source->expansion());
        } else {
            typeName = typeOptions.typeOf(r->valueVariant(typeField));
            r->setTypeName(typeName);
            r->setExpansion(typeOptions.extraDocument.value(typeName));
            const int code = accessField >= 0 ? accessOptions.accessModeOf(r->valueVariant(accessField)) : 0;
            // Code 0 serves both a table without an access column and a value for which
            // accessModeOf answers a negative number, so -1 is set here only for rows with a
            // template.
            r->setTypeCode(code < 0 ? 0 : code);
        }
        // An empty cell or "-" in force_type means no forcing, and the row keeps the type of its
        // type column. A forced type replaces only the resolved name; the type name and members
        // set above stay. A template row comes here with an empty name, so only a forced type can
        // resolve it.
        QString resolved = typeName;
        if (forcedField >= 0) {
            const QVariant forced = r->valueVariant(forcedField);
            const QString forcedText = forced.toString();
            if (!forcedText.isEmpty() && forcedText != QLatin1String("-"))
                resolved = forcedOptions.typeOf(forced);
        }
        r->setResolvedTypeName(resolved);
    }
    m_suppressRowChanges = suppressed;
}

// Validation

bool DeviceTableModel::reValidate(QList<QSet<QString>>& ruleKeys, QList<Notification>& notes, const QString& node,
                                  const QSet<QString>& usedNames, const QMap<QString, DeviceTable*>& bindingsA,
                                  const QMap<QString, DeviceTable*>& bindingsB)
{
    // With validation off nothing is touched: old marks stay, and the table adds no keys to
    // ruleKeys for the tables validated after it.
    if (!m_validate)
        return true;
    ProfileScope scope(QStringLiteral("DeviceTableModel::reValidate"));
    if (!m_description)
        return true;

    refreshTypes(DeviceTableRowPtr());
    // The old marks are kept for the comparison at the end. The new ones are built from nothing,
    // so a cell that has been corrected loses its flag without any code to remove it.
    const ValidationMarks previousMarks = m_validationMarks;
    m_validationMarks.clear();
    const TableDescription& description = *m_description;
    const int modelKind = description.modelKind;
    const QList<DeviceTableRowPtr>& rows = m_table.rows();
    Findings findings(m_validationMarks, rows, notes, node);

    // What spans the owner's tables: master names with their types, and for
    // message tables the dictionaries and the type tree.
    QMap<QString, QString> masters;
    QSet<QString> dictionaries;
    DataTree typeTree;
    if (m_owner) {
        masters = m_owner->typesByColumnText(tagKindSet(), nameColumn, 0);
        if (modelKind == 5) {
            const ConfigurationItem* top = m_owner->baseNode();
            if (const ConfigurationItem* global = top ? top->childById(QStringLiteral("global")) : nullptr) {
                // Dictionary ids are held in lower case and later compared exactly with the names
                // the placeholder parser returns.
                for (const QString& dictionary : global->columnTexts({10}, QStringLiteral("dict_id"), -1))
                    dictionaries.insert(dictionary.toLower());
            }
            const int typeField = description.typeColumnIndex();
            if (typeField >= 0)
                typeTree = cellOptions(description.column(typeField), -1).extraDocument;
        }
    }

    // Checks by field.
    for (int f = 0; f < description.columnCount(); ++f) {
        const TreeItemConfigField& field = description.column(f);
        if (!field.editable)
            continue;

        if (modelKind == 5 && field.checkMessageFormat) {
            QHash<QString, QSet<QString>> allowedByType;
            for (int r = 0; r < rows.size(); ++r) {
                const DeviceTableRow& row = *rows.at(r);
                const QString message = textOf(row.value(f));
                if (message.isEmpty())
                    continue;
                const QString context = row.valueVariant(QStringLiteral("context")).toString();
                // An explicit context names a master tag, whose type decides which variables are
                // allowed; without one the row's own context_type does. A context that matches no
                // master gives an empty type.
                const QString type = context.isEmpty()
                                         ? row.valueVariant(QStringLiteral("context_type")).toString()
                                         : masters.value(context);
                auto allowed = allowedByType.find(type);
                if (allowed == allowedByType.end())
                    allowed = allowedByType.insert(type, MessagePlaceholders::allowedVariables(typeTree.value(type)));
                for (const MessagePlaceholders::Placeholder& p : MessagePlaceholders::parse(message)) {
                    if (!p.variable.isEmpty() && !allowed->contains(p.variable)) {
                        findings.flag(r, f, ValidationFlag::InvalidFormat);
                        findings.note(tr("Invalid variable: %1").arg(p.variable), row);
                    }
                    if (!p.dictionary.isEmpty() && !dictionaries.contains(p.dictionary)) {
                        findings.flag(r, f, ValidationFlag::InvalidFormat);
                        findings.note(tr("Invalid dictionary: %1").arg(p.dictionary), row);
                    }
                }
            }
        }

        if (field.format == QLatin1String("hex")) {
            for (int r = 0; r < rows.size(); ++r) {
                const QString text = textOf(rows.at(r)->value(f));
                if (text.isEmpty())
                    continue;
                int bad = 0;
                const QString hex = hexText(text, false, &bad);
                // Two hex digits make a byte, so a result of odd length, such as the three digits
                // of "0A1", is flagged.
                if (!hex.isEmpty() && (bad > 0 || hex.size() % 2 != 0)) {
                    findings.flag(r, f, ValidationFlag::InvalidFormat);
                    findings.note(tr("Invalid hex string"), *rows.at(r));
                }
            }
        }

        if (!field.nameFilter.isEmpty()) {
            // The pattern is anchored so that the whole text has to match: with [a-z]+ the text
            // "ab 1" would otherwise pass on its first two letters. Empty cells are not checked.
            const QRegularExpression& filter =
                FieldFilters::compiled(QRegularExpression::anchoredPattern(field.nameFilter));
            for (int r = 0; r < rows.size(); ++r) {
                const QString text = textOf(rows.at(r)->value(f));
                if (!text.isEmpty() && !filter.match(text).hasMatch()) {
                    findings.flag(r, f, ValidationFlag::InvalidFormat);
                    findings.note(tr("Invalid format."), *rows.at(r));
                }
            }
        }

        if (field.options.autocomplete == QLatin1String("master_ids") && m_owner) {
            for (int r = 0; r < rows.size(); ++r) {
                const DeviceTableRow& row = *rows.at(r);
                const QString text = textOf(row.value(f));
                if (text.isEmpty() || !rowInUse(m_table, row) || masters.contains(text))
                    continue;
                findings.flag(r, f, ValidationFlag::InvalidFormat);
                findings.note(tr("Unexistent value"), row, field.id);
            }
        }
    }

    // Rows that expressions use but that are switched off.
    const int nameIndex = m_table.columnIndex(nameColumn);
    if (m_table.columnIndex(useColumn) >= 0 && nameIndex >= 0 && (modelKind == 0 || modelKind == 3)) {
        for (int r = 0; r < rows.size(); ++r) {
            const DeviceTableRow& row = *rows.at(r);
            if (rowInUse(m_table, row) || !usedNames.contains(row.valueVariant(nameIndex).toString()))
                continue;
            findings.flag(r, nameIndex, ValidationFlag::UnusedReference);
            findings.note(tr("Row referenced, but not used"), row, nameColumn);
        }
    }

    // Bindings to the tags of other devices.
    const int tagIndex = m_table.columnIndex(QStringLiteral("tag_id"));
    const int deviceIndex = m_table.columnIndex(QStringLiteral("device_id"));
    // tagIndex is looked up in the table but used on the description, which requires both to have
    // their columns in the same order. Where the tag column cannot be edited in the current mode,
    // bindings are not checked at all.
    if (tagIndex >= 0 && deviceIndex >= 0 && description.column(tagIndex).isEditable(m_templateMode)) {
        for (int r = 0; r < rows.size(); ++r) {
            const DeviceTableRow& row = *rows.at(r);
            const QString device = row.valueVariant(deviceIndex).toString();
            const QString tag = row.valueVariant(tagIndex).toString();
            if (tag == reservedTag) {
                // The reserved tag is not looked up as a row, so only the device is checked: it
                // must have an entry in one of the binding maps. That is why the flag goes to the
                // device cell and not to the tag.
                if (!bindingsA.contains(device) && !bindingsB.contains(device)) {
                    findings.flag(r, deviceIndex, ValidationFlag::InvalidBinding);
                    findings.note(tr("Row has invalid binding"), row, nameColumn);
                }
            } else if (device.isEmpty() || tag.isEmpty()) {
                // This test comes before boundRow so that a missing part gets its own message. The
                // flag sits on the tag cell even when the device is the part that is missing.
                findings.flag(r, tagIndex, ValidationFlag::InvalidBinding);
                findings.note(tr("Row has empty binding"), row, nameColumn);
            } else if (boundRow(bindingsA, bindingsB, device, tag).isEmpty()) {
                findings.flag(r, tagIndex, ValidationFlag::InvalidBinding);
                findings.note(tr("Row has invalid binding"), row, nameColumn);
            }
        }
    }

    // Address rules: a key may appear once per table, or once over every
    // table validated with the same keys when the rule checks parents.
    const QList<AddressRule>& rules = description.addressRules;
    // Key sets belong to rules by position. The list is only extended here, so tables with
    // different numbers of rules can share it; the first rule of one table then uses the same set
    // as the first rule of another.
    while (ruleKeys.size() < rules.size())
        ruleKeys.append(QSet<QString>());
    for (int k = 0; k < rules.size(); ++k) {
        const AddressRule& rule = rules.at(k);
        const QList<int> ruleFields = description.fieldIndexes(rule.fields);
        if (ruleFields.isEmpty())
            continue;
        // A rule whose condition names a column this table lacks applies to every row, as if it
        // had no condition.
        const bool conditional = rule.condition.isSet() && m_table.columnIndex(rule.condition.column) >= 0;
        QSet<QString>& keys = ruleKeys[k];
        for (int r = 0; r < rows.size(); ++r) {
            const DeviceTableRowPtr& row = rows.at(r);
            if (conditional && !rule.condition.values.contains(row->valueVariant(rule.condition.column).toString()))
                continue;
            QList<int> collected;
            QStringList texts;
            for (int f : ruleFields) {
                Cell cell;
                // A cell whose use condition does not hold is left out of the key, so rows can
                // have keys of different length. A row with no cells left is not checked.
                if (!cellOf(row, f, cell) || !useConditionHolds(cell))
                    continue;
                QVariant value = row->valueVariant(f);
                // The scope is applied before the value enters the key, so rows are compared by
                // their scoped values; the cell keeps its own, since this is a copy.
                cell.desc->options.applyAddressScope(value);
                collected.append(f);
                texts.append(value.toString());
            }
            if (collected.isEmpty())
                continue;
            // The separator keeps neighbouring parts apart: 1 and 12 give "1##12", 11 and 2 give
            // "11##2", where plain joining would make "112" of both.
            const QString key = texts.join(QStringLiteral("##"));
            // Only the later row is flagged, in all the cells that form its key; the row that took
            // the key first gets no mark from this rule.
            if (keys.contains(key)) {
                for (int f : qAsConst(collected))
                    findings.flag(r, f, ValidationFlag::ValueUsed);
                findings.note(tr("Value already used"), *row, description.column(collected.first()).id);
            } else {
                keys.insert(key);
            }
        }
        // Emptied so that the next table validated with the same ruleKeys starts afresh. With
        // checkParents the keys stay, and a value from an earlier table counts as taken.
        if (!rule.checkParents)
            keys.clear();
    }

    // The change is announced only when the marks differ from those of the previous pass. The
    // return value is independent of that: unchanged findings still make it false.
    if (m_validationMarks != previousMarks)
        emitWholeTableChanged();
    return findings.ok();
}
