// CommonTreeModel: adding, loading, pasting, retyping, moving and removing
// nodes with the matching row notices; the base node's document.

#include "config/tree/commontreemodel.h"

#include "config/description/tabledescription.h"
#include "config/document/datatree.h"
#include "config/tree/configurationitem.h"
#include "config/tree/descriptionprovider.h"

#include <QDebug>
#include <QRegExp>

#include <limits>

namespace {

const QString protocolKey = QStringLiteral("protocol");
const QString deviceKey = QStringLiteral("device");
const QString logicNode = QStringLiteral("logicNode");
const QString childrenKey = QStringLiteral("children");

QString textOf(const DataTree& document, const QString& key)
{
    return document.value(key).scalar().toString();
}

int kindOf(const DataTree& document)
{
    // Text that is no number converts to 0, so such a document is treated as kind 0.
    return document.value(QStringLiteral("_config")).scalar().toInt();
}

// The protocol family: the part of a protocol name before the first "-".
QString family(const QString& protocol)
{
    return protocol.section(QLatin1Char('-'), 0, 0);
}

// Walks up from the node, so a node counts as lying within itself. A null node lies within
// nothing.
bool isWithin(const ConfigurationItem* node, const ConfigurationItem* subtree)
{
    for (; node; node = node->parent())
        if (node == subtree)
            return true;
    return false;
}

} // namespace

ConfigurationItem* CommonTreeModel::addNode(const QString& typeName, int nodeKind, ConfigurationItem* parent)
{
    if (!parent)
        parent = m_baseItem;
    ConfigurationItem* node = parent->createChild();
    const int row = parent->childCount();
    // A parent outside this tree has no rows here to announce.
    const bool announce = !m_resetting && parent->model() == this;
    // Qt wants the notice before the tree changes. The row is the current child count, because the
    // insertion with -1 below appends.
    if (announce)
        beginInsertRows(indexOf(parent, 0), row, row);
    // The description is set before the node joins its parent. Without a type name or a provider
    // this step is skipped.
    if (!typeName.isEmpty() && m_descriptionProvider)
        node->setDescription(m_descriptionProvider->describe(nodeKind, typeName));
    parent->insertChild(node, -1, true);
    // An empty document gives the node its script holder when it has a script.
    node->importFromVariant(DataTree());
    if (announce) {
        endInsertRows();
        emit dependentDataChange(parent->ancestorOfKind(ConfigurationItem::ControllerKind, true));
    }
    node->setModified(true);
    return node;
}

// Derives the type name from the document, adds an empty node of that type, fills it, and then
// calls itself for each child in document order. A parent is thus filled before its children,
// which may read its protocol.
ConfigurationItem* CommonTreeModel::loadNode(ConfigurationItem* parent, const DataTree& document)
{
    if (!parent)
        parent = m_baseItem;
    const int kind = kindOf(document);
    QString typeName;
    if (kind == ConfigurationItem::GlobalKind) {
        typeName = QStringLiteral("globalDeclarations");
    } else if (kind == ConfigurationItem::ControllerKind) {
        typeName = textOf(document, QStringLiteral("plc"));
    } else {
        typeName = textOf(document, protocolKey);
        if (typeName.isEmpty())
            typeName = parent->value(protocolKey).toString();
        // A device of "_" marks a template, which has its own type name: protocol "abc" becomes
        // "abc-confTpl". The logic node keeps its plain name.
        if (textOf(document, deviceKey) == QLatin1String("_") && typeName != logicNode)
            typeName += QStringLiteral("-confTpl");
    }
    ConfigurationItem* node = addNode(typeName, kind, parent);
    node->importFromVariant(document);
    const DataTree children = document.value(childrenKey);
    for (int i = 0; i < children.size(); ++i)
        loadNode(node, children.at(i));
    return node;
}

bool CommonTreeModel::pasteNode(ConfigurationItem*& controller, ConfigurationItem* target, const DataTree& document)
{
    if (!target || document.keys().isEmpty())
        return false;
    const int kind = kindOf(document);
    const QString protocol = textOf(document, protocolKey);
    // The document carries the node's parameters; the log gets only what
    // names the node.
    qDebug() << "data pasted: kind" << kind << "id" << textOf(document, QStringLiteral("id"));

    const bool asTemplate = (textOf(document, deviceKey) == QLatin1String("_") && protocol != logicNode)
        || protocol == QLatin1String("logicNode-template");
    // When the target itself cannot take the node, its parent gets one try, so pasting onto a
    // would-be sibling works. The search goes no further up.
    if (!canPaste(target, kind, asTemplate)) {
        target = target->parent();
        if (!target || !canPaste(target, kind, asTemplate))
            return false;
    }
    const int targetKind = target->nodeKind();
    if (targetKind == ConfigurationItem::ProtocolKind || targetKind == ConfigurationItem::InterfaceKind
        || targetKind == ConfigurationItem::DeviceKind) {
        // Below these kinds only the same family fits: "abc-tcp" may go under "abc-rtu", since
        // both reduce to "abc", but not under "xyz-tcp".
        if (family(target->value(protocolKey).toString()) != family(protocol))
            return false;
    }

    QString newId = kind == ConfigurationItem::ProtocolKind ? protocol : textOf(document, QStringLiteral("id"));
    // Matches an id made of non-digits followed by digits to its end: "dev12" splits into "dev"
    // and "12", while "a1b2" does not match. The prefix may be empty.
    QRegExp numbered(QStringLiteral("(\\D*)(\\d+)"), Qt::CaseSensitive, QRegExp::RegExp2);
    if (numbered.exactMatch(newId)) {
        // Kept in a variable because the loop matches again with the same expression and
        // overwrites its captures.
        const QString prefix = numbered.cap(1);
        qlonglong highest = 0;
        // A number too large to count on from is not counted.
        for (const ConfigurationItem* child : target->children()) {
            if (numbered.exactMatch(child->id()) && numbered.cap(1) == prefix) {
                // Digits too long for the type convert to 0. Together with the limit below this
                // keeps highest + 1 from overflowing.
                const qlonglong number = numbered.cap(2).toLongLong();
                if (number <= std::numeric_limits<qlonglong>::max() / 2)
                    highest = qMax(highest, number);
            }
        }
        // The pasted number itself is not considered: "dev5" pasted beside "dev3" and "dev7"
        // becomes "dev8", and with no numbered sibling it becomes "dev1".
        newId = prefix + QString::number(highest + 1);
    } else if (target->childById(newId)) {
        // An id without a trailing number cannot be counted on, so a clash refuses the paste. This
        // happens before loading, so there is nothing to undo.
        return false;
    }

    // The node is loaded under the id in its document and renamed afterwards. The caller's
    // controller pointer is written only from here on, so a refused paste leaves it as it was.
    ConfigurationItem* node = loadNode(target, document);
    controller = node->ancestorOfKind(ConfigurationItem::ControllerKind, false);
    const QModelIndex index = indexOf(node, 0);
    if (index.isValid()) {
        // Going through setData() also marks the node modified, refreshes its tables and sends the
        // id signals.
        setData(index, newId, Qt::EditRole);
    } else {
        // A model without columns has no index to edit through; the node
        // still must not keep a sibling's id.
        node->setValue(0, newId);
        node->refreshTables();
    }
    return true;
}

bool CommonTreeModel::changeNodeType(ConfigurationItem* node, const QString& typeName, int nodeKind,
                                     QString* error)
{
    if (!node || node == m_baseItem)
        return false;
    // The description is looked up before the node is touched, which is what lets a refusal leave
    // it unchanged.
    TableDescription* description =
        m_descriptionProvider ? m_descriptionProvider->describe(nodeKind, typeName) : nullptr;
    if (!description) {
        // A node without description exports nothing: its data would be
        // dropped on the next save.
        const QString text = tr("Unknown node type %1.").arg(typeName);
        qWarning().noquote() << text;
        if (error)
            *error = text;
        return false;
    }
    // The export must come before the new description is set, while the node still has its old
    // layout. The children are taken out, so the import below deals with the node's own data only.
    DataTree document = node->exportToTree(true, true, false);
    document.remove(childrenKey);
    node->setDescription(description);
    // Fields the document does not name start from the new defaults rather
    // than keep what the old layout held at their column.
    for (const TreeItemConfigField& field : description->columns())
        node->setValue(field.id, field.defaultValue);
    // Defaults and table clearing come before the import; in the other order they would wipe out
    // what the document brings back.
    node->clearTables(true);
    node->importFromVariant(document);
    return true;
}

void CommonTreeModel::appendNode(ConfigurationItem* node, ConfigurationItem* parent, bool initialise)
{
    if (!parent)
        parent = m_baseItem;
    // Hanging a node under itself or one of its descendants would close a loop in the tree, and
    // walks up the parents would never end.
    if (!node || isWithin(parent, node))
        return;
    // A node that hangs elsewhere leaves its row there first, so that the
    // views of its old tree (this one or another) are told.
    if (node->parent()) {
        // Passing false keeps the node alive, as it is inserted again below.
        if (CommonTreeModel* old = node->model())
            old->removeNode(node, false);
        else
            node->detach();
    }
    // Counted only after the node has left its old place. If the first of 3 children is appended
    // to the same parent again, the count is now 2 and the node goes to row 2.
    const int row = parent->childCount();
    beginInsertRows(indexOf(parent, 0), row, row);
    parent->insertChild(node, -1, initialise);
    endInsertRows();
}

void CommonTreeModel::removeNode(ConfigurationItem* node, bool deleteIt)
{
    ConfigurationItem* parent = node ? node->parent() : nullptr;
    // Stays -1 for null and for a node without parent, the base node included, so those calls end
    // before any notice.
    const int row = parent ? parent->children().indexOf(node) : -1;
    if (row < 0)
        return;
    beginRemoveRows(indexOf(parent, 0), row, row);
    parent->removeChildren(row, 1, deleteIt);
    endRemoveRows();
    emit dependentDataChange(nullptr);
}

void CommonTreeModel::removeAllChildren(ConfigurationItem* node, bool deleteThem)
{
    // An empty node would otherwise announce rows 0 to -1, which is no valid range.
    if (!node || node->childCount() == 0)
        return;
    beginRemoveRows(indexOf(node, 0), 0, node->childCount() - 1);
    node->removeChildren(0, node->childCount(), deleteThem);
    endRemoveRows();
    emit dependentDataChange(nullptr);
}

void CommonTreeModel::moveNode(ConfigurationItem* node, int offset)
{
    ConfigurationItem* parent = node ? node->parent() : nullptr;
    if (!parent || offset == 0)
        return;
    const int from = parent->children().indexOf(node);
    const int to = from + offset;
    // A move past either end is dropped, not shortened to the nearest possible row.
    if (from < 0 || to < 0 || to >= parent->childCount())
        return;
    const QModelIndex parentIndex = indexOf(parent, 0);
    // Qt names the row before which the node lands, counted before the move. Moving row 1 down by
    // 1 gives to = 2 and destination 3; moving row 2 up by 1 gives destination 1.
    if (!beginMoveRows(parentIndex, from, from, parentIndex, offset > 0 ? to + 1 : to))
        return;
    parent->moveChild(from, to);
    endMoveRows();
}

bool CommonTreeModel::importBase(const DataTree& document)
{
    // While the flag is set, addNode() sends no row notices and scheduleRefresh() starts no timer;
    // the surrounding model reset makes the views read everything anew. The flag drops only after
    // the reset has ended.
    m_resetting = true;
    beginResetModel();
    m_baseItem->importFromVariant(document);
    endResetModel();
    m_resetting = false;
    return true;
}

DataTree CommonTreeModel::exportBase(bool withoutChildren, const QStringList& dropKeys) const
{
    // The keys are removed from the exported document alone; the base node keeps its values.
    DataTree document = m_baseItem->exportToTree(false, withoutChildren, false);
    for (const QString& key : dropKeys)
        document.remove(key);
    return document;
}

void CommonTreeModel::refreshAllTypes()
{
    ConfigurationItem::refreshTypes(m_baseItem->children());
}
