#pragma once

#include "script/vm/reallocblock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// A vector of plain records (trivially copyable) that changes its room with
// realloc: a block shrunk to its size stays where it stands, and one grown
// takes the room after it when the heap has it, where a std::vector holds
// the old block and the new one together at each change. The loop code's
// operations live in one: its build grows them past the room it reserved
// and then gives back what is left. The interface is the part of
// std::vector's that such code uses; iterators are plain pointers. Its
// size and room are 32-bit counts: it takes 16 bytes where a std::vector
// takes 24, which counts in records that hold several (a loop region).
template <class T> class TrivialVector
{
    static_assert(std::is_trivially_copyable<T>::value, "records moved as bytes");

public:
    using value_type = T;
    using iterator = T *;
    using const_iterator = const T *;

    TrivialVector() = default;
    TrivialVector(const TrivialVector &other) { copyFrom(other); }
    TrivialVector(TrivialVector &&other) noexcept
        : data_(other.data_), size_(other.size_), capacity_(other.capacity_)
    {
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    TrivialVector &operator=(const TrivialVector &other)
    {
        if (this != &other)
            copyFrom(other);
        return *this;
    }
    TrivialVector &operator=(TrivialVector &&other) noexcept
    {
        if (this != &other) {
            std::free(data_);
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.data_ = nullptr;
            other.size_ = other.capacity_ = 0;
        }
        return *this;
    }
    ~TrivialVector() { std::free(data_); }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T *data() { return data_; }
    const T *data() const { return data_; }
    T *begin() { return data_; }
    T *end() { return data_ + size_; }
    const T *begin() const { return data_; }
    const T *end() const { return data_ + size_; }
    T &operator[](std::size_t i) { return data_[i]; }
    const T &operator[](std::size_t i) const { return data_[i]; }
    T &back() { return data_[size_ - 1]; }
    const T &back() const { return data_[size_ - 1]; }

    // n copies of value in place of the records.
    void assign(std::size_t n, const T &value)
    {
        const T copy = value; // it may lie in this block
        clear();
        reserve(n);
        for (; size_ < n; ++size_)
            new (data_ + size_) T(copy);
    }
    // The records from first to last (outside this block) in place of these.
    void assign(const T *first, const T *last)
    {
        const auto n = static_cast<std::size_t>(last - first);
        clear();
        reserve(n);
        if (n)
            std::memcpy(static_cast<void *>(data_), first, n * sizeof(T));
        size_ = static_cast<std::uint32_t>(n);
    }
    // Room for n records exactly, when it holds fewer.
    void reserve(std::size_t n)
    {
        if (n > capacity_)
            reallocate(n);
    }
    // Records past n dropped, or new ones (as T{} makes them) up to n.
    void resize(std::size_t n)
    {
        if (n > capacity_)
            reallocate(n > 2 * std::size_t{size_} ? n : 2 * std::size_t{size_});
        for (; size_ < n; ++size_)
            new (data_ + size_) T();
        size_ = static_cast<std::uint32_t>(n);
    }
    // A new record at the end; a full block doubles, as a vector's does.
    T &emplace_back()
    {
        if (size_ == capacity_)
            reallocate(capacity_ ? 2 * std::size_t{capacity_} : 1);
        return *new (data_ + size_++) T();
    }
    void push_back(const T &value)
    {
        const T copy = value; // it may lie in this block
        emplace_back() = copy;
    }
    void pop_back() { --size_; }
    void clear() { size_ = 0; }
    iterator erase(iterator at) { return erase(at, at + 1); }
    iterator erase(iterator first, iterator last)
    {
        if (last != end())
            std::memmove(static_cast<void *>(first), last, static_cast<std::size_t>(end() - last) * sizeof(T));
        size_ -= static_cast<std::uint32_t>(last - first);
        return first;
    }
    void shrink_to_fit()
    {
        if (capacity_ > size_)
            reallocate(size_);
    }

private:
    void copyFrom(const TrivialVector &other) { assign(other.begin(), other.end()); }
    void reallocate(std::size_t n)
    {
        if (n > UINT32_MAX)
            throw std::bad_alloc();
        data_ = reallocBlock(data_, n);
        capacity_ = static_cast<std::uint32_t>(n);
    }

    T *data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
};
