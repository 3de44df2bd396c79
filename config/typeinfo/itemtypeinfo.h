#pragma once

#include "config/document/datatree.h"

#include <QString>

class ConfigurationItem;
class DeviceTableModel;

// The declarations that scripts and type columns need from one configuration
// node's tables: variables, user-defined classes (as a class tree and
// flattened to leaf paths), message variables and the package classes of the
// channels the node's controller takes part in. A value made on the spot; it
// owns nothing.
class ItemTypeInfo
{
public:
    explicit ItemTypeInfo(ConfigurationItem* node) : m_node(node) {}

    // name -> type of the used rows of the slave, master and soft tables.
    // Rows of `model` at or after `rowLimit` are left out, so an editor sees
    // only the rows above the one being edited.
    DataTree collectVariables(int rowLimit, const DeviceTableModel* model, bool defaultType) const;
    DataTree softVariables() const;
    // Adds the message classes the variables need to `classes`.
    DataTree messageVariables(DataTree& classes) const;

    DataTree collectClasses(bool useStruct, bool withHost) const;
    void getTableClassesList2(DataTree& classes, bool useStruct) const;
    // class -> leaf path -> type; cached for the process by the class tree's text.
    DataTree getTableClassesTreeLinear(bool useStruct) const;
    DataTree channelTypes(const QString& container) const;

    // A linear tree built from a class tree (no cache).
    static DataTree linearTree(const DataTree& classes);
    // Leaves one flattened class may hold; arrays past it are cut.
    static constexpr int MaxLeavesPerClass = 1 << 16;

private:
    ConfigurationItem* m_node;
};
