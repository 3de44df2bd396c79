#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// A loop region's operand tables, found once for the region and never
// changed after, in one block at their exact size: every region holds them
// from the decode on, and a block each took a heap header and its growth's
// slack for a few entries.
class LoopOperands
{
public:
    // A table as its readers see it.
    template <class T> class Row
    {
    public:
        Row(const T *data, std::size_t size) : data_(data), size_(size) {}
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        const T *data() const { return data_; }
        const T *begin() const { return data_; }
        const T *end() const { return data_ + size_; }
        const T &operator[](std::size_t i) const { return data_[i]; }

    private:
        const T *data_;
        std::size_t size_;
    };
    // An array and field read as elements: its first REF and the field's
    // offset, side by side, as an entry reads them.
    struct Element
    {
        std::int32_t ref;
        std::uint32_t field;
    };
    // A slot of an enclosing level read or written by a routine the
    // region's code may run inline: the REF's pc there and its slot operand.
    struct RoutineOperand
    {
        std::int32_t pc;
        std::int32_t operand;
    };
    // The tables as the region's search finds them.
    struct Found
    {
        std::vector<std::int32_t> slotOperands;
        std::vector<std::uint8_t> slotTexts; // one per slot operand
        std::vector<Element> elements;
        std::vector<RoutineOperand> routineOperands;
        std::vector<std::int8_t> operandAt;
    };

    LoopOperands() = default;
    LoopOperands(const LoopOperands &) = delete;
    LoopOperands &operator=(const LoopOperands &) = delete;
    LoopOperands(LoopOperands &&other) noexcept { take(other); }
    LoopOperands &operator=(LoopOperands &&other) noexcept
    {
        if (this != &other) {
            std::free(block_);
            take(other);
        }
        return *this;
    }
    ~LoopOperands() { std::free(block_); }

    // The tables found, in place of any held.
    void assign(const Found &found)
    {
        const std::size_t slotCount = found.slotOperands.size(), elementCount = found.elements.size();
        const std::size_t routineCount = found.routineOperands.size();
        if (found.slotTexts.size() != slotCount ||
            slotCount + elementCount + routineCount + found.operandAt.size() > UINT32_MAX)
            throw std::bad_alloc();
        std::free(block_);
        block_ = nullptr;
        slots_ = elements_ = routines_ = instructions_ = 0;
        const std::size_t bytes = sizeof(Element) * elementCount + sizeof(RoutineOperand) * routineCount +
                                  5 * slotCount + found.operandAt.size();
        if (bytes == 0)
            return;
        block_ = static_cast<unsigned char *>(std::malloc(bytes));
        if (!block_)
            throw std::bad_alloc();
        slots_ = static_cast<std::uint32_t>(slotCount);
        elements_ = static_cast<std::uint32_t>(elementCount);
        routines_ = static_cast<std::uint32_t>(routineCount);
        instructions_ = static_cast<std::uint32_t>(found.operandAt.size());
        put(0, found.slotOperands);
        put(elementsFrom(), found.elements);
        put(routinesFrom(), found.routineOperands);
        put(textsFrom(), found.slotTexts);
        put(textsFrom() + slotCount, found.operandAt);
    }

    // The first instruction of each slot operand, first: every entry that
    // finds its slots reads them.
    Row<std::int32_t> slotOperands() const { return {at<std::int32_t>(0), slots_}; }
    // The arrays and fields read as elements.
    Row<Element> elements() const { return {at<Element>(elementsFrom()), elements_}; }
    // The enclosing levels' slots of routines run inline, by their pcs.
    Row<RoutineOperand> routineOperands() const { return {at<RoutineOperand>(routinesFrom()), routines_}; }
    // Per slot operand: read only for a text's characters or length.
    Row<std::uint8_t> slotTexts() const { return {at<std::uint8_t>(textsFrom()), slots_}; }
    // Per instruction from the region's head: its slot or element.
    Row<std::int8_t> operandAt() const { return {at<std::int8_t>(textsFrom() + slots_), instructions_}; }

private:
    std::size_t elementsFrom() const { return 4 * std::size_t{slots_}; }
    std::size_t routinesFrom() const { return elementsFrom() + sizeof(Element) * elements_; }
    std::size_t textsFrom() const { return routinesFrom() + sizeof(RoutineOperand) * routines_; }
    template <class T> const T *at(std::size_t offset) const
    {
        return reinterpret_cast<const T *>(block_ + offset);
    }
    template <class T> void put(std::size_t offset, const std::vector<T> &table)
    {
        if (!table.empty())
            std::memcpy(block_ + offset, table.data(), table.size() * sizeof(T));
    }
    void take(LoopOperands &other)
    {
        block_ = other.block_;
        slots_ = other.slots_;
        elements_ = other.elements_;
        routines_ = other.routines_;
        instructions_ = other.instructions_;
        other.block_ = nullptr;
        other.slots_ = other.elements_ = other.routines_ = other.instructions_ = 0;
    }

    // The 32-bit tables first, so that each lies aligned; then the bytes.
    unsigned char *block_ = nullptr;
    std::uint32_t slots_ = 0;
    std::uint32_t elements_ = 0;
    std::uint32_t routines_ = 0;
    std::uint32_t instructions_ = 0;
};
