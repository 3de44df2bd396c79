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
    : size_(other.size_), many_(other.many_), widths_(other.widths_), used_(other.used_), storage_(other.storage_)
{
    std::memcpy(tags_, other.tags_, sizeof tags_);
    other.size_ = 0;
    other.many_ = false;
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
        many_ = other.many_;
        widths_ = other.widths_;
        used_ = other.used_;
        storage_ = other.storage_;
        std::memcpy(tags_, other.tags_, sizeof tags_);
        other.size_ = 0;
        other.many_ = false;
    }
    return *this;
}

void InstructionOperands::destroy()
{
    if (spilled()) {
        delete storage_.many;
    } else {
        for (std::size_t i = 0; i < size_; ++i)
            if (tags_[i] == wholeTag)
                delete held(i);
    }
    size_ = 0;
    many_ = false;
    widths_ = 0;
    used_ = 0;
}

void InstructionOperands::copyFrom(const InstructionOperands &other)
{
    if (other.spilled()) {
        auto many = std::make_unique<Held>();
        many->reserve(other.size_);
        for (const auto &v : *other.storage_.many)
            many->push_back(std::make_unique<ScriptVariant>(*v));
        storage_.many = many.release();
        many_ = true;
        size_ = other.size_;
        return;
    }
    for (std::size_t i = 0; i < other.size_; ++i) {
        Entry e = other.entry(i);
        if (e.tag == wholeTag)
            e.bits = reinterpret_cast<std::uint64_t>(new ScriptVariant(*other.held(i)));
        // Counted one by one: a copy that throws frees what it made.
        append(e);
    }
}

InstructionOperands::Entry InstructionOperands::entryOf(const ScriptVariant &value)
{
    if (compact(value))
        return plainEntry(value.type(), value.plainScalar<std::uint64_t>());
    Entry e;
    e.tag = wholeTag;
    e.bits = reinterpret_cast<std::uint64_t>(new ScriptVariant(value));
    return e;
}

bool InstructionOperands::layOut(const Entry *entries, std::size_t n) const
{
    std::size_t total = 0;
    for (std::size_t k = 0; k < n; ++k)
        total += bytesOf(entries[k]);
    if (total > inlineBytes)
        return false;
    std::uint8_t widths = 0;
    std::size_t at = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Entry &e = entries[k];
        tags_[k] = e.tag;
        widths = static_cast<std::uint8_t>(widths | (e.width << (2 * k)));
        put(at, e);
        at += bytesOf(e);
    }
    widths_ = widths;
    used_ = static_cast<std::uint8_t>(at);
    return true;
}

void InstructionOperands::replace(std::size_t i, const Entry &e) const
{
    Entry entries[inlineCount];
    for (std::size_t k = 0; k < size_; ++k)
        entries[k] = k == i ? e : entry(k);
    if (!layOut(entries, size_))
        moveOutOfLine(entries, size_, i);
}

void InstructionOperands::moveOutOfLine(const Entry *entries, std::size_t n, std::size_t fresh) const
{
    auto many = std::make_unique<Held>();
    try {
        many->reserve(n);
        for (std::size_t k = 0; k < n; ++k) {
            std::unique_ptr<ScriptVariant> v;
            if (entries[k].tag != wholeTag) {
                v = std::make_unique<ScriptVariant>();
                v->setPlainScalar(entries[k].bits, static_cast<ScriptVariantType>(entries[k].tag));
            }
            many->push_back(std::move(v));
        }
    } catch (...) {
        if (entries[fresh].tag == wholeTag)
            delete reinterpret_cast<ScriptVariant *>(entries[fresh].bits);
        throw;
    }
    // Nothing throws from here on: the held values change owner.
    for (std::size_t k = 0; k < n; ++k)
        if (entries[k].tag == wholeTag)
            (*many)[k].reset(reinterpret_cast<ScriptVariant *>(entries[k].bits));
    storage_.many = many.release();
    many_ = true;
    widths_ = 0;
    used_ = 0;
}

void InstructionOperands::append(const Entry &e)
{
    if (place(e))
        return;
    Entry entries[inlineCount + 1];
    for (std::size_t k = 0; k < size_; ++k)
        entries[k] = entry(k);
    entries[size_] = e;
    moveOutOfLine(entries, size_ + 1u, size_);
    ++size_;
}

const ScriptVariant InstructionOperands::operator[](std::size_t i) const
{
    if (spilled())
        return *(*storage_.many)[i];
    if (tags_[i] == wholeTag)
        return *held(i);
    ScriptVariant v;
    v.setPlainScalar(entry(i).bits, static_cast<ScriptVariantType>(tags_[i]));
    return v;
}

std::int32_t InstructionOperands::toInt32(std::size_t i) const
{
    if (!spilled() && tags_[i] == SVT_INT32) {
        const std::uint64_t bits = entry(i).bits;
        std::int32_t v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    return (*this)[i].toInt32();
}

const ScriptVariant &InstructionOperands::whole(std::size_t i) const
{
    if (!spilled() && tags_[i] != wholeTag) {
        Entry e;
        e.tag = wholeTag;
        e.bits = reinterpret_cast<std::uint64_t>(new ScriptVariant((*this)[i]));
        replace(i, e);
    }
    if (spilled())
        return *(*storage_.many)[i];
    return *held(i);
}

void InstructionOperands::set(std::size_t i, const ScriptVariant &value)
{
    if (i >= size_)
        throw std::out_of_range("instruction operand index");
    if (spilled()) {
        *(*storage_.many)[i] = value;
    } else if (tags_[i] == wholeTag) {
        // A held value stays held: its address may be in use.
        *held(i) = value;
    } else {
        replace(i, entryOf(value));
    }
}

void InstructionOperands::push_back(const ScriptVariant &value)
{
    // The byte form counts operands in one byte.
    if (size_ == 255)
        throw std::length_error("more than 255 instruction operands");
    if (spilled()) {
        storage_.many->push_back(std::make_unique<ScriptVariant>(value));
        ++size_;
    } else {
        append(entryOf(value));
    }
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
            (*storage_.many)[i]->writeToByteStream(stream);
        else if (tags_[i] == wholeTag)
            held(i)->writeToByteStream(stream);
        else
            (*this)[i].writeToByteStream(stream);
    }
}

void InstructionOperands::pushPlainOutOfLine(std::uint8_t tag, std::uint64_t bits)
{
    if (size_ >= inlineCount || tag == wholeTag)
        throw std::length_error("a plain operand past the inline ones");
    if (spilled()) {
        auto v = std::make_unique<ScriptVariant>();
        v->setPlainScalar(bits, static_cast<ScriptVariantType>(tag));
        storage_.many->push_back(std::move(v));
        ++size_;
        return;
    }
    append(plainEntry(tag, bits));
}
