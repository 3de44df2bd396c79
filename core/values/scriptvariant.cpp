/*
 * Manages the storage behind a tagged value. The overlay holds a scalar, a pointer's container or
 * a counted character source, while heavy_ holds either a shared text or an aggregate, and parts_
 * records which of these are present. Copies share texts by count but duplicate elements and
 * members. The tag is kept apart from the parts, so a value can still hold elements or a text
 * after its kind has changed. New pointers are checked and followed to the end of their chain
 * first, and the overlay is written last.
 */
#include "core/values/scriptvariant.h"

#include "core/values/scriptvariant_p.h"
#include "core/values/slotarea.h"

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

// --- Owned parts --------------------------------------------------------------

ScriptVariant::Aggregate::Aggregate(const Aggregate &other)
    : text(other.text),
      elements(other.elements),
      map(other.map)
{
    // Taken in the body, after the elements and the map are copied: if one of those copies throws,
    // no count has been taken that the destructor, which would not run, had to give back.
    retainText(text);
}

ScriptVariant::Aggregate::~Aggregate()
{
    releaseText(text);
}

// textPart and aggregatePart both describe heavy_, so at most one of them is set; a value with an
// aggregate keeps its text inside it.
ScriptVariant::SharedText *ScriptVariant::sharedText() const
{
    if (parts_ & textPart)
        return static_cast<SharedText *>(heavy_);
    if (parts_ & aggregatePart)
        return static_cast<Aggregate *>(heavy_)->text;
    return nullptr;
}

const std::string *ScriptVariant::textObject() const
{
    const SharedText *text = sharedText();
    return text ? &text->text : nullptr;
}

void ScriptVariant::replaceText(SharedText *text)
{
    // With an aggregate heavy_ and the bits of parts_ stay as they are and only the text inside is
    // exchanged. Without one, a null `text` also clears textPart, so that the bit never stands for
    // a null heavy_.
    if (parts_ & aggregatePart) {
        Aggregate *a = static_cast<Aggregate *>(heavy_);
        releaseText(a->text);
        a->text = text;
        return;
    }
    if (parts_ & textPart)
        releaseText(static_cast<SharedText *>(heavy_));
    heavy_ = text;
    parts_ = text ? (parts_ | textPart) : (parts_ & ~textPart);
}

void ScriptVariant::setText(std::string text)
{
    replaceText(new SharedText(std::move(text)));
}

// The result refers to the shared text object itself, so a write through it is seen by every value
// that shares the text.
std::string &ScriptVariant::ownText()
{
    if (!sharedText())
        setText(std::string());
    return sharedText()->text;
}

ScriptVariant::Aggregate *ScriptVariant::aggregate() const
{
    return (parts_ & aggregatePart) ? static_cast<Aggregate *>(heavy_) : nullptr;
}

ScriptVariant::Aggregate &ScriptVariant::ownAggregate()
{
    if (Aggregate *a = aggregate())
        return *a;
    // Allocated before any field changes, so a failed allocation leaves the value as it was. An
    // existing text then moves into the aggregate together with its count, which therefore needs
    // no change.
    auto *a = new Aggregate;
    if (parts_ & textPart)
        a->text = static_cast<SharedText *>(heavy_);
    heavy_ = a;
    parts_ = (parts_ & ~textPart) | aggregatePart;
    return *a;
}

const std::vector<ScriptVariant> &ScriptVariant::elements() const
{
    // Stands in for values without an aggregate, so that reading never has to create one.
    static const std::vector<ScriptVariant> none;
    const Aggregate *a = aggregate();
    return a ? a->elements : none;
}

std::vector<ScriptVariant> &ScriptVariant::ownElements()
{
    return ownAggregate().elements;
}

const ScriptVariant::MapData *ScriptVariant::mapIfAny() const
{
    const Aggregate *a = aggregate();
    return a ? &a->map : nullptr;
}

void ScriptVariant::releaseOwned()
{
    // Tested apart from the other two because the character source lies in the overlay and can be
    // present together with a text or an aggregate. The bits and pointers are not reset
    // afterwards, so this has to be the last thing done to a value.
    if (parts_ & charPart)
        releaseText(overlay_.charText);
    if (parts_ & textPart)
        releaseText(static_cast<SharedText *>(heavy_));
    else if (parts_ & aggregatePart)
        delete static_cast<Aggregate *>(heavy_);
}

ScriptVariant &ScriptVariant::checkedTarget(std::uint32_t i) const
{
    return pointer().target(i);
}

ScriptVariant *ScriptVariant::areaTarget() const
{
    auto *area = static_cast<SlotArea *>(overlay_.container);
    return area && offset_ < area->size() ? area->held(offset_) : nullptr;
}

const ScriptVariant &ScriptVariant::areaRead() const
{
    auto *area = static_cast<SlotArea *>(overlay_.container);
    if (!area || offset_ >= area->size())
        return pointerTarget(0); // reports it as any other read past the end
    if (const ScriptVariant *held = area->held(offset_))
        return *held;
    thread_local ScriptVariant read;
    read = area->value(offset_);
    return read;
}

bool ScriptVariant::offsetAreaPointer(int n)
{
    auto *area = static_cast<SlotArea *>(overlay_.container);
    // Unsigned wrapping carries a negative n: offset 5 with n = -2 gives 3. Offset 1 with n = -2
    // gives 0xffffffff, which the next test refuses.
    const std::uint32_t moved = offset_ + static_cast<std::uint32_t>(n);
    if (moved > maxOffset_ || moved >= area->size())
        return false;
    // A slot held as a raw scalar is neither this value nor a pointer.
    const ScriptVariant *t = area->held(moved);
    if (t && (t == this || t->tag_ == SVT_POINTER))
        return false;
    charIndex_ = 0;
    offset_ = moved;
    return true;
}

// --- Construction and copying ------------------------------------------------

ScriptVariant::ScriptVariant() = default;

ScriptVariant::ScriptVariant(ScriptVariantType tag) : tag_(tag)
{
    if (tag == SVT_STRING)
        setText(std::string());
}

// copyPlain() has already copied parts_, so the value claims owned parts it does not have yet. The
// bits for heavy_ are cleared and set again only once that part is really held; the character
// source came over with the overlay and lacks only its count.
void ScriptVariant::copyOwned(const ScriptVariant &other)
{
    // Elements and members are copied, texts shared. The overlay's count is
    // taken last: nothing after it can throw.
    parts_ &= ~(textPart | aggregatePart);
    if (other.parts_ & aggregatePart) {
        heavy_ = new Aggregate(*static_cast<const Aggregate *>(other.heavy_));
        parts_ |= aggregatePart;
    } else if (other.parts_ & textPart) {
        heavy_ = other.heavy_;
        retainText(static_cast<SharedText *>(heavy_));
        parts_ |= textPart;
    }
    if (parts_ & charPart)
        retainText(overlay_.charText);
}

ScriptVariant &ScriptVariant::assignShared(const ScriptVariant &other)
{
    if (this != &other) {
        // Through a copy: `other` may live inside this value's elements.
        ScriptVariant copy(other);
        // The old parts leave with `copy` and are released at the end of the block. If making the
        // copy throws, this value has not been touched.
        swap(copy);
    }
    return *this;
}

ScriptVariant &ScriptVariant::operator=(ScriptVariant &&other) noexcept
{
    if (this != &other) {
        // The source gives up its parts before this value's old ones are released. Moving an
        // element of this array into the array itself therefore works, where releasing the old
        // elements first would destroy the source.
        ScriptVariant moved(std::move(other));
        swap(moved);
    }
    return *this;
}

// Exchanges every field, the changed flag included, so both assignments carry that flag over. No
// count changes, as each text keeps as many holders as before. A field added to the class has to
// be added here too.
void ScriptVariant::swap(ScriptVariant &other) noexcept
{
    std::swap(tag_, other.tag_);
    std::swap(changed_, other.changed_);
    std::swap(parts_, other.parts_);
    std::swap(charIndex_, other.charIndex_);
    std::swap(overlay_, other.overlay_);
    std::swap(offset_, other.offset_);
    std::swap(maxOffset_, other.maxOffset_);
    std::swap(heavy_, other.heavy_);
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
    // Relies on the scalar kinds being the lowest tags, from 0 to SVT_UINT64 (10).
    return tag_ <= SVT_UINT64 ? &overlay_.scalar : nullptr;
}

const void *ScriptVariant::scalarData() const
{
    return tag_ <= SVT_UINT64 ? &overlay_.scalar : nullptr;
}

const ScriptVariant &ScriptVariant::emptyValue()
{
    static const ScriptVariant empty;
    return empty;
}

void ScriptVariant::clearOverlay()
{
    // The character source is the only overlay content with a count to give back; a container is
    // merely forgotten, since a pointer does not own it. What heavy_ holds is left alone.
    if (parts_ & charPart)
        releaseText(overlay_.charText);
    parts_ &= ~(valuesPart | refsPart | areaPart | charPart);
    overlay_ = Overlay{};
    offset_ = 0;
    maxOffset_ = 0;
    charIndex_ = 0;
}

// A pointer with more containers keeps the references, which win, then
// the area.
void ScriptVariant::storePointer(const AddressPtr &pointer)
{
    // Has to come first: it gives back the count of a character source that the container would
    // overwrite, and clears the old container bit so that just one is set afterwards.
    clearOverlay();
    if (pointer.refs) {
        parts_ |= refsPart;
        overlay_.container = pointer.refs;
    } else if (pointer.area) {
        parts_ |= areaPart;
        overlay_.container = pointer.area;
    } else {
        parts_ |= valuesPart;
        overlay_.container = pointer.values;
    }
    offset_ = pointer.offset;
    maxOffset_ = pointer.maxOffset;
}

// --- Arrays ------------------------------------------------------------------

namespace {

// Handed out by the changing lookups when nothing is found, so that a write
// through the result can never alter the shared empty value (which all
// threads read).
ScriptVariant &scratchValue()
{
    thread_local ScriptVariant scratch;
    // Reset at each call, so that nothing written through an earlier result is read back. Two
    // results on one thread are the same object.
    scratch = ScriptVariant();
    return scratch;
}

} // namespace

void ScriptVariant::appendElement(const ScriptVariant &value)
{
    // Only the tag changes here: elements still held from an earlier time as an array stay, and
    // the new one goes after them.
    tag_ = SVT_ARRAY;
    if (aggregate()) {
        ownElements().push_back(value); // `value` may be one of them
        return;
    }
    ScriptVariant copy(value); // `value` may be this very value
    ownElements().push_back(std::move(copy));
}

void ScriptVariant::resizeArray(std::size_t n)
{
    tag_ = SVT_ARRAY;
    // A size of 0 without an aggregate needs no allocation, as such a value already counts 0
    // elements. Growing adds undefined values.
    if (n > 0 || aggregate())
        ownElements().resize(n);
}

std::size_t ScriptVariant::arraySize() const
{
    return elements().size();
}

ScriptVariant &ScriptVariant::element(std::size_t i)
{
    // The tag is tested as well because arraySize() also counts elements left over under another
    // kind.
    if (tag_ == SVT_ARRAY && i < arraySize())
        return ownElements()[i];
    return scratchValue();
}

const ScriptVariant &ScriptVariant::element(std::size_t i) const
{
    if (tag_ == SVT_ARRAY && i < arraySize())
        return elements()[i];
    return emptyValue();
}

// --- Maps --------------------------------------------------------------------

ScriptVariant::MapData &ScriptVariant::mapData()
{
    return ownAggregate().map;
}

ScriptVariant &ScriptVariant::member(const std::string &name)
{
    tag_ = SVT_MAP;
    MapData &m = mapData();
    // Gives either the member or the place where it belongs, which then serves as the hint for the
    // insertion below.
    auto found = m.members.lower_bound(name);
    if (found != m.members.end() && found->first == name)
        return found->second;
    // Reached only for a new name, so a repeated lookup does not list it again or change its place
    // in the order.
    m.order.push_back(name);
    return m.members.emplace_hint(found, name, ScriptVariant())->second;
}

const ScriptVariant &ScriptVariant::findMember(const std::string &name) const
{
    if (const MapData *m = mapIfAny()) {
        auto found = m->members.find(name);
        if (found != m->members.end())
            return found->second;
    }
    return emptyValue();
}

const std::vector<std::string> &ScriptVariant::memberNames() const
{
    const MapData *m = mapIfAny();
    return m ? m->order : noNames;
}

std::size_t ScriptVariant::memberCount() const
{
    const MapData *m = mapIfAny();
    return m ? m->members.size() : 0;
}

void ScriptVariant::clearMap()
{
    tag_ = SVT_MAP;
    // The aggregate is kept, along with any elements and text in it; without one the map is empty
    // already.
    if (Aggregate *a = aggregate()) {
        a->map.members.clear();
        a->map.order.clear();
    }
}

// --- Pointers ----------------------------------------------------------------

void ScriptVariant::setPointer(std::vector<ScriptVariant> *values, std::uint32_t offset, int count,
                               bool collapse)
{
    AddressPtr p;
    p.values = values;
    p.offset = offset;
    // Offset 2 with a count of 3 gives a bound of 4. A count of 0 at offset 0 gives 0xffffffff,
    // which leaves only the container's size as a limit; at offset 2 it gives 1, which
    // setPointerChecked() refuses.
    std::uint32_t n = count == -1 ? static_cast<std::uint32_t>(values ? values->size() : 0)
                                  : static_cast<std::uint32_t>(count);
    p.maxOffset = offset + n - 1; // a count of 0 wraps, as callers expect
    setPointerChecked(p, collapse);
}

void ScriptVariant::setPointer(SlotArea *area, std::uint32_t offset, int count, bool collapse)
{
    AddressPtr p;
    p.area = area;
    p.offset = offset;
    std::uint32_t n = count == -1 ? (area ? area->size() : 0) : static_cast<std::uint32_t>(count);
    p.maxOffset = offset + n - 1; // a count of 0 wraps, as for a vector
    setPointerChecked(p, collapse);
}

void ScriptVariant::setPointerChecked(const AddressPtr &pointer, bool collapse)
{
    // Kept because the next line overwrites the tag, and the walk below must tell an old pointer
    // from a value that has only just become one. The overlay is written at the very end, so after
    // a throw the value is a pointer with its former overlay.
    const bool wasPointer = tag_ == SVT_POINTER;
    tag_ = SVT_POINTER;
    if (pointer.offset > pointer.maxOffset)
        throw std::domain_error("Pointer has offset " + std::to_string(pointer.offset) +
                                " with max offset " + std::to_string(pointer.maxOffset));
    // A slot an area holds as a raw scalar (null here) designates nothing
    // further and is taken in place.
    ScriptVariant *t = pointer.heldTarget(0);
    if (t == this)
        throwCyclic();
    AddressPtr chosen = pointer;
    if (collapse) {
        // Pointers made without collapse may chain or even cycle. A chain
        // that leads back here goes on through this value's old pointer; a
        // value that was no pointer would end up designating itself. The
        // walk ends at a slot held as a raw scalar.
        for (int follows = 0; t && t->tag_ == SVT_POINTER;) {
            // Up to 32 pointers are followed; a 33rd in a row throws.
            if (++follows > defaultDepth)
                scriptvariant_detail::throwCyclic();
            // Offset and bound both come from the pointer followed last, so a collapsed pointer
            // later moves within that pointer's range, not within the one given to this call.
            chosen = t->pointer();
            t = chosen.heldTarget(0);
            if (t == this && !wasPointer)
                throwCyclic();
        }
    }
    storePointer(chosen);
}

void ScriptVariant::setAddressOf(const ScriptVariant &other)
{
    // Set before the check, so it stays set even when the call throws.
    changed_ = true;
    if (other.tag_ != SVT_POINTER)
        throw std::domain_error("trying to set address of non-pointer!");
    // A copy of the pointer part, so `other` may be this very value.
    AddressPtr chosen = other.pointer();
    // The visitor replaces `chosen` at each pointer on the way, so it ends as the pointer part of
    // the last one: with `other` pointing to b and b to a number, that is b's container and
    // offset.
    followChain(&chosen.target(0), 0, -1, [&](ScriptVariant *p) { chosen = p->pointer(); });
    tag_ = SVT_POINTER;
    storePointer(chosen);
}

void ScriptVariant::offsetPointer(int n)
{
    if (tag_ != SVT_POINTER)
        return;
    AddressPtr moved = pointer();
    moved.offset += static_cast<std::uint32_t>(n);
    // Collapsing applies to the new place too: when the slot there holds a pointer, this value
    // takes over the end of that chain, and the next step moves from there.
    setPointerChecked(moved, true);
}

ScriptVariant &ScriptVariant::deref(std::uint32_t i, int levels)
{
    if (levels == 0 || tag_ != SVT_POINTER)
        return *this;
    // The first pointer is followed here with index i, so the walk starts with one follow counted
    // and one level fewer. The default of -1 becomes -2, so any negative number has to mean no
    // limit.
    return *followChain(&pointerTarget(i), 1, levels - 1, passPointer);
}

const ScriptVariant &ScriptVariant::deref(std::uint32_t i, int levels) const
{
    return const_cast<ScriptVariant *>(this)->deref(i, levels);
}

void ScriptVariant::setStringChar(const ScriptVariant &source, int i)
{
    // Read the source first: it may be this very value.
    SharedText *text = source.tag_ == SVT_STRING ? source.sharedText() : nullptr;
    if (!text || i < 0 || static_cast<std::size_t>(i) >= text->text.size())
        text = nullptr;
    // This count belongs to the overlay, apart from the one heavy_ may hold: a text value turned
    // into a character of its own text holds two.
    retainText(text);
    tag_ = SVT_STRING_CHAR;
    clearOverlay();
    if (text) {
        parts_ |= charPart;
        overlay_.charText = text;
        charIndex_ = static_cast<std::uint32_t>(i);
    }
}

void ScriptVariant::appendText(std::string_view text)
{
    SharedText *own = sharedText();
    // Character references are counted as well, so a count of 1 means that no other value can see
    // the text change in place.
    if (own && __atomic_load_n(&own->uses, __ATOMIC_RELAXED) == 1) {
        own->text.append(text);
        return;
    }
    // The old text is released only in setText(), after both pieces have been copied, so `text`
    // may be a view into it.
    std::string sum;
    sum.reserve((own ? own->text.size() : 0) + text.size());
    if (own)
        sum.append(own->text);
    sum.append(text);
    setText(std::move(sum));
}

void ScriptVariant::detachText()
{
    const SharedText *text = sharedText();
    // A character reference made earlier counts as a sharer too: it stays with the old text
    // object, and this value moves to a new one.
    if (tag_ == SVT_STRING && text && __atomic_load_n(&text->uses, __ATOMIC_RELAXED) > 1)
        setText(text->text);
}

bool ScriptVariant::hasChar() const
{
    // The text may have been shortened in place since.
    return (parts_ & charPart) && charIndex_ < overlay_.charText->text.size();
}

char ScriptVariant::charValue() const
{
    // A 0 can also be a real character of the text; hasChar() tells the two apart.
    return hasChar() ? overlay_.charText->text[charIndex_] : 0;
}

void ScriptVariant::setChar(char c)
{
    // Writes into the text object in place, so every value sharing it sees the new character,
    // unless detachText() separated them before the reference was made.
    if (hasChar())
        overlay_.charText->text[charIndex_] = c;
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
        return overlay_.scalar.u8 == other.overlay_.scalar.u8;
    case SVT_FLOAT32:
        // Compared as numbers, not as bits: 0.0 equals -0.0, and a NaN differs even from itself.
        return overlay_.scalar.f == other.overlay_.scalar.f;
    case SVT_FLOAT64:
        return overlay_.scalar.d == other.overlay_.scalar.d;
    case SVT_INT16:
    case SVT_UINT16:
        return overlay_.scalar.u16 == other.overlay_.scalar.u16;
    case SVT_INT32:
    // Signed and unsigned integers of one width can share a compare, since equal bits mean equal
    // values within one tag.
    case SVT_UINT32:
        return overlay_.scalar.u32 == other.overlay_.scalar.u32;
    case SVT_INT64:
    case SVT_UINT64:
        return overlay_.scalar.u64 == other.overlay_.scalar.u64;
    case SVT_STRING: {
        // Stands for the text of a value that holds no text object, which thus equals an empty
        // text.
        static const std::string none;
        const std::string *mine = textObject();
        const std::string *theirs = other.textObject();
        return (mine ? *mine : none) == (theirs ? *theirs : none);
    }
    case SVT_STRING_CHAR:
        // Two values without a designated character are unequal, although charValue() gives 0 for
        // both.
        return hasChar() && other.hasChar() && charValue() == other.charValue();
    case SVT_ARRAY:
        // Elements are compared with this same operator, so an array holding a pointer or an
        // undefined value differs even from its own copy.
        return elements() == other.elements();
    case SVT_MAP: {
        if (memberCount() != other.memberCount())
            return false;
        const MapData *mine = mapIfAny();
        const MapData *theirs = other.mapIfAny();
        // The counts are equal here, so a side without map data means that both have 0 members.
        if (!mine || !theirs)
            return true; // both empty
        // The order in which members were added is not compared, only names and values.
        return mine->members == theirs->members;
    }
    default:
        return false;
    }
}
