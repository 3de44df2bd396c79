#pragma once

#include "config/description/tabledescription.h"
#include "config/model/devicetablemodel.h"
#include "config/tests/datatreetestdump.h"
#include "config/tests/scriptholder_fakes.h"
#include "config/tests/treetestsupport.h"
#include "config/tree/commontreemodel.h"
#include "config/tree/configurationitem.h"
#include "config/tests/yamltext.h"

#include <QPair>

#include <list>

// A configuration tree in a model that records its hooks, with node and
// table descriptions made to measure.
namespace nodetest {

using treetest::field;

class RecordingTreeModel : public CommonTreeModel
{
public:
    explicit RecordingTreeModel(ScriptEnvironment* environment) : CommonTreeModel(environment) {}

    QList<QPair<ConfigurationItem*, DeviceTableModel*>> tablesCreated;
    QStringList scriptNodes;

    void tableModelCreated(ConfigurationItem* node, DeviceTableModel* model) override
    {
        tablesCreated.append(qMakePair(node, model));
    }
    void nodeScriptChanged(const QString& nodeId) override { scriptNodes.append(nodeId); }
};

struct TreeFixture
{
    scripttest::FakeEnvironment environment;
    RecordingTreeModel model{&environment};
    treetest::Descriptions nodes;
    std::list<TableDescription> tableDescriptions;

    ConfigurationItem* base() { return model.baseItem(); }

    // A table description keyed as the description reader keys tables: by
    // the table's id and the first column.
    TableDescription& table(const QStringList& columns)
    {
        tableDescriptions.emplace_back();
        TableDescription& d = tableDescriptions.back();
        for (const QString& c : columns)
            d.appendColumn(field(c));
        d.setKeyColumns({QStringLiteral("#ID"), columns.first()});
        return d;
    }

    // Gives node kind `kind` a table of `tableKind` with the columns.
    TableDescription& addTable(int kind, int tableKind, const QStringList& columns = {"name", "addr"})
    {
        TableDescription& d = table(columns);
        nodes.of(kind).tableDescriptions.insert(tableKind, &d);
        nodes.of(kind).tableKinds.insert(tableKind);
        return d;
    }

    // A node created, described and inserted as the tree model does it.
    ConfigurationItem* insert(ConfigurationItem* parent, int kind, bool initialise = true)
    {
        ConfigurationItem* n = parent->createChild();
        n->setDescription(&nodes.of(kind));
        parent->insertChild(n, -1, initialise);
        return n;
    }

    // Inserted and initialised, then given the id.
    ConfigurationItem* add(ConfigurationItem* parent, int kind, const QString& id)
    {
        ConfigurationItem* n = insert(parent, kind);
        n->setValue(QStringLiteral("id"), id);
        return n;
    }
};

// Appends a row with the cells to a node's table of the kind.
inline DeviceTableRowPtr addRow(ConfigurationItem* node, int tableKind, const QMap<QString, QString>& cells)
{
    DeviceTableRowPtr row = node->table(tableKind, false)->insertRow(-1);
    for (auto it = cells.begin(); it != cells.end(); ++it)
        row->setValue(it.key(), DataTree(it.value()));
    return row;
}

// The values of one column, joined by ",".
inline QString columnText(const DeviceTable* table, const QString& column)
{
    QStringList texts;
    for (int i = 0; i < table->rowCount(); ++i)
        texts << table->rowAt(i)->valueVariant(column).toString();
    return texts.join(QLatin1Char(','));
}

} // namespace nodetest
