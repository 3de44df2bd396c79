// ConfigurationItem: the table models a node makes from its description.

#include "config/tree/configurationitem.h"

#include "config/description/tabledescription.h"
#include "config/document/datatree.h"
#include "config/model/devicetablemodel.h"
#include "config/model/paramstablemodel.h"
#include "config/table/devicetable.h"
#include "config/table/tablekind.h"
#include "config/tree/commontreemodel.h"

namespace {
// Table kinds of the parameter tables; every other kind holds rows.
constexpr int interfacesTableKind = 11;
constexpr int devicesTableKind = 12;
} // namespace

// The fallback reads the template's own map directly, so the search goes one link deep and does
// not follow a template of the template.
DeviceTableModel* ConfigurationItem::tableModel(int tableKind, bool fromTemplate) const
{
    if (DeviceTableModel* own = m_tableModels.value(tableKind))
        return own;
    if (fromTemplate && m_templateItem)
        return m_templateItem->m_tableModels.value(tableKind);
    return nullptr;
}

// Can run again on a node that already has tables: a model in place is kept, and only its rows are
// imported anew. Creation depends on the description, import on the document, so a described table
// exists even when the document has no data for it.
void ConfigurationItem::makeTables(const DataTree& document)
{
    if (!m_description)
        return;
    const QString titleText = value(QStringLiteral("title")).toString();
    for (int kind = 0; kind <= lastTableKind; ++kind) {
        TableDescription* tableDescription = m_description->tableDescriptions.value(kind);
        if (!m_tableModels.value(kind) && tableDescription) {
            DeviceTableModel* model;
            if (kind == devicesTableKind) {
                // A protocol lists the devices under each of its interfaces.
                model = new ParamsTableModel(this, nodeKind() == ProtocolKind);
            } else if (kind == interfacesTableKind) {
                model = new ParamsTableModel(this, false);
            } else {
                model = new DeviceTableModel(this);
            }
            // Stored before the tree is told about it, so a lookup made from that call already
            // finds the model.
            m_tableModels.insert(kind, model);
            if (kind != devicesTableKind && kind != interfacesTableKind) {
                if (CommonTreeModel* tree = m_baseNode ? m_baseNode->model() : nullptr)
                    tree->tableModelCreated(this, model);
                // This tests the kind of the node's description, not the table kind the loop
                // counts.
                model->setTemplateMode(m_description->kind == 1);
            }
            model->setTableDescription(tableDescription);
            model->table().setIdAndTitle(tableName(kind), titleText);
        }
        // Kinds 11 and 12 are created above but take no rows from the document, since their rows
        // are the child nodes.
        if (kind > lastRowTableKind)
            continue;
        // Kinds sharing a name (1 and 2, 5 and 6) both read the same key.
        const QString key = kindNames().value(kind);
        if (!document.contains(key))
            continue;
        // Null when the node has no table of this kind; the data under the key is then passed
        // over.
        if (DeviceTableModel* model = m_tableModels.value(kind))
            model->importData(document.value(key));
    }
}

// Works out which table rows stand for the given nodes at a child position. The nodes are passed
// in because they need not be in m_children yet. An ungrouped table has one row per child, a
// grouped one a row per grandchild. If the children hold 2, 3 and 1 nodes and one with 4 goes in
// at position 2, the grouped span starts at row 2 + 3 = 5 and counts 4.
QVector<ConfigurationItem::RowSpan> ConfigurationItem::childRowSpans(int position,
                                                                   const QList<ConfigurationItem*>& nodes) const
{
    QVector<RowSpan> spans;
    auto grandchildren = [](const QList<ConfigurationItem*>& list) {
        int count = 0;
        for (const ConfigurationItem* n : list)
            count += n->childCount();
        return count;
    };
    for (int kind : {interfacesTableKind, devicesTableKind}) {
        auto* table = qobject_cast<ParamsTableModel*>(m_tableModels.value(kind));
        if (!table)
            continue;
        if (table->isGrouped())
            spans.append({table, grandchildren(m_children.mid(0, position)), grandchildren(nodes)});
        else
            spans.append({table, position, int(nodes.size())});
    }
    // The parent's grouped table shows this node's children among its rows.
    if (m_parent) {
        for (int kind : {interfacesTableKind, devicesTableKind}) {
            auto* table = qobject_cast<ParamsTableModel*>(m_parent->m_tableModels.value(kind));
            if (!table || !table->isGrouped())
                continue;
            // Rows of earlier siblings come first: if those hold 3 and 2 nodes, position 1 here is
            // row 6. The node must already be in its parent's list for this sum to hold. The cast
            // is needed because the list stores non-const pointers.
            const int before = grandchildren(m_parent->m_children.mid(0, m_parent->m_children.indexOf(
                                                                              const_cast<ConfigurationItem*>(this))));
            spans.append({table, before + position, int(nodes.size())});
        }
    }
    return spans;
}

// Spans are worked out before the children change, because the row sums depend on the old lists.
// Empty spans are skipped: adding a node without children, for instance, adds no row to a grouped
// table.
void ConfigurationItem::beginChildRows(const QVector<RowSpan>& spans, bool inserting)
{
    for (const RowSpan& span : spans)
        if (span.count > 0)
            span.table->beginChildRows(inserting, span.first, span.count);
}

// Takes the same spans as beginChildRows, so exactly the tables that were opened are closed again.
void ConfigurationItem::endChildRows(const QVector<RowSpan>& spans, bool inserting)
{
    for (const RowSpan& span : spans)
        if (span.count > 0)
            span.table->endChildRows(inserting);
}

// Position 0 with no nodes serves only to find the tables concerned. The spans have a count of 0,
// which begin and end would skip, but the reset here ignores the count.
void ConfigurationItem::resetChildRows() const
{
    for (const RowSpan& span : childRowSpans(0, {}))
        span.table->Reset();
}

void ConfigurationItem::refreshTypes(const QList<ConfigurationItem*>& list)
{
    QList<ConfigurationItem*> nodes;
    // The node pointers are gathered before the first refresh, so a refresh must not delete a node
    // still waiting in this list.
    collectDescendants(list, nodes, 0);
    for (ConfigurationItem* node : qAsConst(nodes)) {
        // Copied: a refresh may reach back into the node.
        const QMap<int, DeviceTableModel*> models = node->m_tableModels;
        for (auto it = models.constBegin(); it != models.constEnd(); ++it)
            if (it.key() != interfacesTableKind && it.key() != devicesTableKind)
                it.value()->refreshTypes(DeviceTableRowPtr());
    }
}
