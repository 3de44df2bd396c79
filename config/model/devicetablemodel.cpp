/*
 * Answers what views ask about one configuration table: which columns show, what a cell displays,
 * how it is coloured and whether it can be edited. A query first turns its index into a Cell (row,
 * field number and field description) through cellAt, and the helpers behind data and flags work
 * from that Cell. Columns and fields are numbered apart, since a parameter can hide a field; the
 * two maps between them are built on first use and dropped when a description is set. Rows are
 * read live from the embedded table, whose signals are connected in the constructor and cut in the
 * destructor.
 */
#include "config/model/devicetablemodel.h"

#include "config/description/tabledescription.h"
#include "config/model/devicetablerole.h"
#include "config/params/fieldmetatypes.h"
#include "config/params/paramsmodel.h"
#include "config/tree/commontreemodel.h"
#include "config/tree/configurationitem.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QStringList>
#include <QVariantMap>

namespace {

// The field type that is shown as a check box; displayData, data and flags must agree on it, or a
// cell would show both a box and a text.
const QString checkboxType = QStringLiteral("checkbox");

QString translated(const char* text)
{
    // The context must stay the one given to QT_TRANSLATE_NOOP below, or the marked texts find no
    // translation.
    return QCoreApplication::translate("DeviceTableModel", text);
}

QString textOf(const DataTree& tree)
{
    return tree.scalar().toString();
}

} // namespace

DeviceTableModel::DeviceTableModel(ConfigurationItem* owner, QObject* parent)
    : QAbstractTableModel(parent)
    , m_owner(owner)
{
    // The signals carry these types; a queued connection can copy such arguments only once the
    // types are registered under the names used in the signatures.
    qRegisterMetaType<DeviceTableRowPtr>("DeviceTableRowPtr");
    qRegisterMetaType<QList<int>>("QList<int>");
    m_table.setModel(this);
    connect(&m_table, &DeviceTable::rowChanged, this, &DeviceTableModel::tableRowChanged);
    connect(&m_table, &DeviceTable::rowCountChanged, this, &DeviceTableModel::startTableChanges);
    // The tree is the owner's at the time of the change: the owner may join
    // a tree, or move to another one, after this model was made.
    connect(this, qOverload<ConfigurationItem*>(&DeviceTableModel::dependentDataChanged), this,
            [this](ConfigurationItem* item) {
                // An owner outside any tree has nobody to tell.
                if (CommonTreeModel* tree = treeModel())
                    tree->dependentDataChanged(item);
            });
    if (m_owner)
        connectParams();
}

DeviceTableModel::~DeviceTableModel()
{
    // The table goes after this body, telling its dependents as its rows
    // leave; nothing of that may reach the half-destroyed model.
    m_table.disconnect(this);
    m_table.setModel(nullptr);
}

void DeviceTableModel::connectParams()
{
    if (ParamsModel* params = m_owner ? m_owner->paramsModel() : nullptr) {
        // Both the constructor and setOwnerItem come through here; the unique connection keeps a
        // second call with the same parameters from doubling each notification. It needs a member
        // function as its slot: Qt cannot compare lambdas.
        connect(params, &QAbstractItemModel::dataChanged, this, &DeviceTableModel::ParamModelChanges,
                Qt::UniqueConnection);
    }
}

CommonTreeModel* DeviceTableModel::treeModel() const
{
    return m_owner ? m_owner->model() : nullptr;
}

void DeviceTableModel::setOwnerItem(ConfigurationItem* owner)
{
    m_owner = owner;
    connectParams();
}

void DeviceTableModel::setTableDescription(TableDescription* description)
{
    // Columns and the table's setup change together, so views must drop their indexes before the
    // first of these steps and read again only after the last.
    beginResetModel();
    m_description = description;
    // A count of -1 and empty maps mark the column mapping as stale; the next query rebuilds it
    // from the new description. With a null description it comes out with no columns.
    m_columnCount = -1;
    m_columnToField.clear();
    m_fieldToColumn.clear();
    if (m_description) {
        // Nothing sets the model number yet; 0 keeps the table's own kind.
        if (m_description->modelNumber != 0)
            m_table.setKind(m_description->modelNumber);
        m_table.setColumns(m_description->columnIds());
        m_table.setKeyColumns(m_description->keyColumns());
        m_table.setDefaultValues(m_description->defaultValues());
        // Primary columns are never inherited from a template row.
        m_table.setOwnOnlyColumns(m_description->primaryFlags());
        m_typeColumn = m_description->typeColumnIndex();
    } else {
        m_typeColumn = -1;
    }
    endResetModel();
}

// Column mapping

ParamsModel* DeviceTableModel::columnParams() const
{
    if (!m_owner)
        return nullptr;
    // The owner's own parameters come first; only an owner without any falls back to those of the
    // device above it.
    if (m_owner->paramsModel())
        return m_owner->paramsModel();
    ConfigurationItem* device = m_owner->ancestorOfKind(ConfigurationItem::DeviceKind, false);
    return device ? device->paramsModel() : nullptr;
}

ParamsModel* DeviceTableModel::deviceParams() const
{
    // Unlike columnParams, this goes straight to the device and does not try the owner's own
    // parameters first.
    ConfigurationItem* device = m_owner ? m_owner->ancestorOfKind(ConfigurationItem::DeviceKind, true) : nullptr;
    return device ? device->paramsModel() : nullptr;
}

bool DeviceTableModel::paramIsFalse(const ParamsModel* params, const QString& key)
{
    // False here means "not known to be false": without parameters a column stays visible and a
    // condition counts as met.
    if (!params)
        return false;
    // A parameter the model does not hold says nothing either way.
    const QVariant value = params->value(key);
    return value.isValid() && !value.toBool();
}

void DeviceTableModel::refreshColumns() const
{
    const int fields = m_description ? m_description->columnCount() : 0;
    // Filling with a size also resizes, so both maps have one entry per field. Entries of
    // m_columnToField beyond the visible count keep 0.
    m_columnToField.fill(0, fields);
    m_fieldToColumn.fill(0, fields);
    const ParamsModel* params = columnParams();
    int visible = 0;
    for (int i = 0; i < fields; ++i) {
        // Only conditions on device parameters can hide a whole column. One that tests another
        // column differs from row to row and is left to useConditionHolds.
        const AddressCondition& condition = m_description->column(i).useCondition;
        const bool hidden = condition.isSet() && condition.fromDeviceParameters && m_owner
                            && paramIsFalse(params, condition.column);
        // Written before the hidden test, so a hidden field gets the column that the next visible
        // field will take. With four fields and field 1 hidden, m_fieldToColumn becomes 0, 1, 1, 2
        // and m_columnToField starts 0, 2, 3, with three columns visible. A hidden last field gets
        // the column count itself, one past the last column.
        m_fieldToColumn[i] = visible;
        if (!hidden)
            m_columnToField[visible++] = i;
    }
    m_columnCount = visible;
}

int DeviceTableModel::fieldOfColumn(int column) const
{
    if (m_columnToField.isEmpty())
        refreshColumns();
    // A column out of range gives field 0, which looks like a real answer; callers check the
    // column against columnCount first.
    return m_columnToField.value(column, 0);
}

int DeviceTableModel::columnOfField(int field) const
{
    if (m_fieldToColumn.isEmpty())
        refreshColumns();
    return m_fieldToColumn.value(field, 0);
}

int DeviceTableModel::rowCount(const QModelIndex& parent) const
{
    // The count comes from the table as it is now, which can be ahead of what the views know until
    // the deferred reset has run.
    return parent.isValid() ? 0 : m_table.rowCount();
}

int DeviceTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (m_columnCount < 0)
        refreshColumns();
    return m_columnCount;
}

// Cell context

bool DeviceTableModel::cellOf(const DeviceTableRowPtr& row, int field, Cell& cell) const
{
    // The counterpart of cellAt for callers that hold a row and a field instead of an index.
    // Hidden fields are accepted, as no column is involved.
    if (!row || !m_description || field < 0 || field >= m_description->columnCount())
        return false;
    cell.row = row;
    cell.rowIndex = m_table.rowPositionOf(row.data());
    cell.field = field;
    cell.desc = &m_description->column(field);
    // A row that is no longer in the table has no position. The cell is filled by then, but a
    // caller must not use it after false.
    return cell.rowIndex >= 0;
}

bool DeviceTableModel::cellAt(const QModelIndex& index, Cell& cell) const
{
    // An index can outlive its row, since rows may leave the table directly before the views hear
    // of it. Checking against the live count keeps the at() below in range.
    if (!index.isValid() || index.model() != this || index.row() >= m_table.rowCount()
        || index.column() >= columnCount())
        return false;
    const int field = fieldOfColumn(index.column());
    if (!m_description || field >= m_description->columnCount())
        return false;
    // The index names the position; no need to look the row up again.
    cell.row = m_table.rows().at(index.row());
    cell.rowIndex = index.row();
    cell.field = field;
    cell.desc = &m_description->column(field);
    return true;
}

bool DeviceTableModel::useConditionHolds(const Cell& cell) const
{
    const AddressCondition& condition = cell.desc->useCondition;
    if (!condition.isSet())
        return true;
    // Conditions taken from device parameters test the device's parameter,
    // as the column mapping and the flags do; the row has no such column.
    if (condition.fromDeviceParameters)
        return !paramIsFalse(deviceParams(), condition.column);
    // The other column is compared as text: a condition with the values "1" and "2" holds for a
    // cell with the number 2.
    return condition.values.contains(textOf(cell.row->value(condition.column)));
}

bool DeviceTableModel::dimmed(const Cell& cell) const
{
    // Wider than a failed condition: a read-only cell is dimmed too.
    return !useConditionHolds(cell) || !cell.desc->isEditable(m_templateMode);
}

int DeviceTableModel::rowNumber(const Cell& cell) const
{
    const DeviceTableRow* source = cell.row->templateRow();
    // Gives -1 for a row without a template as well as for one whose template has no number;
    // callers test only the sign.
    if (!source)
        return -1;
    const QVariant number = source->childValue(QStringLiteral("n"), -1).scalar();
    return number.isValid() ? number.toInt() : -1;
}

bool DeviceTableModel::overridden(const Cell& cell) const
{
    // Primary values do not come from a template, so a row's own value there replaces nothing.
    return !cell.desc->primary && cell.row->hasOwnValue(cell.field);
}

int DeviceTableModel::validationFlags(int row, int field) const
{
    // Marks are looked up by the row object, not by its position, so they stay right when rows
    // move. value() gives a null row for a position out of range, where at() would assert.
    return m_validationMarks.flags(m_table.rows().value(row).data(), field);
}

void DeviceTableModel::markCell(int row, int field, int bits)
{
    m_validationMarks.flag(m_table.rows().value(row), field, bits);
}

// data

QVariant DeviceTableModel::data(const QModelIndex& index, int role) const
{
    // These roles concern the table as a whole and are answered before the index is looked at, so
    // a view can ask them with an invalid index, as it must when the table is empty.
    switch (role) {
    case DeviceTableRole::canInsert:
        return m_description ? m_description->canInsert : true;
    case DeviceTableRole::canUndo:
        return canUndo();
    case DeviceTableRole::canRedo:
        return canRedo();
    case DeviceTableRole::hiddenColumnsKey:
        return hiddenColumnsKey();
    default:
        break;
    }

    Cell cell;
    if (!cellAt(index, cell))
        return QVariant();

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case DeviceTableRole::copyText:
        return displayData(cell, role);
    case Qt::CheckStateRole:
        // A valid answer would make the views draw a box in a text cell.
        if (cell.desc->type != checkboxType)
            return QVariant();
        return cell.row->value(cell.field).scalar().toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole:
        return foreground(cell);
    case Qt::BackgroundRole:
        return background(cell);
    case Qt::ToolTipRole:
        return toolTip(cell);
    case DeviceTableRole::canRemove:
        // The description needs no null test from here on: cellAt fails without one.
        return m_description->canInsert;
    case DeviceTableRole::hasTemplate:
        return m_owner && m_owner->description() ? m_table.hasOwners() : false;
    case DeviceTableRole::hasBinding:
        return hasBinding(cell);
    case DeviceTableRole::fieldDescription:
        // Handed out as a copy, so the receiver does not depend on the description's lifetime.
        return QVariant::fromValue(*cell.desc);
    case DeviceTableRole::cellOptions:
        return QVariant::fromValue(cellOptions(*cell.desc, cell.rowIndex));
    case DeviceTableRole::expressionContext:
        return QVariant::fromValue(m_owner);
    case DeviceTableRole::templateTarget:
        return templateTarget(cell);
    case DeviceTableRole::bindingTarget:
        return bindingTarget(cell);
    case DeviceTableRole::itemTarget:
        return itemTarget(cell);
    case DeviceTableRole::infoText:
        return infoText(cell);
    default:
        return QVariant();
    }
}

QVariant DeviceTableModel::displayData(const Cell& cell, int role) const
{
    const QVariant value = cell.row->value(cell.field).scalar();
    if (cell.desc->type == checkboxType) {
        // The state itself travels through the check-state role.
        if (role == DeviceTableRole::copyText)
            return value.toBool() ? 1 : 0;
        // Empty, so that no text stands beside the box.
        return QString();
    }
    if (role == DeviceTableRole::copyText)
        return value;
    // Sorting asks this for every comparison: spare it the text form when
    // the value shows as it stands.
    if (role == Qt::DisplayRole && !cell.desc->options.titlesValues())
        return cell.desc->displayValue(cell.desc->format, value);
    // Take the value 1 with the title "On": copying gives 1, editing gives "On" without the
    // format, and display gives "On" put through the format.
    const QString title = cell.desc->options.titleForValue(value);
    if (role == Qt::EditRole)
        return title;
    // A value shown as it stands keeps its type: views tell decimal numbers
    // by it (the clipboard writes them with a decimal comma).
    if (title == value.toString())
        return cell.desc->displayValue(cell.desc->format, value);
    return cell.desc->displayValue(cell.desc->format, title);
}

QVariant DeviceTableModel::foreground(const Cell& cell) const
{
    const bool dim = dimmed(cell);
    // Types 1 and 2 keep their own colours; type 1 has a darker shade for dimmed cells, type 2 has
    // one shade only.
    switch (cell.row->typeCode()) {
    case 1:
        return QBrush(dim ? Qt::darkMagenta : Qt::magenta);
    case 2:
        return QBrush(Qt::darkCyan);
    default:
        // Grey is how disabled text looks: it marks cells out of use only.
        // Read-only cells (ids, sizes, dates) are read in full and keep the
        // text colour.
        return useConditionHolds(cell) ? QVariant() : QVariant(QBrush(Qt::darkGray));
    }
}

QVariant DeviceTableModel::background(const Cell& cell) const
{
    const int kind = m_description->modelKind;
    // The row number walks the template's derived rows: ask only when needed.
    if ((kind == 1 || kind == 6) && rowNumber(cell) < 0)
        return QBrush(QColor(238, 217, 176));
    if (validationFlags(cell.rowIndex, cell.field) != 0)
        return QBrush(QColor(255, 108, 112));
    if (overridden(cell))
        return QBrush(QColor(QStringLiteral("#FFF0A0")));
    return QVariant();
}

QVariant DeviceTableModel::toolTip(const Cell& cell) const
{
    QStringList lines;
    if (cell.desc->format == QLatin1String("hex")) {
        const QString value = textOf(cell.row->value(cell.field));
        const QString hex = value.isEmpty() ? QString() : hexText(value, true);
        if (!hex.isEmpty())
            lines.append(hex);
    }
    static const char* const messages[] = {
        QT_TRANSLATE_NOOP("DeviceTableModel", "Value already used."),
        QT_TRANSLATE_NOOP("DeviceTableModel", "Invalid format."),
        QT_TRANSLATE_NOOP("DeviceTableModel", "Value referenced, but not used"),
        QT_TRANSLATE_NOOP("DeviceTableModel", "Invalid binding"),
    };
    const int flags = validationFlags(cell.rowIndex, cell.field);
    // The bit number is the index of the message, so the order of the list is fixed by the flag
    // values. Flags of 5 (1 + 4) give the first and the third message.
    for (int bit = 0; bit < 4; ++bit) {
        if (flags & (1 << bit))
            lines.append(translated(messages[bit]));
    }
    // The hexadecimal form and validation messages appear together; the two hints below show only
    // when there is neither.
    if (!lines.isEmpty())
        return lines.join(QStringLiteral("\r\n")).trimmed();
    if (overridden(cell))
        return translated(QT_TRANSLATE_NOOP("DeviceTableModel",
                                            "Value has overriden. To reset value, select \"Clear\" in context menu."));
    if (m_description->tableKinds.contains(1) && rowNumber(cell) < 0)
        return translated(
            QT_TRANSLATE_NOOP("DeviceTableModel", "Signal has excluded from configuration becasue its device disabled."));
    return QVariant();
}

QVariant DeviceTableModel::hasBinding(const Cell& cell) const
{
    if (!m_owner || !m_owner->description())
        return false;
    // "device_id" is preferred, and "_conf" is read only in tables without it.
    int column = m_table.columnIndex(QStringLiteral("device_id"));
    if (column < 0)
        column = m_table.columnIndex(QStringLiteral("_conf"));
    if (column < 0)
        return 0;
    // The length serves as the truth value: 0 means that nothing is bound.
    return textOf(cell.row->value(column)).length();
}

QVariant DeviceTableModel::hiddenColumnsKey() const
{
    if (!m_owner || !m_description)
        return QVariant();
    const int ownerKind = m_owner->description() ? m_owner->description()->kind : 0;
    // Node kind 2, name "io" and owner kind 5 give "2_io_5"; tables that agree in these three
    // parts share one key. An owner without a description counts as kind 0.
    return QStringLiteral("%1_%2_%3").arg(m_description->nodeKind).arg(m_description->name).arg(ownerKind);
}

QVariant DeviceTableModel::templateTarget(const Cell& cell) const
{
    // The part after the first '%' names the table kind: "a%b" gives "b", and an id without '%'
    // gives an empty text and so kind 0.
    const QString kindName = m_table.id().section(QLatin1Char('%'), 1, 1);
    int kind = 0;
    if (!kindName.isEmpty()) {
        const QMap<TableKind, QString>& names = kindNames();
        for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
            if (it.value() == kindName) {
                kind = it.key();
                break;
            }
        }
    }
    // Any other kind is treated as 0, so the link below ends in the name of kind 0 or of kind 3.
    if (kind != 0 && kind != 3)
        kind = 0;

    ConfigurationItem* node = m_owner;
    QString param = cell.desc->id;
    const QString conf = textOf(cell.row->value(QStringLiteral("_conf")));
    if (!conf.isEmpty() && m_owner && !m_owner->hasVariableTables()) {
        // The row stands for another node, given by its path, so the target becomes that node as a
        // whole and names no parameter.
        ConfigurationItem* top = m_owner->baseNode();
        node = top ? top->findByPath(conf) : nullptr;
        param.clear();
    }
    QVariantMap target;
    // Also reached when the path in "_conf" leads nowhere; the caller then gets an empty map.
    if (!node)
        return target;
    // Only the device part is put in lower case: protocol "P" and device "Dev1" give "/P/dev1%"
    // followed by the kind's name.
    target.insert(QStringLiteral("node"), QLatin1Char('/') + node->value(QStringLiteral("protocol")).toString()
                                              + QLatin1Char('/')
                                              + node->value(QStringLiteral("device")).toString().toLower()
                                              + QLatin1Char('%') + kindNames().value(kind));
    target.insert(QStringLiteral("object"), textOf(cell.row->value(QStringLiteral("name"))));
    target.insert(QStringLiteral("param"), param);
    return target;
}

QVariant DeviceTableModel::bindingTarget(const Cell& cell) const
{
    QVariantMap target;
    if (m_table.columnIndex(QStringLiteral("device_id")) >= 0) {
        target.insert(QStringLiteral("node"), textOf(cell.row->value(QStringLiteral("device_id"))));
        target.insert(QStringLiteral("object"), textOf(cell.row->value(QStringLiteral("tag_id"))));
    }
    // In a table that has both kinds of columns, these inserts replace the two values set above,
    // so "_conf" wins here.
    if (m_table.columnIndex(QStringLiteral("_conf")) >= 0) {
        target.insert(QStringLiteral("node"), textOf(cell.row->value(QStringLiteral("_conf"))));
        target.insert(QStringLiteral("object"), textOf(cell.row->value(QStringLiteral("name"))));
    }
    return target;
}

QVariant DeviceTableModel::itemTarget(const Cell& cell) const
{
    QVariantMap target;
    target.insert(QStringLiteral("node"), m_table.id());
    target.insert(QStringLiteral("object"), textOf(cell.row->value(QStringLiteral("name"))));
    return target;
}

QVariant DeviceTableModel::infoText(const Cell& cell) const
{
    QString text = cell.desc->description;
    const QString described = cell.desc->options.describe(cell.row->value(cell.field).scalar());
    // The field's description is followed by what its options say about the current value; the
    // line break goes in only when both are there.
    if (!described.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += described;
    }
    return text;
}

// flags and headers

Qt::ItemFlags DeviceTableModel::flags(const QModelIndex& index) const
{
    Cell cell;
    if (!cellAt(index, cell))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags result;
    const bool editable = cell.desc->isEditable(m_templateMode);
    // A check box is switched in place, so it gets the checkable flag instead of the editable one,
    // which would open an editor.
    if (cell.desc->type == checkboxType) {
        if (editable)
            result |= Qt::ItemIsUserCheckable;
    } else if (editable) {
        result |= Qt::ItemIsEditable;
    }
    if (cell.desc->isSelectable())
        result |= Qt::ItemIsSelectable;
    // The condition overrules the field's own editable setting, so this must come after the flags
    // above are set.
    if (!useConditionHolds(cell))
        result &= ~Qt::ItemIsEditable;
    return result | Qt::ItemIsEnabled;
}

QVariant DeviceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers stay empty; the base class would number them.
    if (orientation != Qt::Horizontal || !m_description || section < 0 || section >= columnCount())
        return QVariant();
    const int field = fieldOfColumn(section);
    switch (role) {
    case Qt::DisplayRole:
        return m_description->columnTitle(field);
    case Qt::ToolTipRole: {
        const TreeItemConfigField& desc = m_description->column(field);
        // A field without a description shows its title, which helps where the column is too
        // narrow for it.
        return desc.description.isEmpty() ? desc.title : desc.description;
    }
    default:
        return QVariant();
    }
}
