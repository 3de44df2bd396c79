/*
 * Turns a flat list of validation findings into a two-level Qt model with group rows on top and
 * findings below. The owner edits the flat list and then calls setData with RebuildRole; until
 * then views keep seeing the old groups. Each index carries its group in its internal id, and
 * index, parent, rowCount and data all rely on that coding. HighlightRole stores nothing and only
 * emits a signal for the chosen finding.
 */
#include "config/tree/notificationslistmodel.h"

#include <QIcon>

namespace {

const char* levelIcon(int level)
{
    switch (level) {
    case 0: return ":/SCADA/Resources/Information-64.png";
    case 1: return ":/SCADA/Resources/Question-64.png";
    case 2: return ":/SCADA/Resources/Warning-64.png";
    case 3: return ":/SCADA/Resources/Important-64.png";
    default: return nullptr;
    }
}

// Trims twice because cutting a colon can expose a space: "Used in :" becomes "Used in " and then
// "Used in".
QString trimmedKey(QString text)
{
    text = text.trimmed();
    // A message like "Used in %1:" leaves a dangling colon once the
    // placeholder is gone; it must not split otherwise equal findings.
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    while (text.startsWith(QLatin1Char(':')))
        text.remove(0, 1);
    return text.trimmed();
}

} // namespace

NotificationsListModel::NotificationsListModel(QObject* parent) : QAbstractItemModel(parent) {}

// Only literal placeholders are removed. A message whose arguments were already filled in keeps
// them, so two findings without node that differ in an argument land in separate groups.
QString NotificationsListModel::groupKey(const Notification& n)
{
    if (!n.node().isEmpty())
        return n.node();
    QString text = n.text();
    text.remove(QStringLiteral("%1")).remove(QStringLiteral("%2")).remove(QStringLiteral("%3"));
    return trimmedKey(text);
}

// Every part present ends with a line break and the final trim removes the last one: node "a/b"
// with text "Bad" gives two lines, and empty parts leave no blank line.
QString NotificationsListModel::displayText(const Notification& n)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if (!n.node().isEmpty())
        text += n.node() + crlf;
    if (!n.subobject().isEmpty())
        text += n.subobject() + crlf;
    if (!n.text().isEmpty())
        text += n.text() + crlf;
    return text.trimmed();
}

void NotificationsListModel::clear()
{
    beginResetModel();
    m_notifications.clear();
    m_groups.clear();
    endResetModel();
}

// Regroups from scratch inside a model reset, so indexes that views held before are no longer
// valid. The error flag is recomputed here too.
void NotificationsListModel::rebuild()
{
    m_hasErrors = false;
    beginResetModel();
    m_groups.clear();
    for (const Notification& n : qAsConst(m_notifications)) {
        if (n.level() > 2)
            m_hasErrors = true;
        const QString key = groupKey(n);
        int g = 0;
        // The linear search keeps groups in the order their first finding appeared. The level is
        // part of the match, so a node with a warning and an error gets two group rows.
        for (; g < m_groups.size(); ++g)
            if (m_groups[g].level == n.level() && m_groups[g].text == key)
                break;
        // Reaching the end means no group matched; after the append, g is the row of the new
        // group.
        if (g == m_groups.size()) {
            Group group;
            group.text = key;
            group.level = n.level();
            m_groups.append(group);
        }
        // The display text goes into a copy. Changing the source list instead would put the node
        // in front of the text again at every rebuild.
        Notification c = n;
        c.setText(displayText(n));
        m_groups[g].items.append(c);
    }
    endResetModel();
}

// An item of group 0 has id 1 and gives 0; a group has id 0 and gives -1. An invalid index gives
// -1 as well, so callers test validity first.
int NotificationsListModel::groupOf(const QModelIndex& index)
{
    return index.isValid() ? int(index.internalId()) - 1 : -1;
}

int NotificationsListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_groups.size();
    if (parent.column() != 0 || groupOf(parent) >= 0)
        return 0;
    // value() yields an empty group for a row out of range, so the count is then 0 rather than a
    // failed access.
    return m_groups.value(parent.row()).items.size();
}

int NotificationsListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QModelIndex NotificationsListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid()) {
        if (row >= m_groups.size())
            return QModelIndex();
        return createIndex(row, column, quintptr(0));
    }
    if (parent.column() != 0 || groupOf(parent) >= 0 || parent.row() >= m_groups.size())
        return QModelIndex();
    if (row >= m_groups.at(parent.row()).items.size())
        return QModelIndex();
    // The added one keeps items of group 0 apart from the group rows, whose id is 0.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex NotificationsListModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    const int g = groupOf(index);
    if (g < 0)
        return QModelIndex();
    // Must use the same column and id that index() gives a group row, or the two indexes would not
    // compare equal.
    return createIndex(g, 0, quintptr(0));
}

QVariant NotificationsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int g = groupOf(index);
    if (g >= 0) {
        if (role == Qt::DisplayRole && g < m_groups.size())
            return m_groups.at(g).items.value(index.row()).text();
        return QVariant();
    }
    if (index.row() >= m_groups.size())
        return QVariant();
    const Group& group = m_groups[index.row()];
    if (role == Qt::DisplayRole)
        return group.text;
    if (role == Qt::DecorationRole) {
        // A level outside 0 to 3 has no icon, and the request falls through to an empty value.
        if (const char* icon = levelIcon(group.level))
            return QIcon(QString::fromLatin1(icon));
    }
    return QVariant();
}

Qt::ItemFlags NotificationsListModel::flags(const QModelIndex& index) const
{
    // The root answers no flags, as Qt's model contract asks (views read
    // the root's flags as its drop permissions).
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool NotificationsListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Index and value are ignored for this role, so an invalid index will do.
    if (role == RebuildRole) {
        rebuild();
        return true;
    }
    if (role == HighlightRole) {
        // A group row has no valid parent and is refused here; only findings can be highlighted.
        const QModelIndex parentIndex = index.parent();
        if (!parentIndex.isValid() || parentIndex.row() >= m_groups.size())
            return false;
        const Group& group = m_groups[parentIndex.row()];
        if (index.row() < 0 || index.row() >= group.items.size())
            return false;
        const Notification& item = group.items[index.row()];
        emit highlight(item.text(), item.subobject(), item.param());
        return true;
    }
    return QAbstractItemModel::setData(index, value, role);
}
