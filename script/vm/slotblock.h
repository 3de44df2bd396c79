#pragma once

#include "core/values/scriptvariant.h"

#include <cstddef>
#include <cstdint>

// A contiguous block of values that grows where it stands when the heap has
// room after it, as a language's stack of a recursive run does step by
// step: a vector would hold the old block and the new one together at each
// step. A value holds nothing that points into itself (its containers,
// texts and areas live elsewhere), so its bytes move as they are when the
// block must move; every slot address is taken anew after a growth.
class SlotBlock
{
public:
    SlotBlock() = default;
    SlotBlock(const SlotBlock &other);
    SlotBlock(SlotBlock &&other) noexcept : data_(other.data_), size_(other.size_), capacity_(other.capacity_)
    {
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    SlotBlock &operator=(const SlotBlock &other);
    SlotBlock &operator=(SlotBlock &&other) noexcept;
    ~SlotBlock();

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    ScriptVariant *data() { return data_; }
    const ScriptVariant *data() const { return data_; }
    ScriptVariant &operator[](std::size_t i) { return data_[i]; }
    const ScriptVariant &operator[](std::size_t i) const { return data_[i]; }
    ScriptVariant *begin() { return data_; }
    ScriptVariant *end() { return data_ + size_; }

    // A fresh value more at the end; a full block doubles.
    ScriptVariant &emplace_back()
    {
        if (size_ == capacity_)
            reserve(capacity_ ? 2 * capacity_ : 1);
        return *new (data_ + size_++) ScriptVariant();
    }
    // Room for n values exactly, when it holds fewer.
    void reserve(std::size_t n);
    // Values past n dropped, or copies of `fill` added up to n.
    void resize(std::size_t n, const ScriptVariant &fill = ScriptVariant());
    void clear() { dropFrom(0); }
    void shrink_to_fit();

private:
    void dropFrom(std::size_t n);
    // The block at exactly n values of room, its values moved as bytes.
    void reallocate(std::size_t n);

    ScriptVariant *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
