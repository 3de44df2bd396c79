#pragma once

#include <QString>

class TableDescription;

// Implemented by the host of a configuration tree: the node description for
// a node kind and type name, or null. The library holds no implementation.
class DescriptionProvider
{
public:
    virtual ~DescriptionProvider() = default;
    virtual TableDescription* describe(int nodeKind, const QString& typeName) = 0;
};
