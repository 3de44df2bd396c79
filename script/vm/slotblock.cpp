/*
 * Manages raw heap memory in which only the first size_ places hold constructed values. Growth and
 * shrinking go through reallocate(), which moves the values as bytes, while dropFrom() runs the
 * destructors that free() would not. Code that adds a value therefore constructs it in place and
 * then raises size_.
 */
#include "script/vm/slotblock.h"

#include "script/vm/reallocblock.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

SlotBlock::SlotBlock(const SlotBlock &other)
{
    reserve(other.size_);
    for (; size_ < other.size_; ++size_)
        new (data_ + size_) ScriptVariant(other.data_[size_]);
}

SlotBlock &SlotBlock::operator=(const SlotBlock &other)
{
    if (this != &other) {
        // The copy is complete before this block gives up its own values, so a failed copy leaves
        // them untouched.
        SlotBlock copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SlotBlock &SlotBlock::operator=(SlotBlock &&other) noexcept
{
    if (this != &other) {
        dropFrom(0);
        std::free(static_cast<void *>(data_));
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

SlotBlock::~SlotBlock()
{
    dropFrom(0);
    std::free(static_cast<void *>(data_));
}

void SlotBlock::dropFrom(std::size_t n)
{
    while (size_ > n)
        data_[--size_].~ScriptVariant();
}

void SlotBlock::reallocate(std::size_t n)
{
    data_ = reallocBlock(data_, n);
    capacity_ = n;
}

void SlotBlock::reserve(std::size_t n)
{
    if (n > capacity_)
        reallocate(n);
}

void SlotBlock::resize(std::size_t n, const ScriptVariant &fill)
{
    if (n <= size_) {
        dropFrom(n);
        return;
    }
    // The fill may be one of the values here: copied before any move.
    const ScriptVariant value = fill;
    if (n > capacity_)
        reallocate(std::max(n, 2 * size_)); // a vector's growth

    for (; size_ < n; ++size_)
        new (data_ + size_) ScriptVariant(value);
}

void SlotBlock::shrink_to_fit()
{
    if (capacity_ > size_)
        reallocate(size_);
}
