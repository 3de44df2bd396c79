#include "core/values/scriptvariant.h"

#include "core/values/scriptvariant_p.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

using scriptvariant_detail::throwCyclic;

namespace {

// Process-wide value data, built on first use in this order: the shared empty
// value, the type-name table, the name-to-tag map built from that table.
const char *const typeNames[16] = {"bool",   "float32", "float64", "int8",  "uint8",  "int16",
                                   "uint16", "int32",   "uint32",  "int64", "uint64", "*ptr",
                                   "string", "string_char", "array", "map"};

const std::map<std::string, ScriptVariantType> &typesByName()
{
    static const std::map<std::string, ScriptVariantType> byName = [] {
        std::map<std::string, ScriptVariantType> m;
        for (int tag = 0; tag < 16; ++tag)
            m.emplace(typeNames[tag], static_cast<ScriptVariantType>(tag));
        return m;
    }();
    return byName;
}

// Registered during static start-up so that the data exist before threads do.
const bool valueDataReady = (ScriptVariant::emptyValue(), typesByName(), true);

const std::vector<std::string> noNames;

} // namespace

namespace scriptvariant_detail {

void throwCyclic()
{
    throw std::domain_error("cyclic reference.");
}

} // namespace scriptvariant_detail

// --- Construction and copying ------------------------------------------------

ScriptVariant::ScriptVariant() = default;

ScriptVariant::ScriptVariant(ScriptVariantType tag) : tag_(tag)
{
    if (tag == SVT_STRING)
        text_ = std::make_shared<std::string>();
}

ScriptVariant::ScriptVariant(const ScriptVariant &other)
    : tag_(other.tag_),
      changed_(other.changed_),
      charIndex_(other.charIndex_),
      scalar_(other.scalar_),
      pointer_(other.pointer_),
      charText_(other.charText_),
      text_(other.text_),
      elements_(other.elements_),
      map_(other.map_ ? std::make_unique<MapData>(*other.map_) : nullptr)
{
}

ScriptVariant::ScriptVariant(ScriptVariant &&other) noexcept = default;

ScriptVariant &ScriptVariant::assignShared(const ScriptVariant &other)
{
    if (this != &other) {
        // Through a copy: `other` may live inside this value's elements.
        ScriptVariant copy(other);
        swap(copy);
    }
    return *this;
}

ScriptVariant &ScriptVariant::operator=(ScriptVariant &&other) noexcept
{
    if (this != &other) {
        ScriptVariant moved(std::move(other));
        swap(moved);
    }
    return *this;
}

ScriptVariant::~ScriptVariant() = default;

void ScriptVariant::swap(ScriptVariant &other) noexcept
{
    std::swap(tag_, other.tag_);
    std::swap(changed_, other.changed_);
    std::swap(scalar_, other.scalar_);
    std::swap(pointer_, other.pointer_);
    charText_.swap(other.charText_);
    std::swap(charIndex_, other.charIndex_);
    text_.swap(other.text_);
    elements_.swap(other.elements_);
    map_.swap(other.map_);
}

std::string ScriptVariant::typeName(int tag)
{
    return (tag >= 0 && tag < 16) ? typeNames[tag] : "UNDEFINED";
}

ScriptVariantType ScriptVariant::typeFromName(const std::string &name)
{
    const auto &byName = typesByName();
    auto it = byName.find(name);
    return it == byName.end() ? SVT_UNDEFINED : it->second;
}

void *ScriptVariant::scalarData()
{
    return tag_ <= SVT_UINT64 ? &scalar_ : nullptr;
}

const void *ScriptVariant::scalarData() const
{
    return tag_ <= SVT_UINT64 ? &scalar_ : nullptr;
}

const ScriptVariant &ScriptVariant::emptyValue()
{
    static const ScriptVariant empty;
    return empty;
}

void ScriptVariant::clearOverlay()
{
    scalar_ = Scalar{};
    pointer_ = AddressPtr{};
    charText_.reset();
    charIndex_ = 0;
}

// --- Arrays ------------------------------------------------------------------

namespace {

// Handed out by the changing lookups when nothing is found, so that a write
// through the result can never alter the shared empty value (which all
// threads read).
ScriptVariant &scratchValue()
{
    thread_local ScriptVariant scratch;
    scratch = ScriptVariant();
    return scratch;
}

} // namespace

void ScriptVariant::appendElement(const ScriptVariant &value)
{
    tag_ = SVT_ARRAY;
    elements_.push_back(value);
}

void ScriptVariant::resizeArray(std::size_t n)
{
    tag_ = SVT_ARRAY;
    elements_.resize(n);
}

ScriptVariant &ScriptVariant::element(std::size_t i)
{
    if (tag_ == SVT_ARRAY && i < elements_.size())
        return elements_[i];
    return scratchValue();
}

const ScriptVariant &ScriptVariant::element(std::size_t i) const
{
    if (tag_ == SVT_ARRAY && i < elements_.size())
        return elements_[i];
    return emptyValue();
}

// --- Maps --------------------------------------------------------------------

ScriptVariant::MapData &ScriptVariant::mapData()
{
    if (!map_)
        map_ = std::make_unique<MapData>();
    return *map_;
}

ScriptVariant &ScriptVariant::member(const std::string &name)
{
    tag_ = SVT_MAP;
    MapData &m = mapData();
    auto found = m.members.lower_bound(name);
    if (found != m.members.end() && found->first == name)
        return found->second;
    m.order.push_back(name);
    return m.members.emplace_hint(found, name, ScriptVariant())->second;
}

const ScriptVariant &ScriptVariant::findMember(const std::string &name) const
{
    if (map_) {
        auto found = map_->members.find(name);
        if (found != map_->members.end())
            return found->second;
    }
    return emptyValue();
}

const std::vector<std::string> &ScriptVariant::memberNames() const
{
    return map_ ? map_->order : noNames;
}

std::size_t ScriptVariant::memberCount() const
{
    return map_ ? map_->members.size() : 0;
}

void ScriptVariant::clearMap()
{
    tag_ = SVT_MAP;
    if (map_) {
        map_->members.clear();
        map_->order.clear();
    }
}

// --- Pointers ----------------------------------------------------------------

void ScriptVariant::setPointer(std::vector<ScriptVariant> *values, std::uint32_t offset, int count,
                               bool collapse)
{
    AddressPtr p;
    p.values = values;
    p.offset = offset;
    std::uint32_t n = count == -1 ? static_cast<std::uint32_t>(values ? values->size() : 0)
                                  : static_cast<std::uint32_t>(count);
    p.maxOffset = offset + n - 1; // a count of 0 wraps, as callers expect
    setPointerChecked(p, collapse);
}

void ScriptVariant::setPointerChecked(const AddressPtr &pointer, bool collapse)
{
    const bool wasPointer = tag_ == SVT_POINTER;
    tag_ = SVT_POINTER;
    if (pointer.offset > pointer.maxOffset)
        throw std::domain_error("Pointer has offset " + std::to_string(pointer.offset) +
                                " with max offset " + std::to_string(pointer.maxOffset));
    ScriptVariant *t = &pointer.target(0);
    if (t == this)
        throwCyclic();
    AddressPtr chosen = pointer;
    if (collapse) {
        // Pointers made without collapse may chain or even cycle. A chain
        // that leads back here goes on through this value's old pointer; a
        // value that was no pointer would end up designating itself.
        followChain(t, 0, -1, [&](ScriptVariant *p) {
            chosen = p->pointer_;
            if (&chosen.target(0) == this && !wasPointer)
                throwCyclic();
        });
    }
    clearOverlay();
    pointer_ = chosen;
}

void ScriptVariant::setAddressOf(const ScriptVariant &other)
{
    changed_ = true;
    if (other.tag_ != SVT_POINTER)
        throw std::domain_error("trying to set address of non-pointer!");
    AddressPtr chosen = other.pointer_;
    followChain(&chosen.target(0), 0, -1, [&](ScriptVariant *p) { chosen = p->pointer_; });
    tag_ = SVT_POINTER;
    clearOverlay();
    pointer_ = chosen;
}

void ScriptVariant::offsetPointer(int n)
{
    if (tag_ != SVT_POINTER)
        return;
    AddressPtr moved = pointer_;
    moved.offset += static_cast<std::uint32_t>(n);
    setPointerChecked(moved, true);
}

ScriptVariant &ScriptVariant::deref(std::uint32_t i, int levels)
{
    if (levels == 0 || tag_ != SVT_POINTER)
        return *this;
    return *followChain(&pointer_.target(i), 1, levels - 1, passPointer);
}

const ScriptVariant &ScriptVariant::deref(std::uint32_t i, int levels) const
{
    return const_cast<ScriptVariant *>(this)->deref(i, levels);
}

void ScriptVariant::setStringChar(const ScriptVariant &source, int i)
{
    // Read the source first: it may be this very value.
    std::shared_ptr<std::string> text;
    if (source.tag_ == SVT_STRING && source.text_ && i >= 0 &&
        static_cast<std::size_t>(i) < source.text_->size())
        text = source.text_;
    tag_ = SVT_STRING_CHAR;
    clearOverlay();
    if (text) {
        charText_ = std::move(text);
        charIndex_ = static_cast<std::uint32_t>(i);
    }
}

void ScriptVariant::detachText()
{
    if (tag_ == SVT_STRING && text_ && text_.use_count() > 1)
        text_ = std::make_shared<std::string>(*text_);
}

bool ScriptVariant::hasChar() const
{
    // The text may have been shortened in place since.
    return charText_ && charIndex_ < charText_->size();
}

char ScriptVariant::charValue() const
{
    return hasChar() ? (*charText_)[charIndex_] : 0;
}

void ScriptVariant::setChar(char c)
{
    if (hasChar())
        (*charText_)[charIndex_] = c;
}

// --- Equality ----------------------------------------------------------------

bool ScriptVariant::operator==(const ScriptVariant &other) const
{
    if (tag_ != other.tag_)
        return false;
    switch (tag_) {
    case SVT_BOOL:
    case SVT_INT8:
    case SVT_UINT8:
        return scalar_.u8 == other.scalar_.u8;
    case SVT_FLOAT32:
        return scalar_.f == other.scalar_.f;
    case SVT_FLOAT64:
        return scalar_.d == other.scalar_.d;
    case SVT_INT16:
    case SVT_UINT16:
        return scalar_.u16 == other.scalar_.u16;
    case SVT_INT32:
    case SVT_UINT32:
        return scalar_.u32 == other.scalar_.u32;
    case SVT_INT64:
    case SVT_UINT64:
        return scalar_.u64 == other.scalar_.u64;
    case SVT_STRING: {
        static const std::string none;
        return (text_ ? *text_ : none) == (other.text_ ? *other.text_ : none);
    }
    case SVT_STRING_CHAR:
        return hasChar() && other.hasChar() && charValue() == other.charValue();
    case SVT_ARRAY:
        return elements_ == other.elements_;
    case SVT_MAP: {
        if (memberCount() != other.memberCount())
            return false;
        if (!map_ || !other.map_)
            return true; // both empty
        return map_->members == other.map_->members;
    }
    default:
        return false;
    }
}
