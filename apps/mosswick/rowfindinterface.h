#pragma once

#include "config/table/devicetable.h"

#include <QList>
#include <QString>

// Finding package rows by name and following their dependencies.
class RowFindInterface
{
public:
    virtual ~RowFindInterface() = default;

    // The first row whose "name" equals name, or a null row.
    virtual DeviceTableRowPtr findRow(const QString &name) = 0;
    // row, then the rows of its dependencies, breadth first, each dependency
    // once; the starting row is not marked, so a chain back to it lists it
    // a second time. At most PackageListModel::maxDependencyPasses passes.
    virtual QList<DeviceTableRowPtr> rowsWithDependencies(const DeviceTableRowPtr &row) = 0;
};
