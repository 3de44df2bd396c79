/*
 * Presents the value tree to item views and moves leaf values between it, a machine and a
 * debugger's replies. Model indexes carry raw node pointers, with the hidden m_top standing for
 * the invalid index. setRoot shapes the tree, bindToMachine then lends its leaves to the machine,
 * and the update and collect methods copy values in and out. Painting and editing merely try the
 * run lock, while setRoot, binding, updating and collecting wait for it.
 */
#include "script/vm/debugger/runtimenodemodel.h"

#include "core/values/scriptvariant.h"
#include "script/vm/debugger/runtimenode.h"
#include "script/vm/scriptmachine.h"

RuntimeNodeModel::RuntimeNodeModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_headers{tr("Id"), tr("Type"), tr("Value")}
    , m_top(std::make_unique<RuntimeNode>())
{
}

RuntimeNodeModel::~RuntimeNodeModel() = default;

std::unique_lock<std::recursive_mutex> RuntimeNodeModel::waitForRun() const
{
    // With no lock set, the returned guard owns nothing and the caller goes on at once.
    return m_runLock ? std::unique_lock<std::recursive_mutex>(*m_runLock) : std::unique_lock<std::recursive_mutex>();
}

RuntimeNode *RuntimeNodeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<RuntimeNode *>(index.internalPointer()) : m_top.get();
}

QModelIndex RuntimeNodeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    const RuntimeNode *node = nodeOf(parent);
    if (row < 0 || row >= node->children.size() || column < 0 || column >= 3)
        return QModelIndex();
    // The index holds the node's address, so it is usable only until that node is deleted.
    return createIndex(row, column, node->children.at(row));
}

QModelIndex RuntimeNodeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    RuntimeNode *up = nodeOf(index)->parent;
    // Top-level nodes do have a parent, but it is m_top, which views know as the invalid index.
    if (!up || up == m_top.get())
        return QModelIndex();
    // The row is the position among the siblings, not the array index: with a low bound of 1, the
    // element [2] sits at row 1.
    return createIndex(up->row(), 0, up);
}

int RuntimeNodeModel::rowCount(const QModelIndex &parent) const
{
    // Children hang off column 0 only, as index() gives them.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return nodeOf(parent)->children.size();
}

int RuntimeNodeModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant RuntimeNodeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    RuntimeNode *node = nodeOf(index);
    if (role == FullNameRole)
        return node->fullName();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (index.column()) {
    case 0: return node->id;
    case 1: return node->typeName;
    case 2: {
        if (!node->scalar)
            return QString();
        // Painting must never wait for a run, nor read a value the run is
        // writing: while one holds the lock the last text shown stands.
        std::unique_lock<std::recursive_mutex> free;
        if (m_runLock) {
            free = std::unique_lock<std::recursive_mutex>(*m_runLock, std::try_to_lock);
            if (!free.owns_lock())
                return node->shownValue;
        }
        // Stored while the guard is held, so that a paint during a later run has a text to show.
        node->shownValue = QString::fromStdString(node->value.toText(false));
        return node->shownValue;
    }
    default: return QVariant();
    }
}

bool RuntimeNodeModel::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!index.isValid() || index.column() != 2)
        return true;
    RuntimeNode *node = nodeOf(index);
    {
        std::unique_lock<std::recursive_mutex> free;
        if (m_runLock) {
            // An edit is refused rather than delayed, so the GUI thread does not stall until a run
            // ends.
            free = std::unique_lock<std::recursive_mutex>(*m_runLock, std::try_to_lock);
            if (!free.owns_lock())
                return false;
        }
        node->value.setValue(value.toString().toStdString(), SVT_KEEP);
    }
    // Sent after the guard's block, so listeners that read the model back do not work inside this
    // lock.
    emit dataChanged(index, index);
    return true;
}

QVariant RuntimeNodeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

Qt::ItemFlags RuntimeNodeModel::flags(const QModelIndex &index) const
{
    // The invisible top has no flags: item views and the model tester
    // expect none (or drop) there.
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 2 && nodeOf(index)->scalar)
        f |= Qt::ItemIsEditable;
    return f;
}

void RuntimeNodeModel::setRoot(const RuntimeNode &node)
{
    // equals looks at the shape alone, which a run leaves as it is, so the lock is not needed yet.
    if (m_top->equals(node))
        return;
    const auto running = waitForRun();
    beginResetModel();
    // This deletes the old nodes and with them the leaves a machine was bound to, so bindToMachine
    // has to follow before that machine runs again. The reset around it makes views drop their
    // indexes, which point at those nodes.
    m_top->copyFrom(node);
    endResetModel();
}

void RuntimeNodeModel::refreshAll()
{
    const int rows = rowCount();
    // An empty tree has no first and last index to report.
    if (rows == 0)
        return;
    emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1), {});
}

void RuntimeNodeModel::refillLeaves(RuntimeNode &node)
{
    // Emptied and refilled in place, because bindToMachine hands out the address of this very
    // vector.
    node.boundValues.clear();
    node.collectLeaves(node.boundValues);
}

void RuntimeNodeModel::bindToMachine(ScriptMachine &machine)
{
    const auto running = waitForRun();
    for (RuntimeNode *node : m_top->children) {
        refillLeaves(*node);
        machine.bindVariable(node->id.toStdString(), &node->boundValues, 0, -1, true);
    }
}

void RuntimeNodeModel::updateFromStruct(const ScriptVariant &map)
{
    {
        const auto running = waitForRun();
        for (RuntimeNode *node : m_top->children) {
            refillLeaves(*node);
            const ScriptVariant &values = map.findMember(node->id.toStdString());
            // Leaves beyond the end of the array become empty values: three leaves against two
            // elements take elements 0 and 1 and clear the third.
            for (std::size_t k = 0; k < node->boundValues.size(); ++k)
                *node->boundValues[k] =
                    k < values.arraySize() ? RuntimeNode::detachedCopy(values.element(k)) : ScriptVariant();
        }
    }
    refreshAll();
}

void RuntimeNodeModel::updateFromArray(const ScriptVariant &array)
{
    {
        const auto running = waitForRun();
        // p runs on across the variables, since the array is one flat list: variables with 2 and 3
        // leaves take elements 0 to 1 and 2 to 4.
        std::size_t p = 0;
        for (RuntimeNode *node : m_top->children) {
            refillLeaves(*node);
            for (ScriptVariant *leaf : node->boundValues)
                *leaf = p < array.arraySize() ? RuntimeNode::detachedCopy(array.element(p++)) : ScriptVariant();
        }
    }
    refreshAll();
}

void RuntimeNodeModel::collectStruct(ScriptVariant &map)
{
    const auto running = waitForRun();
    for (RuntimeNode *node : m_top->children) {
        refillLeaves(*node);
        ScriptVariant &values = map.member(node->id.toStdString());
        // Sized first because the loop assigns by position; a variable without leaves is packed as
        // an empty array.
        values.resizeArray(node->boundValues.size());
        for (std::size_t k = 0; k < node->boundValues.size(); ++k)
            values.element(k) = RuntimeNode::detachedCopy(*node->boundValues[k]);
    }
}
