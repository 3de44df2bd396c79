#pragma once

#include "config/description/tabledescription.h"
#include "config/document/datatree.h"
#include "config/model/devicetablemodel.h"
#include "config/tree/configurationitem.h"

#include <QVariant>

#include <map>
#include <memory>

// Helpers shared by the configuration tree and parameter tests.
namespace treetest {

// A table without description, in a table model a node can hold: a node
// takes it with setTableModel(kind, table->model()).
inline DeviceTable* bareTable(const QStringList& columns = QStringList())
{
    auto* model = new DeviceTableModel();
    model->table().setColumns(columns);
    return &model->table();
}

inline TreeItemConfigField field(const QString& id, const QVariant& def = QVariant(),
                                 const QString& group = QStringLiteral("main"),
                                 const QString& typeHint = QString())
{
    TreeItemConfigField f;
    f.id = id;
    f.title = id;
    f.group = group;
    f.defaultValue = def;
    f.typeHint = typeHint;
    return f;
}

// Node descriptions by node kind, each with the fields "id" and "title".
class Descriptions
{
public:
    TableDescription& of(int kind)
    {
        auto& d = byKind_[kind];
        if (!d) {
            d = std::make_unique<TableDescription>(kind);
            d->appendColumn(field(QStringLiteral("id")));
            d->appendColumn(field(QStringLiteral("title")));
        }
        return *d;
    }

private:
    std::map<int, std::unique_ptr<TableDescription>> byKind_;
};

// A node built by hand: described, appended without initialising, given its
// id and its parameters.
inline ConfigurationItem* addNode(ConfigurationItem* parent, TableDescription& description, const QString& id,
                                  int position = -1)
{
    ConfigurationItem* n = parent->createChild();
    n->setDescription(&description);
    parent->insertChild(n, position, false);
    n->setValue(QStringLiteral("id"), id);
    n->prepareParams(DataTree());
    return n;
}

} // namespace treetest
