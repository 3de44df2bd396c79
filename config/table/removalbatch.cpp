/*
 * Gathers the tables enlisted during nested removals in shared state; when the outermost batch
 * ends, its destructor drops their leaving rows and signals the tables that changed.
 */
#include "config/table/removalbatch_p.h"

#include "config/table/devicetable.h"

RemovalBatch::~RemovalBatch()
{
    State& current = state();
    if (--current.depth > 0)
        return;
    // Listeners may remove rows again; they open batches of their own.
    while (!current.tables.isEmpty()) {
        const QList<QPointer<DeviceTable>> tables = current.tables;
        current.tables.clear();
        QList<QPointer<DeviceTable>> changed;
        for (const QPointer<DeviceTable>& table : tables) {
            if (table && table->dropLeavingRows())
                changed.append(table);
        }
        // Signals wait until the whole round has dropped its rows; a listener may destroy a table.
        for (const QPointer<DeviceTable>& table : changed) {
            if (table)
                emit table->rowCountChanged();
        }
    }
}

void RemovalBatch::enlist(DeviceTable* table)
{
    state().tables.append(QPointer<DeviceTable>(table));
}
