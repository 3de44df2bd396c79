#pragma once

#include "core/values/scriptvariant.h"

#include <cstdint>

// Value slots numbered from 0 that a pointer may designate where they are
// not one vector of values: a stack held in pieces. The slots of one
// contiguous part are reached inline, the others through slotOutside(),
// which may give a slot a place of its own first. The area never moves a
// slot outside its inline part, and it outlives every pointer into it.
class SlotArea
{
public:
    virtual ~SlotArea() = default;

    std::uint32_t size() const { return size_; }
    // Slot i, below size().
    ScriptVariant &slot(std::uint32_t i)
    {
        ScriptVariant *inlined = inlineSlot(i);
        if (__builtin_expect(inlined != nullptr, 1))
            return *inlined;
        return slotOutside(i);
    }
    // Slot i (below size()) where a value holds it, null where the area
    // holds it as a raw scalar: nothing is converted to reach it.
    ScriptVariant *held(std::uint32_t i)
    {
        ScriptVariant *inlined = inlineSlot(i);
        return inlined ? inlined : heldOutside(i);
    }
    // Slot i (below size()) as the value it stands for, wherever held.
    ScriptVariant value(std::uint32_t i) const
    {
        const ScriptVariant *inlined = inlineSlot(i);
        return inlined ? *inlined : valueOutside(i);
    }
    // Slot i (below size()) := `value`, flag included, in place where a
    // raw scalar holds it and can hold this value; false, with nothing
    // changed, otherwise (the caller writes through slot() instead).
    bool storeHeld(std::uint32_t i, const ScriptVariant &value)
    {
        return inlineSlot(i) == nullptr && storeOutside(i, value);
    }
    // Slot i (below size()) where the inline part holds it, null otherwise:
    // one compare and no call on any path, for the callers that can decline
    // instead.
    ScriptVariant *inlineSlot(std::uint32_t i) const { return i >= inlineFirst_ ? inlineAt(i) : nullptr; }
    // The first slot of the inline part: callers that check a slot's number
    // against it in a bound check they make anyway reach the slot by
    // inlineAt() with no compare of its own.
    std::uint32_t inlineFirst() const { return inlineFirst_; }
    // Slot i, which the caller knows the inline part holds (at or above
    // inlineFirst(), below size()).
    ScriptVariant *inlineAt(std::uint32_t i) const
    {
        return reinterpret_cast<ScriptVariant *>(origin_ + std::uintptr_t{i} * sizeof(ScriptVariant));
    }
    // Slot i where the inline part holds it and i is below size(), null
    // otherwise: one compare for both.
    ScriptVariant *inlineHeld(std::uint32_t i) const
    {
        return i - inlineFirst_ < size_ - inlineFirst_ ? inlineAt(i) : nullptr;
    }

protected:
    SlotArea() = default;
    SlotArea(const SlotArea &) = default;
    SlotArea &operator=(const SlotArea &) = default;

    virtual ScriptVariant &slotOutside(std::uint32_t i) = 0;
    virtual ScriptVariant *heldOutside(std::uint32_t i) = 0;
    virtual ScriptVariant valueOutside(std::uint32_t i) const = 0;
    virtual bool storeOutside(std::uint32_t i, const ScriptVariant &value) = 0;
    // What the area keeps up to date whenever its size changes or its
    // inline part moves: the inline part holds slots `at` up to `size`
    // from `first` on.
    void setInline(ScriptVariant *first, std::uint32_t at, std::uint32_t size)
    {
        // Where slot 0 would lie, as a number: slot i of the inline part is
        // i elements past it.
        origin_ = reinterpret_cast<std::uintptr_t>(first) - std::uintptr_t{at} * sizeof(ScriptVariant);
        inlineFirst_ = at;
        size_ = size;
    }

private:
    std::uintptr_t origin_ = 0;
    std::uint32_t inlineFirst_ = 0;
    std::uint32_t size_ = 0;
};
