#pragma once

#include "core/values/scriptvariant.h"
#include "core/values/slotarea.h"
#include "script/vm/slotblock.h"
#include "script/vm/typedrun.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The machine's value slots, numbered from 0, held in pieces: a growable
// top piece of values and, below it, fixed pieces that are either blocks
// of values or typed runs of one scalar type. A counted push of a bool or
// number of at least runThreshold slots becomes a typed run, so a large
// array of scalars costs its elements' own width.
//
// A slot of a fixed piece never moves: a run turned back into values takes
// a block of its own, and only the top piece moves as it grows. layout()
// counts every change that may move a slot, so that a holder of slot
// addresses can tell when to take them anew. Pointers designate its slots
// as an area: those of the top piece are reached inline.
class SlotStack final : public SlotArea
{
public:
    // The fewest slots of one counted push held as a typed run.
    static constexpr std::uint32_t runThreshold = 64;

    SlotStack() = default;
    SlotStack(const SlotStack &) = delete;
    SlotStack &operator=(const SlotStack &) = delete;

    std::uint64_t layout() const { return layout_; }

    // Slot i (below size()) as a value that may be written through; a run
    // that holds it is turned back into values first.
    ScriptVariant &operator[](std::uint32_t i) { return slot(i); }
    // The typed run that holds slot i, null when values hold it; `first`
    // is the run's first slot.
    TypedRun *runAt(std::uint32_t i, std::uint32_t &first)
    {
        if (i >= topFirst_)
            return nullptr;
        Piece *piece = pieceAt(i);
        first = piece->first;
        return piece->run.get();
    }

    // Slot i where a block of values below the top piece holds it (the
    // slots pushed before a run), with `end` one past the block's last
    // slot; null where a run or the top piece holds it.
    ScriptVariant *blockAt(std::uint32_t i, std::uint32_t &end)
    {
        if (i >= topFirst_)
            return nullptr;
        Piece *piece = pieceAt(i);
        if (piece->run)
            return nullptr;
        end = piece->first + piece->count;
        return &piece->values[i - piece->first];
    }

    // The slots there is room for before the top piece moves.
    std::uint32_t capacity() const { return topFirst_ + static_cast<std::uint32_t>(top_.capacity()); }
    // One fresh slot more at the end.
    ScriptVariant &push()
    {
        if (top_.size() == top_.capacity())
            ++layout_;
        ScriptVariant &slot = top_.emplace_back();
        keepInline();
        return slot;
    }
    // Slots [i, i + n) in one contiguous block, when the top piece holds
    // them all; null otherwise.
    ScriptVariant *contiguous(std::uint32_t i, std::uint32_t n)
    {
        return i <= size() && n <= size() - i ? inlineSlot(i) : nullptr;
    }
    // The number of a slot that a block of values holds, from its address.
    std::uint32_t indexOf(const ScriptVariant *slot) const;

    // Slots [from, from + count) take `value`, flag included. The slots at
    // and above `from` that a piece below the top holds are dropped first;
    // those the top piece holds above the new ones are kept. With `typed`,
    // a count of runThreshold or more that a run can hold becomes one.
    void fill(std::uint32_t from, std::uint32_t count, const ScriptVariant &value, bool typed = true);
    // Slots at and above n are dropped.
    void truncate(std::uint32_t n);
    // Room in the top piece for slots up to `need` (of the whole numbering)
    // without moving it again.
    void reserve(std::uint32_t need);
    // This stack becomes a copy of `other`, its runs runs of its own; the
    // pointers among its values still designate what they designated.
    void assign(const SlotStack &other);
    // Every slot held as a value (those of runs hold no pointer), in order.
    template <class Visit> void forEachValue(Visit visit)
    {
        for (Piece &piece : pieces_)
            for (ScriptVariant &v : piece.values)
                visit(v);
        for (ScriptVariant &v : top_)
            visit(v);
    }

private:
    struct Piece
    {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        SlotBlock values; // when run is null
        std::unique_ptr<TypedRun> run;
    };
    ScriptVariant &slotOutside(std::uint32_t i) override;
    ScriptVariant *heldOutside(std::uint32_t i) override;
    ScriptVariant valueOutside(std::uint32_t i) const override;
    bool storeOutside(std::uint32_t i, const ScriptVariant &value) override;
    std::uint32_t count() const { return topFirst_ + static_cast<std::uint32_t>(top_.size()); }
    // After every change of the top piece or the size.
    void keepInline() { setInline(top_.data(), topFirst_, count()); }
    // The piece that holds slot i (below topFirst_): the one found last
    // when it does, as it mostly does (a loop's entry looks up its array's
    // run each time), else a search.
    const Piece *pieceAt(std::uint32_t i) const
    {
        if (hint_ < pieces_.size() && i - pieces_[hint_].first < pieces_[hint_].count)
            return &pieces_[hint_];
        return findPiece(i);
    }
    Piece *pieceAt(std::uint32_t i) { return const_cast<Piece *>(static_cast<const SlotStack *>(this)->pieceAt(i)); }
    const Piece *findPiece(std::uint32_t i) const;
    // Ends the top piece at its size: it becomes a fixed piece of values
    // and a new, empty top piece starts after it.
    void sealTop();

    std::vector<Piece> pieces_; // below the top piece, in slot order
    SlotBlock top_;
    std::uint32_t topFirst_ = 0;
    std::uint64_t layout_ = 0;
    mutable std::size_t hint_ = 0; // a piece pieceAt() found, checked before it is taken
};
