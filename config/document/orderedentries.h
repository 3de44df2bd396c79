#pragma once

#include "config/document/datatree.h"
#include "config/document/mapentryfinder.h"

#include <QVarLengthArray>

// The writers walk trees whose nodes lie apart in memory, each a block of
// its own, and wait on memory more than they compute. These helpers start
// fetching nodes before the writer needs them.

// The entries of a map for its key order, all looked up before any is
// written: the lookups do not wait on each other, so the nodes come from
// memory side by side instead of one after another.
class OrderedEntries
{
public:
    OrderedEntries(const QMap<QString, DataTree> &entries, const QStringList &keys)
        : values_(keys.size())
    {
        const MapEntryFinder finder(entries);
        for (int i = 0; i < keys.size(); ++i) {
            values_[i] = &finder.find(keys.at(i));
            __builtin_prefetch(values_[i]);
        }
    }

    // The entry for the key at index i of the key order.
    const DataTree &at(int i) const { return *values_[i]; }

private:
    QVarLengthArray<const DataTree *, 32> values_;
};

// How far ahead of the item being written a list's items are fetched.
constexpr int kItemsFetchedAhead = 4;

// Starts fetching the list item `kItemsFetchedAhead` after index i.
inline void fetchItemAhead(const QList<DataTree> &items, int i)
{
    if (i + kItemsFetchedAhead < items.size())
        __builtin_prefetch(&items.at(i + kItemsFetchedAhead));
}
