/*
 * Keeps the numbered slots in fixed pieces that cover 0 up to topFirst_ without gaps, followed by
 * the growable top piece. The Outside methods serve slots below topFirst_ and find their piece
 * through pieceAt(), while setInline() publishes the top piece for direct access. Code that
 * changes the top piece or the size must therefore end with keepInline(), and code that may move
 * slots must also raise layout_.
 */
#include "script/vm/slotstack.h"

#include <algorithm>

ScriptVariant SlotStack::valueOutside(std::uint32_t i) const
{
    const Piece *piece = pieceAt(i);
    // Returned by value because a run has no ScriptVariant to refer to.
    return piece->run ? piece->run->value(i - piece->first) : piece->values[i - piece->first];
}

ScriptVariant *SlotStack::heldOutside(std::uint32_t i)
{
    Piece *piece = pieceAt(i);
    return piece->run ? nullptr : &piece->values[i - piece->first];
}

bool SlotStack::storeOutside(std::uint32_t i, const ScriptVariant &value)
{
    Piece *piece = pieceAt(i);
    // False when a block of values holds the slot, or when the run does not take the value.
    return piece->run && piece->run->store(i - piece->first, value);
}

const SlotStack::Piece *SlotStack::findPiece(std::uint32_t i) const
{
    // The last piece that starts at or below i.
    auto after = std::upper_bound(pieces_.begin(), pieces_.end(), i,
                                  [](std::uint32_t at, const Piece &p) { return at < p.first; });
    // Pieces start at slot 0, so one always lies before the found position. With pieces starting
    // at 0, 10 and 74, slot 20 finds the one at 74 and steps back to the one at 10.
    hint_ = static_cast<std::size_t>(after - pieces_.begin()) - 1;
    return &*(after - 1);
}

ScriptVariant &SlotStack::slotOutside(std::uint32_t i)
{
    Piece *piece = pieceAt(i);
    if (piece->run) {
        // A block of its own: no other slot moves, so references into the
        // other pieces stay valid.
        piece->values.resize(piece->count);
        piece->run->writeValues(piece->values.data());
        piece->run.reset();
        ++layout_;
    }
    return piece->values[i - piece->first];
}

void SlotStack::sealTop()
{
    if (top_.empty())
        return;
    Piece piece;
    piece.first = topFirst_;
    piece.count = static_cast<std::uint32_t>(top_.size());
    // The block moves with it: its slots keep their addresses.
    piece.values = std::move(top_);
    pieces_.push_back(std::move(piece));
    top_ = SlotBlock();
    topFirst_ += pieces_.back().count;
    keepInline();
}

void SlotStack::truncate(std::uint32_t n)
{
    if (n >= count())
        return;
    ++layout_;
    if (n >= topFirst_) {
        top_.resize(n - topFirst_);
        keepInline();
        return;
    }
    top_.clear();
    top_.shrink_to_fit();
    // Pieces wholly at or above n go. The one left last starts below n, so its new count is at
    // least 1: a piece starting at 10 cut at 30 keeps 20 slots.
    while (!pieces_.empty() && pieces_.back().first >= n)
        pieces_.pop_back();
    topFirst_ = n;
    keepInline();
    if (pieces_.empty())
        return;
    Piece &last = pieces_.back();
    last.count = n - last.first;
    if (last.run)
        last.run->shrink(last.count);
    else
        last.values.resize(last.count);
}

void SlotStack::assign(const SlotStack &other)
{
    if (&other == this)
        return;
    pieces_.clear();
    pieces_.reserve(other.pieces_.size());
    for (const Piece &from : other.pieces_) {
        Piece &piece = pieces_.emplace_back();
        piece.first = from.first;
        piece.count = from.count;
        piece.values = from.values;
        // A run is owned by a single piece, so the copy needs its own.
        if (from.run)
            piece.run = std::make_unique<TypedRun>(*from.run);
    }
    top_ = other.top_;
    topFirst_ = other.topFirst_;
    ++layout_;
    keepInline();
}

void SlotStack::reserve(std::uint32_t need)
{
    // The need counts from slot 0: with topFirst_ 100, a need of 160 asks the top piece for 60.
    if (need > topFirst_ && need - topFirst_ > top_.capacity()) {
        top_.reserve(need - topFirst_);
        ++layout_;
        keepInline();
    }
}

std::uint32_t SlotStack::indexOf(const ScriptVariant *slot) const
{
    if (slot >= top_.data() && slot < top_.data() + top_.size())
        return topFirst_ + static_cast<std::uint32_t>(slot - top_.data());
    for (const Piece &piece : pieces_)
        if (!piece.run && slot >= piece.values.data() && slot < piece.values.data() + piece.values.size())
            return piece.first + static_cast<std::uint32_t>(slot - piece.values.data());
    // No slot has this number, so it tells the caller that the address was not found.
    return count();
}

// The start must not lie past the end, since the new slots are placed at the current end.
void SlotStack::fill(std::uint32_t from, std::uint32_t count, const ScriptVariant &value, bool typed)
{
    if (from < topFirst_)
        truncate(from);
    if (typed && count >= runThreshold && TypedRun::holds(value)) {
        // Everything from the start upward is dropped, then the values below it are sealed so that
        // the run can follow them. With five slots in the top piece, filling 100 from slot 5
        // leaves a block for 0 to 4, a run for 5 to 104 and an empty top piece at 105.
        truncate(from);
        sealTop();
        Piece piece;
        piece.first = this->count();
        piece.count = count;
        piece.run = std::make_unique<TypedRun>(value, count);
        pieces_.push_back(std::move(piece));
        topFirst_ += count;
        ++layout_;
        keepInline();
        return;
    }
    const std::uint32_t to = from + count;
    const std::uint32_t kept = std::min(to, this->count());
    for (std::uint32_t i = from; i < kept; ++i)
        top_[i - topFirst_] = value;
    if (to > this->count()) {
        // Slots move only when the block must grow, so a fill within the capacity leaves the
        // layout number alone.
        if (to - topFirst_ > top_.capacity())
            ++layout_;
        top_.resize(to - topFirst_, value);
    }
    keepInline();
}
