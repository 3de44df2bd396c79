/*
 * Shows configuration nodes as table rows, reading the tree afresh on each call. Reads and edits
 * turn the row into a node through rowNode and the column into a parameter position through
 * parameterPosition, then work on that node's own ParamsModel or enabled flag. Edits therefore do
 * not pass through the base class's applyEdit. The number of parameter columns and their headings
 * come from the first row's node alone. Changes to the rows must be wrapped in beginChildRows and
 * endChildRows, which reset the model if that number changes.
 */
#include "config/model/paramstablemodel.h"

#include "config/description/treeitemconfigfield.h"
#include "config/model/devicetablerole.h"
#include "config/params/fieldmetatypes.h"
#include "config/params/paramentry.h"
#include "config/params/paramsmodel.h"
#include "config/tree/configurationitem.h"

#include <QBrush>

namespace {

// The parameter model of a row node; null for no node or none.
const ParamsModel* paramsOf(const ConfigurationItem* node)
{
    return node ? node->paramsModel() : nullptr;
}

} // namespace

// Grouped, the columns are use 0, interface 1, name 2 and parameters from 3; ungrouped, name is 1
// and parameters start at 2. An interface column of -1 matches no cell, so later comparisons need
// no test for grouping. The headers appended below must keep this order, since their count is
// where the parameter columns begin.
ParamsTableModel::ParamsTableModel(ConfigurationItem* node, bool grouped, QObject* parent)
    : DeviceTableModel(node, parent)
    , m_grouped(grouped)
    , m_interfaceColumn(grouped ? 1 : -1)
    , m_nameColumn(grouped ? 2 : 1)
{
    m_headers << tr("Use.");
    if (grouped)
        m_headers << tr("Interface");
    m_headers << tr("name");
    setValidateEnabled(false);
}

QList<ConfigurationItem*> ParamsTableModel::rowNodes() const
{
    const ConfigurationItem* node = ownerItem();
    if (!node)
        return {};
    if (!m_grouped)
        return node->children();
    QList<ConfigurationItem*> nodes;
    // This order, child by child, must stay the one rowNode counts in.
    for (const ConfigurationItem* child : node->children())
        nodes += child->children();
    return nodes;
}

ConfigurationItem* ParamsTableModel::rowNode(int row) const
{
    const ConfigurationItem* node = ownerItem();
    if (!node || row < 0)
        return nullptr;
    if (!m_grouped)
        return node->child(row);
    // Walks the groups, taking off each one's size. With groups of 2 and 3 nodes, row 3 skips the
    // first group and becomes child 1 of the second; a row past the last group falls through to
    // null.
    for (const ConfigurationItem* child : node->children()) {
        if (row < child->childCount())
            return child->child(row);
        row -= child->childCount();
    }
    return nullptr;
}

int ParamsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rowNodes().size();
}

int ParamsTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // With no rows there is no node to ask, and only the fixed columns remain.
    const ParamsModel* params = paramsOf(rowNode(0));
    return fixedColumns() + (params ? params->importantCount() : 0);
}

int ParamsTableModel::parameterPosition(int column) const
{
    return column >= fixedColumns() ? column - fixedColumns() : -1;
}

// Both callers first rule out fixed columns, for which the position handed on would be -1.
bool ParamsTableModel::parameterEnabled(const ConfigurationItem* node, int column) const
{
    const ParamsModel* params = paramsOf(node);
    return params && params->isImportantEnabled(parameterPosition(column));
}

QVariant ParamsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
        return QVariant();
    if (section < fixedColumns())
        return m_headers.at(section);
    const ParamsModel* params = paramsOf(rowNode(0));
    const TreeItemConfigField* field = params ? params->importantField(parameterPosition(section)) : nullptr;
    return field ? QVariant(field->title) : QVariant();
}

QVariant ParamsTableModel::data(const QModelIndex& index, int role) const
{
    // Answered ahead of the index check, because these roles concern the whole table and may be
    // asked with an invalid index.
    switch (role) {
    case DeviceTableRole::canInsert:
        return false;
    case DeviceTableRole::canUndo:
        return canUndo();
    case DeviceTableRole::canRedo:
        return canRedo();
    default:
        break;
    }
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const ConfigurationItem* node = rowNode(index.row());
    if (!node)
        return QVariant();
    const int column = index.column();
    const int position = parameterPosition(column);
    const ParamsModel* params = paramsOf(node);
    // A non-null field implies non-null params, which is why the cases below test the field alone
    // before using both.
    const TreeItemConfigField* field = params && position >= 0 ? params->importantField(position) : nullptr;

    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case DeviceTableRole::copyText:
        if (column == m_useColumn)
            return QString();
        if (column == m_interfaceColumn)
            return node->parent() ? node->parent()->title() : QString();
        if (column == m_nameColumn)
            return node->title();
        if (!field)
            return QVariant();
        // Copying takes the stored value, while display and edit get the title the field's options
        // give it.
        if (role == DeviceTableRole::copyText)
            return params->importantValue(position);
        return field->options.titleForValue(params->importantValue(position));
    case DeviceTableRole::fieldDescription:
        return field ? QVariant::fromValue(*field) : QVariant();
    case DeviceTableRole::cellOptions:
        return field ? QVariant::fromValue(params->selectOptions(field)) : QVariant();
    case Qt::ForegroundRole:
        // The same cells that flags leaves without the editable flag are greyed here; change the
        // two together.
        if (column == m_interfaceColumn || column == m_nameColumn
            || (position >= 0 && !parameterEnabled(node, column)))
            return QBrush(Qt::darkGray);
        return QVariant();
    case Qt::CheckStateRole:
        if (column == m_useColumn)
            return node->ownEnabled() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

bool ParamsTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole && role != Qt::CheckStateRole && role != DeviceTableRole::copyText
        && role != DeviceTableRole::clearCell)
        return false;
    if (!index.isValid() || index.model() != this)
        return false;
    ConfigurationItem* node = rowNode(index.row());
    if (!node)
        return false;
    const int column = index.column();
    const int position = parameterPosition(column);
    if (position >= 0) {
        ParamsModel* params = node->paramsModel();
        const TreeItemConfigField* field = params ? params->importantField(position) : nullptr;
        if (!field)
            return false;
        // Clearing stores the default itself, unlike applyEdit, which leaves an empty value in
        // cells of non-primary fields.
        QVariant newValue = role == DeviceTableRole::clearCell ? field->defaultValue : value;
        field->options.clampIndex(newValue);
        // The child's own parameter model hears of the change, so that its
        // node is marked modified and its tables follow its parameters.
        params->setValue(field->id, newValue);
    } else if (column == m_useColumn) {
        // Only Qt::Checked (2) enables the node; a partial check (1) disables it.
        node->setEnabled(value.toInt() == Qt::Checked);
    } else {
        return false;
    }
    emit dependentDataChanged(ownerItem());
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags ParamsTableModel::flags(const QModelIndex& index) const
{
    // The root carries no flags, as Qt's item views expect of a table.
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int column = index.column();
    if (column == m_interfaceColumn || column == m_nameColumn)
        return result;
    // A disabled parameter can still be selected, but not edited.
    if (parameterPosition(column) >= 0 && !parameterEnabled(rowNode(index.row()), column))
        return result;
    result |= Qt::ItemIsEditable;
    if (column == m_useColumn)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

void ParamsTableModel::beginChildRows(bool inserting, int first, int count)
{
    // Must be read before the children change, since columnCount looks at the live first row. Qt
    // takes the last row inclusively: first 2 and count 3 announce rows 2 to 4.
    m_columnsBefore = columnCount();
    if (inserting)
        beginInsertRows(QModelIndex(), first, first + count - 1);
    else
        beginRemoveRows(QModelIndex(), first, first + count - 1);
}

void ParamsTableModel::endChildRows(bool inserting)
{
    if (inserting)
        endInsertRows();
    else
        endRemoveRows();
    // The parameter columns are those of the first row's node: a new first
    // row may bring others.
    if (columnCount() != m_columnsBefore)
        Reset();
}
