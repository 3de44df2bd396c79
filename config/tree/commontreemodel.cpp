/*
 * Presents a tree of ConfigurationItem nodes to Qt views and reports edits to the rest of the
 * program. An index carries its node as internal pointer, and the invalid index stands for the
 * base node, which has no row of its own; nodeOf() and indexOf() translate between the two. Edits
 * enter through setData() and removeRows(), which change the node first and then emit the model's
 * signals. The resetting flag holds back deferred refreshes and change notices while the tree is
 * rebuilt or destroyed.
 */
#include "config/tree/commontreemodel.h"

#include "config/description/tabledescription.h"
#include "config/tree/configurationitem.h"
#include "config/tree/descriptionprovider.h"
#include "config/tree/uniquenumberregistry.h"

#include "config/params/fieldmetatypes.h"
#include "config/table/tablekind.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QTimerEvent>

namespace {

// A kind without an entry, such as 7, gives null, and data() then answers the decoration role with
// an empty value.
const char* kindIcon(int kind)
{
    switch (kind) {
    case 1: return ":/SCADA/Resources/device-icon.png";
    case 2: return ":/SCADA/Resources/protocol-icon.png";
    case 3: return ":/SCADA/Resources/interface-icon.png";
    case 4: return ":/SCADA/Resources/relay-icon.png";
    case 5: return ":/SCADA/Resources/softPLC.png";
    case 6: return ":/SCADA/Resources/DidAvivov.png";
    case 8: return ":/SCADA/Resources/global.png";
    case 9: return ":/SCADA/Resources/protocol-icon.png";
    default: return nullptr;
    }
}

} // namespace

CommonTreeModel::CommonTreeModel(ScriptEnvironment* environment, QObject* parent)
    : QAbstractItemModel(parent), m_environment(environment), m_baseItem(new ConfigurationItem())
{
    // Signal spies and queued connections carry nodes by this name.
    qRegisterMetaType<ConfigurationItem*>("ConfigurationItem*");
    m_baseItem->setModel(this);
}

CommonTreeModel::~CommonTreeModel()
{
    // Nodes reach the model while they are destroyed; no refresh may start.
    m_resetting = true;
    if (m_refreshTimer != -1)
        killTimer(m_refreshTimer);
    // The nodes go before the registry, so registry() still returns a live object while their
    // destructors run.
    delete m_baseItem;
    m_baseItem = nullptr;
    delete m_registry;
}

void CommonTreeModel::setColumnHeaders(const QStringList& headers)
{
    beginResetModel();
    m_headers = headers;
    endResetModel();
}

void CommonTreeModel::setRegistry(UniqueNumberRegistry* registry)
{
    // Setting the current registry again must do nothing: the delete below would otherwise leave
    // the model holding a destroyed object.
    if (registry == m_registry)
        return;
    delete m_registry;
    m_registry = registry;
}

void CommonTreeModel::setDescriptionProvider(DescriptionProvider* provider)
{
    // The provider is only borrowed; neither this method nor the destructor deletes it. Passing
    // null leaves the base node with the description it had.
    m_descriptionProvider = provider;
    // The base node keeps its kind; a base node without description asks
    // for kind 0.
    if (provider)
        m_baseItem->setDescription(provider->describe(m_baseItem->nodeKind(), QString()));
}

QObject* CommonTreeModel::makeNamedObject(const QString& name, ConfigurationItem* node) const
{
    // An unknown name yields a default-constructed, empty factory. Calling that would throw, hence
    // the test before the call.
    const Factory factory = m_factories.value(name);
    return factory.empty() ? nullptr : factory(node);
}

void CommonTreeModel::scheduleRefresh()
{
    // Requests made while a timer is pending merge into it, so a burst of node changes costs one
    // dataChanged.
    if (m_refreshTimer != -1 || m_resetting)
        return;
    m_refreshTimer = startTimer(1, Qt::CoarseTimer);
}

void CommonTreeModel::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_refreshTimer) {
        QAbstractItemModel::timerEvent(event);
        return;
    }
    // Qt timers repeat until killed. The id is cleared before the signal goes out, so that a slot
    // reacting to it can schedule the next refresh.
    killTimer(m_refreshTimer);
    m_refreshTimer = -1;
    const int rows = rowCount();
    const int columns = columnCount();
    // The announced range covers the top-level rows across all columns; with no rows or no columns
    // there would be no valid corner to name.
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}

ConfigurationItem* CommonTreeModel::nodeOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_baseItem;
    return static_cast<ConfigurationItem*>(index.internalPointer());
}

QModelIndex CommonTreeModel::indexOf(ConfigurationItem* node, int column) const
{
    // The base node and a node without parent map to the invalid index. For others the parent
    // chain is rebuilt at column 0, the only column with children: row 2 under top-level row 0
    // becomes index(2, column, index(0, 0)).
    if (!node || node == m_baseItem || !node->parent())
        return QModelIndex();
    return index(node->row(), column, indexOf(node->parent(), 0));
}

void CommonTreeModel::tableModelCreated(ConfigurationItem*, DeviceTableModel*) {}

void CommonTreeModel::nodeScriptChanged(const QString&) {}

bool CommonTreeModel::canPaste(ConfigurationItem*, int, bool)
{
    return false;
}

void CommonTreeModel::dependentDataChanged(ConfigurationItem* item)
{
    // Narrows the item to its controller, counting the item itself. With no item, or none of that
    // kind above it, the types of every top-level node are marked stale instead, and the signal
    // below carries null.
    if (item) {
        item->setModified(true);
        item = item->ancestorOfKind(ConfigurationItem::ControllerKind, true);
    }
    if (item) {
        item->setTypesRefreshed(false);
    } else {
        for (ConfigurationItem* top : m_baseItem->children())
            top->setTypesRefreshed(false);
    }
    if (!m_resetting)
        emit dependentDataChange(item);
}

QModelIndex CommonTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    if (column < 0 || column >= columnCount())
        return QModelIndex();
    ConfigurationItem* child = nodeOf(parent)->child(row);
    if (!child)
        return QModelIndex();
    return createIndex(row, column, child);
}

QModelIndex CommonTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    // A top-level node's parent is the base node, which views know only as the invalid index.
    // Other parents are given at column 0, matching what index() accepts.
    ConfigurationItem* parentNode = nodeOf(index)->parent();
    if (!parentNode || parentNode == m_baseItem)
        return QModelIndex();
    return createIndex(parentNode->row(), 0, parentNode);
}

int CommonTreeModel::rowCount(const QModelIndex& parent) const
{
    // Children hang under column 0 only, where index() finds them.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return nodeOf(parent)->childCount();
}

int CommonTreeModel::columnCount(const QModelIndex&) const
{
    return m_headers.size();
}

QVariant CommonTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
        return QVariant();
    if (section < m_headers.size())
        return m_headers[section];
    // Sections beyond the headers that were set take their title from the base node's description,
    // if it has one.
    const TableDescription* d = m_baseItem->description();
    return d ? QVariant(d->column(section).title) : QVariant();
}

bool CommonTreeModel::setHeaderData(int, Qt::Orientation, const QVariant&, int)
{
    return false;
}

Qt::ItemFlags CommonTreeModel::flags(const QModelIndex& index) const
{
    // The root answers no flags, as Qt's model contract asks.
    if (!index.isValid())
        return Qt::NoItemFlags;
    const ConfigurationItem* node = nodeOf(index);
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (node->isEditable(index.column()))
        f |= Qt::ItemIsEditable;
    if (index.column() == 0 && node->description() && node->description()->checkable)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant CommonTreeModel::data(const QModelIndex& index, int role) const
{
    // These two roles come before the validity check on purpose: an invalid index still answers
    // them, NodeRole then giving the base node.
    if (role == BaseNodeRole)
        return QVariant::fromValue(m_baseItem);
    if (role == NodeRole)
        return QVariant::fromValue(nodeOf(index));
    if (!index.isValid())
        return QVariant();
    const ConfigurationItem* node = nodeOf(index);
    const TableDescription* description = node->description();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A fixed title replaces the stored values of the first two columns: column 0 shows the
        // template and column 1 stays empty. Later columns go on to the node's value.
        if (description && description->fixedTitle && column <= 1)
            return column == 0 ? QVariant(description->titleTemplate) : QVariant();
        if (role == Qt::EditRole && !node->isEditable(column))
            return QVariant();
        return node->value(column);
    case Qt::DecorationRole:
        if (column == 0) {
            if (const char* icon = kindIcon(node->nodeKind()))
                return QIcon(QString::fromLatin1(icon));
        }
        return QVariant();
    case Qt::ToolTipRole:
        // An error hides the hint about unsaved changes, so a node with both shows only the error.
        if (!node->errorText().isEmpty())
            return node->errorText();
        if (node->isModified())
            return tr("Item is modified and need save.");
        return QVariant();
    case Qt::FontRole: {
        QFont font;
        font.setBold(node->isModified());
        return font;
    }
    case Qt::BackgroundRole:
        if (!node->errors().isEmpty())
            return QBrush(QColor(255, 108, 112));
        return QVariant();
    case Qt::ForegroundRole:
        if (node->isEnabled(false))
            return QVariant();
        return QBrush(Qt::gray);
    case Qt::CheckStateRole:
        // The box shows the node's own flag, while the gray text above asks isEnabled(); the two
        // are separate questions.
        if (column == 0 && description && description->checkable)
            return node->ownEnabled() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case FieldDescriptionRole:
    case CellOptionsRole: {
        // Field and options come from the base node's description for every row, not from the
        // description of the row's own node.
        const TableDescription* base = m_baseItem->description();
        if (!base)
            return QVariant();
        const TreeItemConfigField& field = base->column(column);
        if (role == FieldDescriptionRole)
            return QVariant::fromValue(field);
        return QVariant::fromValue(field.options);
    }
    default:
        return QVariant();
    }
}

bool CommonTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    ConfigurationItem* node = nodeOf(index);
    // The base node is no row: nothing to edit there.
    if (!index.isValid() || !node)
        return false;
    const int column = index.column();
    if (role == Qt::CheckStateRole) {
        if (column != 0)
            return true;
        // Only Qt::Checked enables the node; a partially checked value disables it. The whole row
        // is announced because the foreground colour depends on the state in each column.
        node->setEnabled(value.toInt() == Qt::Checked);
        emit dataChanged(index, index.siblingAtColumn(columnCount() - 1));
        emit dependentDataChange(node);
        return true;
    }
    // The old id and path are taken before setValue() overwrites them, since the two id signals
    // below must carry both the old and the new text.
    const QString oldId = node->value(column).toString();
    const QString oldPath = node->idPath(0);
    // A refused value ends here, so the node is not marked modified and no signal is sent.
    if (!node->setValue(column, value))
        return false;
    node->setModified(true);
    // Column 0 holds the id. The tables are refreshed before any signal, so that listeners meet
    // them already updated.
    if (column == 0)
        node->refreshTables();
    emit dataChanged(index, index);
    emit dependentDataChange(node);
    if (column == 0) {
        emit idChanged(m_modelType, oldId, value.toString());
        emit idPathChanged(m_modelType, oldPath, node->idPath(0));
    }
    return true;
}

bool CommonTreeModel::removeRows(int row, int count, const QModelIndex& parent)
{
    ConfigurationItem* parentNode = nodeOf(parent);
    // The whole range must exist: with 3 children, row 2 and count 2 reach 4 and are refused
    // before any notice is given.
    if (row < 0 || count < 1 || row + count > parentNode->childCount())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    // The removal has to sit between the begin and end notices, which let Qt adjust persistent
    // indexes. The last argument has the children deleted, not just detached.
    const bool removed = parentNode->removeChildren(row, count, true);
    endRemoveRows();
    emit dependentDataChange(parentNode->ancestorOfKind(ConfigurationItem::ControllerKind, true));
    return removed;
}

QStringList CommonTreeModel::tableReferences(ConfigurationItem* under, bool withKind) const
{
    if (!under)
        under = m_baseItem;
    QList<ConfigurationItem*> groups[2];
    // Devices are gathered first and variable devices second, so the result follows that grouping
    // rather than the order of the tree.
    ConfigurationItem::collectDescendants(under->children(), groups[0], ConfigurationItem::DeviceKind);
    ConfigurationItem::collectDescendants(under->children(), groups[1], ConfigurationItem::VariableDeviceKind);
    QStringList references;
    for (int g = 0; g < 2; ++g) {
        for (ConfigurationItem* node : qAsConst(groups[g])) {
            QList<ConfigurationItem*> members{node};
            // For a device its direct children are examined too; a variable device stands alone.
            if (g == 0)
                members += node->children();
            for (ConfigurationItem* m : qAsConst(members)) {
                const bool master = m->table(0, false);
                const bool soft = m->table(3, false);
                const QString path = m->idPath(0);
                // Without kinds a node is listed once, even when it has both tables. With kinds
                // the same node gives two entries, its path followed by "%" and each kind's name.
                if (!withKind) {
                    if (master || soft)
                        references << path;
                    continue;
                }
                if (master)
                    references << path + QLatin1Char('%') + kindNames().value(0);
                if (soft)
                    references << path + QLatin1Char('%') + kindNames().value(3);
            }
        }
    }
    return references;
}
