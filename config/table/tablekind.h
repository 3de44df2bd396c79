#pragma once

#include <QMap>
#include <QString>

// The role of a table within a configuration node.
using TableKind = int;

// Kind -> name; kinds 1 and 2, and 5 and 6, share a name.
const QMap<TableKind, QString>& kindNames();
