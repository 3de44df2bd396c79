#pragma once

#include "core/values/scriptvariant.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Slots of one bool or number type held as the raw scalars of that type,
// each with its changed flag in a bit: a large array of scalars costs its
// elements' own width instead of a whole value per element. A slot reads
// as the value it stands for (the run's tag, the scalar, the flag); a
// store is taken only when the value is one the run can hold in its place,
// else the caller gives the run's slots back as values.
class TypedRun
{
public:
    // Whether a run can hold slots of this value: a bool or number that
    // owns nothing and designates nothing.
    static bool holds(const ScriptVariant &value) { return value.plainScalarValue(); }
    // The bytes an element of a scalar tag takes; 0 for other tags.
    static std::size_t elementSize(ScriptVariantType tag);

    // `count` slots, each a copy of `fill`, which holds() must accept.
    TypedRun(const ScriptVariant &fill, std::uint32_t count);
    TypedRun(const TypedRun &other);
    TypedRun &operator=(const TypedRun &) = delete;

    ScriptVariantType tag() const { return tag_; }
    std::uint32_t size() const { return count_; }
    // The slot as a value: the run's tag, the element and its changed flag.
    ScriptVariant value(std::uint32_t i) const;
    // Slot i := `value` with its changed flag, when `value` is of the run's
    // tag and holds() it; false, with nothing changed, otherwise.
    bool store(std::uint32_t i, const ScriptVariant &value);
    bool changed(std::uint32_t i) const { return changedBit(changed_.data(), i); }
    void setChanged(std::uint32_t i, bool changed) { setChangedBit(changed_.data(), i, changed); }
    // Bit i of a run's changed flags (changedWords()).
    static bool changedBit(const std::uint64_t *words, std::uint64_t i) { return (words[i / 64] >> (i % 64)) & 1u; }
    static void setChangedBit(std::uint64_t *words, std::uint64_t i, bool changed)
    {
        const std::uint64_t bit = std::uint64_t(1) << (i % 64);
        words[i / 64] = changed ? words[i / 64] | bit : words[i / 64] & ~bit;
    }
    // Keeps the first `count` slots alone (the bytes stay allocated).
    void shrink(std::uint32_t count)
    {
        if (count < count_)
            count_ = count;
    }
    // The slots as values, in order, into `out` (size() of them).
    void writeValues(ScriptVariant *out) const;
    // For code that reads and writes slots in place: slot i's scalar lies
    // i * width() bytes past bytes(), in its low bytes in the machine's
    // byte order, and its changed flag is bit i % 64 of word i / 64 of
    // changedWords().
    unsigned char *bytes() { return bytes_.get(); }
    std::size_t width() const { return width_; }
    std::uint64_t *changedWords() { return changed_.data(); }

private:
    std::uint64_t bits(std::uint32_t i) const;

    ScriptVariantType tag_;
    std::uint32_t count_;
    std::size_t width_;
    std::unique_ptr<unsigned char[]> bytes_;
    std::vector<std::uint64_t> changed_;
};
