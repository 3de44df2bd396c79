#pragma once

#include "config/document/datatree.h"

#include <QMap>
#include <QMetaType>
#include <QString>

// What dependent tables need to know about an owner row at one moment: its
// key, which row filters it passes and the members it expands into.
struct DeviceTableRowData
{
    QString key;
    QMap<int, bool> filterResults; // filter number -> result
    DataTree expansion;
};

Q_DECLARE_METATYPE(DeviceTableRowData)
