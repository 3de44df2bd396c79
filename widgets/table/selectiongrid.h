#pragma once

#include <QPersistentModelIndex>
#include <QVector>

// The selected cells of a table view laid out by visual position: one row
// vector per distinct visual row (ascending), each as long as the number of
// distinct visible visual columns (ascending). A position without a
// selected cell holds an invalid index. Persistent, so that a command that
// removes or moves rows part-way still reaches the cells it meant.
using SelectionGrid = QVector<QVector<QPersistentModelIndex>>;
