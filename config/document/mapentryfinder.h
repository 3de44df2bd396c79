#pragma once

#include "config/document/datatree.h"

#include <QVarLengthArray>

#include <algorithm>
#include <functional>

// Finds a map's entries by the keys of its key order, for writers that walk
// every entry. Those keys are nearly always the very texts the map holds
// (one shared copy), so they are matched by the address and length of their
// characters, without comparing any text: a large map of similar keys costs
// a dozen text comparisons per key through the map itself. A key held apart
// is looked up the usual way.
class MapEntryFinder
{
public:
    explicit MapEntryFinder(const QMap<QString, DataTree> &entries)
        : entries_(entries)
    {
        slots_.reserve(entries.size());
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            slots_.append({it.key().constData(), it.key().size(), &it.value()});
        if (slots_.size() > kScanned)
            std::sort(slots_.begin(), slots_.end(), [](const Slot &a, const Slot &b) { return before(a, b); });
    }

    // The entry for key, or the shared empty node.
    const DataTree &find(const QString &key) const
    {
        const Slot wanted{key.constData(), key.size(), nullptr};
        if (slots_.size() <= kScanned) {
            for (const Slot &slot : slots_) {
                if (slot.units == wanted.units && slot.size == wanted.size)
                    return *slot.value;
            }
        } else {
            const auto it = std::lower_bound(slots_.cbegin(), slots_.cend(), wanted,
                                             [](const Slot &a, const Slot &b) { return before(a, b); });
            if (it != slots_.cend() && it->units == wanted.units && it->size == wanted.size)
                return *it->value;
        }
        const auto it = entries_.constFind(key);
        return it == entries_.constEnd() ? DataTree::empty() : it.value();
    }

private:
    struct Slot {
        const QChar *units;
        int size;
        const DataTree *value;
    };

    static bool before(const Slot &a, const Slot &b)
    {
        if (a.units != b.units)
            return std::less<const QChar *>()(a.units, b.units);
        return a.size < b.size;
    }

    // Up to this many entries a plain scan beats sorting.
    static constexpr int kScanned = 16;

    const QMap<QString, DataTree> &entries_;
    QVarLengthArray<Slot, kScanned> slots_;
};
