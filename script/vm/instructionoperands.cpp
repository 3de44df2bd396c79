/*
 * Keeps an instruction's operands in sixteen inline bytes while they fit, and otherwise in a heap
 * list of whole values. A new value becomes an entry, which append or replace lays inline; when it
 * does not fit, moveOutOfLine switches the whole set to the list. The set then stays spilled until
 * it is cleared, shrunk, assigned or moved from. Readers test spilled() first, since the inline
 * bytes then hold the list's address instead of operands. A const read through whole() can change
 * this layout too.
 */
#include "script/vm/instructionoperands.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// The values kept as tag and bits: nothing else in them differs from a
// fresh value given the same scalar.
bool compact(const ScriptVariant &v)
{
    // An entry has no room for the changed flag, so a value with it set is held whole.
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

InstructionOperands::InstructionOperands(InstructionOperands &&other) noexcept : header_(other.header_)
{
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    // The source now owns nothing, so each address just copied has a single owner.
    other.header_ = 0;
}

InstructionOperands &InstructionOperands::operator=(const InstructionOperands &other)
{
    if (this != &other) {
        // Copied aside first: if an allocation throws, this object still has its old operands.
        InstructionOperands copy(other);
        *this = std::move(copy);
    }
    return *this;
}

InstructionOperands &InstructionOperands::operator=(InstructionOperands &&other) noexcept
{
    if (this != &other) {
        destroy();
        header_ = other.header_;
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.header_ = 0;
    }
    return *this;
}

void InstructionOperands::destroy()
{
    if (spilled()) {
        delete list();
    } else if (header_ >> wideShift) { // a held value takes eight bytes
        // A full-width number sets a wide bit too, so the tag decides what is freed.
        for (std::size_t i = 0; i < inlineSize(); ++i)
            if (tagAt(i) == wholeTag)
                delete held(i);
    }
    header_ = 0;
}

void InstructionOperands::copyFrom(const InstructionOperands &other)
{
    if (other.spilled()) {
        auto many = std::make_unique<Held>();
        many->reserve(other.size());
        for (const auto &v : *other.list())
            many->push_back(std::make_unique<ScriptVariant>(*v));
        setList(many.release());
        return;
    }
    for (std::size_t i = 0; i < other.inlineSize(); ++i) {
        Entry e = other.entry(i);
        // The bits read are the other object's address; kept as they are, both objects would free
        // the same value.
        if (e.tag == wholeTag)
            e.bits = reinterpret_cast<std::uint64_t>(new ScriptVariant(*other.held(i)));
        // Counted one by one: a copy that throws frees what it made.
        append(e);
    }
}

InstructionOperands::Entry InstructionOperands::entryOf(const ScriptVariant &value)
{
    // A held entry carries a new value that nothing owns yet: whoever stores the entry takes it
    // over.
    if (compact(value))
        return plainEntry(value.type(), value.plainScalar<std::uint64_t>());
    Entry e;
    e.tag = wholeTag;
    e.bits = reinterpret_cast<std::uint64_t>(new ScriptVariant(value));
    return e;
}

bool InstructionOperands::layOut(const Entry *entries, std::size_t n) const
{
    // The total is checked before anything is written, so a refusal leaves the operands intact. An
    // int32 of four bytes, a held value and a full-width double need 4 + 8 + 8 = 20 bytes and are
    // refused.
    std::size_t total = 0;
    for (std::size_t k = 0; k < n; ++k)
        total += bytesOf(entries[k]);
    if (total > inlineBytes)
        return false;
    std::size_t at = 0;
    for (std::size_t k = 0; k < n; ++k) {
        put(at, entries[k]);
        at += bytesOf(entries[k]);
    }
    header_ = headerOf(entries, n);
    return true;
}

void InstructionOperands::replace(std::size_t i, const Entry &e) const
{
    const std::size_t n = inlineSize();
    // Read out before layOut overwrites the bytes they come from, as a new width shifts the
    // operands after it. The old entry i is dropped without being freed, so it must be a plain
    // scalar.
    Entry entries[inlineCount];
    for (std::size_t k = 0; k < n; ++k)
        entries[k] = k == i ? e : entry(k);
    if (!layOut(entries, n))
        moveOutOfLine(entries, n, i);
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
            // A held value gets a null place for now: if a later step throws, the list frees only
            // scalars made here, and the inline bytes still own the rest.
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
    setList(many.release());
}

void InstructionOperands::append(const Entry &e)
{
    if (place(e))
        return;
    const std::size_t n = inlineSize();
    // One place more than the inline form has, for a fifth operand.
    Entry entries[inlineCount + 1];
    for (std::size_t k = 0; k < n; ++k)
        entries[k] = entry(k);
    entries[n] = e;
    moveOutOfLine(entries, n + 1u, n);
}

const ScriptVariant InstructionOperands::operator[](std::size_t i) const
{
    if (spilled())
        return *(*list())[i];
    if (tagAt(i) == wholeTag)
        return *held(i);
    ScriptVariant v;
    v.setPlainScalar(entry(i).bits, static_cast<ScriptVariantType>(tagAt(i)));
    return v;
}

std::int32_t InstructionOperands::toInt32(std::size_t i) const
{
    // An inline int32 takes four bytes, its low ones.
    if (!spilled() && tagAt(i) == SVT_INT32) {
        std::int32_t v;
        std::memcpy(&v, bytes_ + offset(i), sizeof v);
        return v;
    }
    return (*this)[i].toInt32();
}

const ScriptVariant &InstructionOperands::whole(std::size_t i) const
{
    if (!spilled() && tagAt(i) != wholeTag) {
        Entry e;
        e.tag = wholeTag;
        e.bits = reinterpret_cast<std::uint64_t>(new ScriptVariant((*this)[i]));
        replace(i, e);
    }
    // Tested again, since replace may have just moved every operand out of line.
    if (spilled())
        return *(*list())[i];
    return *held(i);
}

void InstructionOperands::set(std::size_t i, const ScriptVariant &value)
{
    if (i >= size())
        throw std::out_of_range("instruction operand index");
    if (spilled()) {
        *(*list())[i] = value;
    } else if (tagAt(i) == wholeTag) {
        // A held value stays held: its address may be in use.
        *held(i) = value;
    } else {
        // The scalar replaced owns nothing; only the new value may need an allocation.
        replace(i, entryOf(value));
    }
}

void InstructionOperands::push_back(const ScriptVariant &value)
{
    // The byte form counts operands in one byte.
    if (size() == 255)
        throw std::length_error("more than 255 instruction operands");
    if (spilled()) {
        list()->push_back(std::make_unique<ScriptVariant>(value));
    } else {
        append(entryOf(value));
    }
}

void InstructionOperands::resize(std::size_t n)
{
    if (n > 255)
        throw std::length_error("more than 255 instruction operands");
    if (n < size()) {
        // Rebuilt from the values kept: shrinking is rare (a foreign stream).
        InstructionOperands kept;
        // Pushing the kept values again also brings a spilled set back inline where they fit.
        for (std::size_t i = 0; i < n; ++i)
            kept.push_back((*this)[i]);
        *this = std::move(kept);
        return;
    }
    const ScriptVariant undefined;
    while (size() < n)
        push_back(undefined);
}

void InstructionOperands::clear()
{
    destroy();
}

void InstructionOperands::writeToByteStream(ByteStream &stream, std::size_t count) const
{
    // A count past the end writes just the operands there are.
    for (std::size_t i = 0; i < count && i < size(); ++i) {
        if (spilled())
            (*list())[i]->writeToByteStream(stream);
        else if (tagAt(i) == wholeTag)
            held(i)->writeToByteStream(stream);
        else
            (*this)[i].writeToByteStream(stream);
    }
}

void InstructionOperands::pushPlainOutOfLine(std::uint8_t tag, std::uint64_t bits)
{
    // A spilled set can hold fewer than four operands, so the limit is checked for both forms.
    if (size() >= inlineCount || tag == wholeTag)
        throw std::length_error("a plain operand past the inline ones");
    if (spilled()) {
        auto v = std::make_unique<ScriptVariant>();
        v->setPlainScalar(bits, static_cast<ScriptVariantType>(tag));
        list()->push_back(std::move(v));
        return;
    }
    // Inline placement was already refused, so this moves the whole set out of line.
    append(plainEntry(tag, bits));
}
