#include "script/vm/instructionoperands.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// The values kept as tag and bits: nothing else in them differs from a
// fresh value given the same scalar.
bool compact(const ScriptVariant &v)
{
    return v.plainScalarValue() && !v.changed();
}

} // namespace

InstructionOperands::InstructionOperands(const std::vector<ScriptVariant> &values)
{
    for (const ScriptVariant &v : values)
        push_back(v);
}

InstructionOperands::InstructionOperands(std::initializer_list<ScriptVariant> values)
{
    for (const ScriptVariant &v : values)
        push_back(v);
}

InstructionOperands::InstructionOperands(const InstructionOperands &other)
{
    copyFrom(other);
}

InstructionOperands::InstructionOperands(InstructionOperands &&other) noexcept
    : size_(other.size_)
{
    std::memcpy(tags_, other.tags_, sizeof tags_);
    std::memcpy(slots_, other.slots_, sizeof slots_);
    other.size_ = 0;
}

InstructionOperands &InstructionOperands::operator=(const InstructionOperands &other)
{
    if (this != &other) {
        InstructionOperands copy(other);
        *this = std::move(copy);
    }
    return *this;
}

InstructionOperands &InstructionOperands::operator=(InstructionOperands &&other) noexcept
{
    if (this != &other) {
        destroy();
        size_ = other.size_;
        std::memcpy(tags_, other.tags_, sizeof tags_);
        std::memcpy(slots_, other.slots_, sizeof slots_);
        other.size_ = 0;
    }
    return *this;
}

void InstructionOperands::destroy()
{
    if (spilled()) {
        delete slots_[0].many;
    } else {
        for (std::size_t i = 0; i < size_; ++i)
            if (tags_[i] == wholeTag)
                delete slots_[i].value;
    }
    size_ = 0;
}

void InstructionOperands::copyFrom(const InstructionOperands &other)
{
    if (other.spilled()) {
        slots_[0].many = new std::vector<ScriptVariant>(*other.slots_[0].many);
        size_ = other.size_;
        return;
    }
    for (std::size_t i = 0; i < other.size_; ++i) {
        tags_[i] = other.tags_[i];
        slots_[i].bits = other.slots_[i].bits;
        if (tags_[i] == wholeTag)
            slots_[i].value = new ScriptVariant(*other.slots_[i].value);
        // Counted one by one: a copy that throws frees what it made.
        size_ = static_cast<std::uint8_t>(i + 1);
    }
}

const ScriptVariant InstructionOperands::operator[](std::size_t i) const
{
    if (spilled())
        return (*slots_[0].many)[i];
    if (tags_[i] == wholeTag)
        return *slots_[i].value;
    ScriptVariant v;
    v.setPlainScalar(slots_[i].bits, static_cast<ScriptVariantType>(tags_[i]));
    return v;
}

std::int32_t InstructionOperands::toInt32(std::size_t i) const
{
    if (!spilled() && tags_[i] == SVT_INT32) {
        std::int32_t v;
        std::memcpy(&v, &slots_[i].bits, sizeof v);
        return v;
    }
    return (*this)[i].toInt32();
}

const ScriptVariant &InstructionOperands::whole(std::size_t i) const
{
    if (spilled())
        return (*slots_[0].many)[i];
    if (tags_[i] != wholeTag) {
        slots_[i].value = new ScriptVariant((*this)[i]);
        tags_[i] = wholeTag;
    }
    return *slots_[i].value;
}

void InstructionOperands::store(std::size_t i, const ScriptVariant &value)
{
    if (compact(value)) {
        tags_[i] = value.type();
        slots_[i].bits = value.plainScalar<std::uint64_t>();
    } else {
        slots_[i].value = new ScriptVariant(value);
        tags_[i] = wholeTag;
    }
}

void InstructionOperands::set(std::size_t i, const ScriptVariant &value)
{
    if (i >= size_)
        throw std::out_of_range("instruction operand index");
    if (spilled()) {
        (*slots_[0].many)[i] = value;
    } else if (tags_[i] == wholeTag) {
        // A held value stays held: its address may be in use.
        *slots_[i].value = value;
    } else {
        store(i, value);
    }
}

void InstructionOperands::spill(const ScriptVariant &next)
{
    auto *many = new std::vector<ScriptVariant>();
    try {
        many->reserve(size_ + 1u);
        for (std::size_t i = 0; i < size_; ++i)
            many->push_back((*this)[i]);
        many->push_back(next);
    } catch (...) {
        delete many;
        throw;
    }
    const std::uint8_t n = size_;
    destroy();
    slots_[0].many = many;
    size_ = static_cast<std::uint8_t>(n + 1);
}

void InstructionOperands::push_back(const ScriptVariant &value)
{
    // The byte form counts operands in one byte.
    if (size_ == 255)
        throw std::length_error("more than 255 instruction operands");
    if (size_ == inlineCount) {
        spill(value);
        return;
    }
    if (spilled())
        slots_[0].many->push_back(value);
    else
        store(size_, value);
    ++size_;
}

void InstructionOperands::resize(std::size_t n)
{
    if (n > 255)
        throw std::length_error("more than 255 instruction operands");
    if (n < size_) {
        // Rebuilt from the values kept: shrinking is rare (a foreign stream).
        InstructionOperands kept;
        for (std::size_t i = 0; i < n; ++i)
            kept.push_back((*this)[i]);
        *this = std::move(kept);
        return;
    }
    const ScriptVariant undefined;
    while (size_ < n)
        push_back(undefined);
}

void InstructionOperands::clear()
{
    destroy();
}

void InstructionOperands::writeToByteStream(ByteStream &stream, std::size_t count) const
{
    for (std::size_t i = 0; i < count && i < size_; ++i) {
        if (spilled())
            (*slots_[0].many)[i].writeToByteStream(stream);
        else if (tags_[i] == wholeTag)
            slots_[i].value->writeToByteStream(stream);
        else
            (*this)[i].writeToByteStream(stream);
    }
}

bool InstructionOperands::plainAt(std::size_t i, std::uint8_t &tag, std::uint64_t &bits) const
{
    if (spilled() || i >= size_ || tags_[i] == wholeTag)
        return false;
    tag = tags_[i];
    bits = slots_[i].bits;
    return true;
}

void InstructionOperands::pushPlain(std::uint8_t tag, std::uint64_t bits)
{
    if (size_ >= inlineCount || tag == wholeTag)
        throw std::length_error("a plain operand past the inline ones");
    tags_[size_] = tag;
    slots_[size_].bits = bits;
    ++size_;
}
