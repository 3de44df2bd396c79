#pragma once

#include <QList>
#include <QPointer>

class DeviceTable;

// Bulk removals would be quadratic if every row that leaves shifted the
// positions behind it at once: an owner table dropping n rows makes each
// dependent table drop up to n rows one by one. While a batch is open,
// removed rows are only marked as leaving (their positions stay valid, and
// key lookups skip them); when the outermost batch closes, every table
// that marked rows drops them and renumbers its indexes in one pass, then
// tells its listeners once. GUI thread only.
class RemovalBatch
{
public:
    RemovalBatch() { ++state().depth; }
    ~RemovalBatch();
    RemovalBatch(const RemovalBatch&) = delete;
    RemovalBatch& operator=(const RemovalBatch&) = delete;

    // Notes that table has rows to drop when the outermost batch closes.
    static void enlist(DeviceTable* table);

private:
    struct State
    {
        int depth = 0;
        QList<QPointer<DeviceTable>> tables;
    };
    static State& state()
    {
        static State value;
        return value;
    }
};
