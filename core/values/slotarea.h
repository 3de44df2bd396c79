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
        const std::uint32_t at = i - inlineFirst_;
        return at < inlineCount_ ? inline_[at] : slotOutside(i);
    }

protected:
    SlotArea() = default;
    SlotArea(const SlotArea &) = default;
    SlotArea &operator=(const SlotArea &) = default;

    virtual ScriptVariant &slotOutside(std::uint32_t i) = 0;
    // What the area keeps up to date whenever its size changes or its
    // inline part moves.
    void setInline(ScriptVariant *first, std::uint32_t at, std::uint32_t count, std::uint32_t size)
    {
        inline_ = first;
        inlineFirst_ = at;
        inlineCount_ = count;
        size_ = size;
    }

private:
    ScriptVariant *inline_ = nullptr;
    std::uint32_t inlineFirst_ = 0;
    std::uint32_t inlineCount_ = 0;
    std::uint32_t size_ = 0;
};
