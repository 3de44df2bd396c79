#pragma once

#include "core/values/addressptr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class ByteStream;

// The kind of a ScriptVariant. The numbers travel in the byte form and must
// not change; ScriptVariant::typeName's table follows this order.
enum ScriptVariantType : std::uint8_t {
    SVT_BOOL = 0,
    SVT_FLOAT32 = 1,
    SVT_FLOAT64 = 2,
    SVT_INT8 = 3,
    SVT_UINT8 = 4,
    SVT_INT16 = 5,
    SVT_UINT16 = 6,
    SVT_INT32 = 7,
    SVT_UINT32 = 8,
    SVT_INT64 = 9,
    SVT_UINT64 = 10,
    SVT_POINTER = 11,
    SVT_STRING = 12,
    SVT_STRING_CHAR = 13,
    SVT_ARRAY = 14,
    SVT_MAP = 15,
    SVT_UNDEFINED = 16,
    // As a setter's tag argument: keep the value's current kind.
    SVT_KEEP = 255
};

// The one dynamically typed value of the system: script variables and their
// elements, remote-call arguments and results, tag values.
//
// A tagged value whose fields for the other kinds keep what they held when
// the tag changes; only the fields of the current tag are meaningful. Texts
// are shared between copies: the setters give a value a new text object,
// while assign() of another kind into a text value writes into the shared
// text object itself, which every copy sees.
//
// Scalars, pointers and string characters share one storage and owned
// parts (texts, elements, members) sit behind one pointer: a value is 32
// bytes, since every stack slot and array element of the script machine is
// one.
//
// Misuse throws std::domain_error with fixed texts ("cyclic reference.",
// "Too large AddressPtr index!", "No valid container found!",
// "trying to set address of non-pointer!", "Pointer has offset N with max
// offset M"); lookups that find nothing give the shared empty value. A value
// and the containers its pointers designate belong to one thread at a time.
class ScriptVariant
{
public:
    // How many pointers a read follows before it reports a cycle.
    static constexpr int defaultDepth = 32;
    // Deepest nesting of arrays and maps that the byte form writer and
    // reader accept and the text form prints.
    static constexpr int maxNesting = 100;

    // Undefined (tag 16).
    ScriptVariant();
    // Tag 12 gets an empty text, tags 0 to 10 zero, tag 11 a pointer to no
    // container, tag 13 a null character; other tags nothing more.
    explicit ScriptVariant(ScriptVariantType tag);
    // Exactly bool (an int must not silently become a bool value).
    template <typename B, typename = std::enable_if_t<std::is_same<B, bool>::value>>
    ScriptVariant(B value) : ScriptVariant()
    {
        setValue(static_cast<bool>(value));
    }
    ScriptVariant(const ScriptVariant &other)
    {
        copyPlain(other);
        if (!other.ownsNothing())
            copyOwned(other);
    }
    // The source keeps its tag and plain fields; its owned parts move.
    ScriptVariant(ScriptVariant &&other) noexcept
    {
        copyPlain(other);
        heavy_ = other.heavy_;
        if (other.parts_ & charPart)
            other.overlay_ = Overlay{};
        other.parts_ &= ~ownedParts;
        other.heavy_ = nullptr;
    }
    ScriptVariant &operator=(const ScriptVariant &other)
    {
        if (ownsNothing() && other.ownsNothing()) {
            // Scalars and pointers, the common case in the script machine:
            // nothing is shared or allocated, so the fields are copied as
            // they stand (other cannot live inside this value).
            copyPlain(other);
            return *this;
        }
        return assignShared(other);
    }
    ScriptVariant &operator=(ScriptVariant &&other) noexcept;
    ~ScriptVariant()
    {
        if (!ownsNothing())
            releaseOwned();
    }

    void swap(ScriptVariant &other) noexcept;

    ScriptVariantType type() const { return tag_; }
    // "bool" ... "map" for tags 0 to 15, "UNDEFINED" for any other.
    static std::string typeName(int tag);
    // The tag whose name is exactly `name`; 16 when none is.
    static ScriptVariantType typeFromName(const std::string &name);
    // The address of the scalar for tags 0 to 10, null for the others.
    void *scalarData();
    const void *scalarData() const;

    // Set by assign() and setAddressOf(); copied with the value.
    bool changed() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }

    // The undefined value that lookups give when they find nothing.
    static const ScriptVariant &emptyValue();

    // --- Arrays ----------------------------------------------------------
    // Both make the value an array.
    void appendElement(const ScriptVariant &value);
    void resizeArray(std::size_t n);
    // Elements held, whatever the tag.
    std::size_t arraySize() const;
    // Element i of an array; otherwise an undefined value (writes to it are
    // lost: the changing form hands out a per-thread scratch value).
    ScriptVariant &element(std::size_t i);
    const ScriptVariant &element(std::size_t i) const;

    // --- Maps ------------------------------------------------------------
    // Makes the value a map; adds an undefined member (last in member order)
    // when there is none of that name.
    ScriptVariant &member(const std::string &name);
    // The member of that name, or the shared empty value (tag not looked at).
    const ScriptVariant &findMember(const std::string &name) const;
    // Names in the order they were first added.
    const std::vector<std::string> &memberNames() const;
    std::size_t memberCount() const;
    // Makes the value an empty map.
    void clearMap();

    // --- Pointers --------------------------------------------------------
    // A pointer into `values` at `offset` that may move up to
    // offset + count - 1 (count -1: the vector's size); then
    // setPointerChecked().
    void setPointer(std::vector<ScriptVariant> *values, std::uint32_t offset, int count = -1,
                    bool collapse = true);
    // The same into an area of slots.
    void setPointer(SlotArea *area, std::uint32_t offset, int count = -1, bool collapse = true);
    // Makes this value a pointer after checking the offset, the target and
    // that it does not designate itself. With collapse a pointer to a
    // pointer becomes a pointer to the end of that chain. The tag is 11 even
    // when a check throws.
    void setPointerChecked(const AddressPtr &pointer, bool collapse = true);
    // This value becomes a pointer to the end of `other`'s chain; `other`
    // must be a pointer.
    void setAddressOf(const ScriptVariant &other);
    // Moves a pointer by n elements (checked, collapsed); other kinds stay.
    void offsetPointer(int n);
    // Follows up to `levels` pointers (-1: to the first non-pointer), the
    // first with index i. More than defaultDepth pointers in a row throw
    // "cyclic reference.".
    ScriptVariant &deref(std::uint32_t i = 0, int levels = -1);
    const ScriptVariant &deref(std::uint32_t i = 0, int levels = -1) const;
    std::uint32_t pointerOffset() const { return tag_ == SVT_POINTER ? offset_ : 0; }
    // The pointer part: one container (references when it was given both),
    // the offset and its bound; no container when the value holds none.
    AddressPtr pointer() const
    {
        AddressPtr p;
        if (parts_ & valuesPart)
            p.values = static_cast<std::vector<ScriptVariant> *>(overlay_.container);
        else if (parts_ & refsPart)
            p.refs = static_cast<std::vector<ScriptVariant *> *>(overlay_.container);
        else if (parts_ & areaPart)
            p.area = static_cast<SlotArea *>(overlay_.container);
        p.offset = offset_;
        p.maxOffset = maxOffset_;
        return p;
    }
    // Makes the value designate character i of source's text (it keeps that
    // text alive); a null character unless source is a text and
    // 0 <= i < its length.
    void setStringChar(const ScriptVariant &source, int i);
    // Gives a text value a text object of its own when copies share it:
    // character references made from it afterwards write into this value
    // alone (copy on write). Other kinds stay as they are.
    void detachText();
    // The designated character; 0 when there is none.
    bool hasChar() const;
    char charValue() const;

    // Pointers and undefined values equal nothing, not even themselves.
    bool operator==(const ScriptVariant &other) const;
    bool operator!=(const ScriptVariant &other) const { return !(*this == other); }

    // --- Conversions (follow at most `depth` pointers) -------------------
    bool toBool(int depth = defaultDepth) const;
    float toFloat(int depth = defaultDepth) const;
    double toDouble(int depth = defaultDepth) const;
    std::int8_t toInt8(int depth = defaultDepth) const;
    std::uint8_t toUInt8(int depth = defaultDepth) const;
    std::int16_t toInt16(int depth = defaultDepth) const;
    std::uint16_t toUInt16(int depth = defaultDepth) const;
    std::int32_t toInt32(int depth = defaultDepth) const;
    std::uint32_t toUInt32(int depth = defaultDepth) const;
    std::int64_t toInt64(int depth = defaultDepth) const;
    std::uint64_t toUInt64(int depth = defaultDepth) const;
    // The text of a text value, the text form of a number, empty for
    // arrays, maps and undefined values.
    std::string toString(int depth = defaultDepth) const;
    // The text toString() gives when the value, through its pointers, is a
    // text value: without a copy. Null for any other value.
    const std::string *stringText(int depth = defaultDepth) const;

    // Setters: the tag argument SVT_KEEP keeps the current kind (an
    // undefined value takes the native type's kind); other tags below 16
    // change it. The changed flag is not touched.
    void setValue(bool v, std::uint8_t tag = SVT_KEEP);
    void setValue(float v, std::uint8_t tag = SVT_KEEP);
    void setValue(double v, std::uint8_t tag = SVT_KEEP);
    void setValue(std::int8_t v, std::uint8_t tag = SVT_KEEP);
    void setValue(std::uint8_t v, std::uint8_t tag = SVT_KEEP);
    void setValue(std::int16_t v, std::uint8_t tag = SVT_KEEP);
    void setValue(std::uint16_t v, std::uint8_t tag = SVT_KEEP);
    void setValue(std::int32_t v, std::uint8_t tag = SVT_KEEP);
    void setValue(std::uint32_t v, std::uint8_t tag = SVT_KEEP);
    void setValue(long v, std::uint8_t tag = SVT_KEEP);
    void setValue(unsigned long v, std::uint8_t tag = SVT_KEEP);
    void setValue(long long v, std::uint8_t tag = SVT_KEEP);
    void setValue(unsigned long long v, std::uint8_t tag = SVT_KEEP);
    void setValue(const std::string &v, std::uint8_t tag = SVT_KEEP);
    // Makes this a text value holding `text`, taken over without a copy;
    // the changed flag is not touched.
    void takeText(std::string &&text);
    // A literal must not pick the bool overload.
    void setValue(const char *v, std::uint8_t tag = SVT_KEEP) { setValue(std::string(v ? v : ""), tag); }

    // Gives this value other's value in this value's own kind; sets changed.
    void assign(const ScriptVariant &other);
    // Changes the kind, keeping the value as far as the new kind holds it.
    void convertTo(std::uint8_t tag);
    // The text form: numbers with 15 significant digits, arrays "[ 1, 2 ]",
    // maps "{ a: 1 }", with the type name first when withType is set.
    std::string toText(bool withType = false, bool withAddress = false,
                       int depth = defaultDepth) const;
    // Reads a text into the current kind; false (value unchanged) for
    // arrays, maps and undefined values.
    bool fromText(const std::string &text);

    // --- Byte form ---------------------------------------------------------
    // Appends the value's byte form: a tag byte and the payload. A value
    // whose arrays and maps nest deeper than maxNesting is refused whole:
    // nothing is written and the result is false, as the reader would
    // refuse it.
    bool writeToByteStream(ByteStream &stream) const;
    // Whether the value's arrays and maps nest no deeper than maxNesting,
    // so that its byte form is written and reads back whole.
    bool fitsByteForm() const;
    // Replaces this value (all but the changed flag) with the next value of
    // the stream. False when the input is broken: a text or name that cannot
    // be read, a count the remaining bytes cannot hold, nesting deeper than
    // maxNesting or a container cut short. A scalar cut short leaves zero,
    // sets the stream's failure flag and still gives true.
    bool readFromByteStream(ByteStream &stream);
    // Bytes of the byte form as the remote-call frame counts them: exact
    // for scalars, pointers, arrays, maps and undefined values; a top-level
    // text counts 1 + its length, a string character 1.
    std::size_t byteSize() const;

    // --- Fast paths for the script machine's inner loop ------------------
    // Each does exactly what the general member does for the values it
    // accepts; the callers check the stated conditions and take the
    // general member otherwise.

    // True when the value holds no text, character source, elements or
    // members: copying it copies plain fields only.
    bool ownsNothing() const { return (parts_ & ownedParts) == 0; }
    // True for a text value holding its text alone, no elements or
    // members: what assigning it a text leaves.
    bool plainText() const { return tag_ == SVT_STRING && (parts_ & ownedParts & ~textPart) == 0; }
    // Gives a plainText() value what assigning it its sum with `text`
    // gives: appended in place when no other value shares its text object,
    // else in a text object of its own. The changed flag is not touched.
    void appendText(std::string_view text);
    // The value a pointer designates at its offset when that is an element
    // of a vector of values or a slot of an area held as a value (out of
    // line); null for reference tables, an offset past the end and a slot
    // held as a raw scalar (the checked walk decides those).
    ScriptVariant *directTarget() const
    {
        if (tag_ != SVT_POINTER)
            return nullptr;
        if (!(parts_ & valuesPart))
            return (parts_ & areaPart) ? areaTarget() : nullptr;
        auto *values = static_cast<std::vector<ScriptVariant> *>(overlay_.container);
        if (!values || offset_ >= values->size())
            return nullptr;
        return &(*values)[offset_];
    }
    // Whether this is a pointer into `area`.
    bool pointsInto(const SlotArea *area) const
    {
        return tag_ == SVT_POINTER && (parts_ & areaPart) && overlay_.container == area;
    }
    // The scalar of a value whose tag is T's own (bool, float, double or
    // the fixed-width integer of that tag).
    template <typename T> T plainScalar() const
    {
        if constexpr (std::is_same<T, bool>::value) {
            return overlay_.scalar.b != 0;
        } else {
            T v;
            std::memcpy(&v, &overlay_.scalar, sizeof v);
            return v;
        }
    }
    // True for a bool or number that owns nothing and has no character
    // designation or pointer part: storePlainScalar() then does all that
    // setPlainScalar() with its own tag does.
    bool plainScalarValue() const
    {
        // Without a pointer part the offset and its bound are zero.
        return tag_ <= SVT_UINT64 && parts_ == 0 && charIndex_ == 0;
    }
    // What plainScalarValue() looks at, in one word: it equals a scalar
    // tag just where the value is a plain scalar of that tag.
    std::uint64_t plainKey() const
    {
        // The first word holds the tag, the changed flag, the parts, a
        // padding byte and the character index: one load, the flag and the
        // padding masked out (three loads and two shifts cost element
        // operations a tenth of their time).
        static_assert(offsetof(ScriptVariant, tag_) == 0 && offsetof(ScriptVariant, parts_) == 2 &&
                          offsetof(ScriptVariant, charIndex_) == 4 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
                      "the key's fields lie in the first word");
        std::uint64_t word = 0;
        std::memcpy(&word, static_cast<const void *>(this), sizeof word);
        return word & 0xffffffff00ff00ffu;
    }
    // For a plainScalarValue() whose tag is T's own: setPlainScalar(v,
    // type()) with a single store. The changed flag is not touched.
    template <typename T> void storePlainScalar(T v)
    {
        // One store of the whole scalar: a narrow store over a wide one
        // keeps the next wide load from taking the stored value directly.
        std::uint64_t bits = 0;
        if constexpr (std::is_same<T, bool>::value)
            bits = v ? 1 : 0;
        else
            std::memcpy(&bits, &v, sizeof v);
        std::memcpy(&overlay_.scalar, &bits, sizeof bits);
    }
    // For a value that ownsNothing() and an `other` that does too: what
    // assigning `other` gives, changed flag included, without the checks.
    void setPlainCopy(const ScriptVariant &other) { copyPlain(other); }
    // The owned parts' bits where the first word holds them: a key (see
    // plainKey()) ORed with them passes a test for a scalar's key just
    // where this value also ownsNothing(), so that one compare tests both.
    std::uint64_t ownedKeyBits() const
    {
        std::uint32_t word = 0;
        std::memcpy(&word, static_cast<const void *>(this), sizeof word);
        return word & std::uint32_t{ownedParts} << 16;
    }
    // setPlainCopy(other) for a plainScalarValue() `other`: its bounds are
    // zero, stored rather than read.
    void setPlainScalarCopy(const ScriptVariant &other)
    {
        static_assert(offsetof(ScriptVariant, offset_) == 16, "the tag's word and the scalar come first");
        std::memcpy(static_cast<void *>(this), &other, offsetof(ScriptVariant, offset_));
        clearPointerBounds();
    }
    // For a value that ownsNothing(): what setValue(v, tag) gives, with T
    // the native type of `tag` (0 to 10). The changed flag is not touched.
    template <typename T> void setPlainScalar(T v, ScriptVariantType tag)
    {
        tag_ = tag;
        parts_ = 0;
        charIndex_ = 0;
        offset_ = 0;
        maxOffset_ = 0;
        storePlainScalar(v);
    }
    // For a value that ownsNothing(): setPlainScalar(v, SVT_INT64) and
    // setChanged(false) a word a store (tag, flag, parts and character
    // index in the first), where the fields one by one take six.
    void setFreshLint(std::int64_t v)
    {
        storeFirstWord(SVT_INT64, 0);
        storePlainScalar(v);
        clearPointerBounds();
    }
    // For a plainScalarValue(): setPlainScalar(v, tag) and
    // setChanged(true) in two stores, the first word and the scalar; the
    // bounds are zero already, having no pointer part.
    template <typename T> void retagChangedScalar(T v, ScriptVariantType tag)
    {
        storeFirstWord(tag, 0, true);
        storePlainScalar(v);
    }
    // For a value that ownsNothing(): setPlainPointer(area, offset,
    // maxOffset) and setChanged(false), the first word in one store.
    void setFreshPointer(SlotArea *area, std::uint32_t offset, std::uint32_t maxOffset)
    {
        storeFirstWord(SVT_POINTER, areaPart);
        overlay_.container = area;
        offset_ = offset;
        maxOffset_ = maxOffset;
    }
    // For a value that ownsNothing(): what setPointer(values, offset, ...)
    // gives when offset <= maxOffset, offset < values->size() and the
    // target is no pointer and not this value (nothing to check or
    // collapse). The changed flag is not touched.
    void setPlainPointer(std::vector<ScriptVariant> *values, std::uint32_t offset, std::uint32_t maxOffset)
    {
        setPlainContainer(values, valuesPart, offset, maxOffset);
    }
    // The same into an area of slots.
    void setPlainPointer(SlotArea *area, std::uint32_t offset, std::uint32_t maxOffset)
    {
        setPlainContainer(area, areaPart, offset, maxOffset);
    }
    // offsetPointer(n) for a pointer into a vector of values or an area whose new
    // offset stays within its bounds and lands on a non-pointer other than
    // this value; false, and nothing changed, otherwise.
    bool offsetPlainPointer(int n)
    {
        if (tag_ != SVT_POINTER || !overlay_.container)
            return false;
        if (!(parts_ & valuesPart))
            return (parts_ & areaPart) && offsetAreaPointer(n);
        auto *values = static_cast<std::vector<ScriptVariant> *>(overlay_.container);
        const std::uint32_t moved = offset_ + static_cast<std::uint32_t>(n);
        if (moved > maxOffset_ || moved >= values->size())
            return false;
        const ScriptVariant &t = (*values)[moved];
        if (&t == this || t.tag_ == SVT_POINTER)
            return false;
        // The general path also clears the character designation; the
        // pointer part holds all else.
        charIndex_ = 0;
        offset_ = moved;
        return true;
    }

private:
    struct MapData;
    // A text shared between copies, counted.
    struct SharedText;
    // Elements, members and the text of a value that holds more than a
    // text (see scriptvariant_p.h).
    struct Aggregate;
    union Scalar {
        std::uint64_t u64; // first: Scalar{} clears all eight bytes
        std::uint8_t b;    // bool, kept as 0 or 1
        float f;
        double d;
        std::int8_t i8;
        std::uint8_t u8;
        std::int16_t i16;
        std::uint16_t u16;
        std::int32_t i32;
        std::uint32_t u32;
        std::int64_t i64;
    };
    // What the overlay holds: the scalar (no bit), a pointer's container,
    // a counted character source. Scalars, pointers and characters share
    // one storage in the value's model: writing one clears the others.
    union Overlay {
        Scalar scalar;
        void *container;
        SharedText *charText;
    };
    // Bits of parts_.
    static constexpr std::uint8_t valuesPart = 1; // overlay: vector of values
    static constexpr std::uint8_t refsPart = 2;   // overlay: vector of references
    static constexpr std::uint8_t charPart = 4;   // overlay: counted character source
    static constexpr std::uint8_t textPart = 8;   // heavy_: a SharedText
    static constexpr std::uint8_t aggregatePart = 16; // heavy_: an Aggregate
    static constexpr std::uint8_t ownedParts = charPart | textPart | aggregatePart;
    static constexpr std::uint8_t areaPart = 32; // overlay: an area of slots

    template <typename T> T get(int depth) const;
    template <typename T> void set(T v, std::uint8_t tag);
    template <typename T> void storeScalar(T v);
    template <typename T> T scalarAs() const;
    void clearOverlay();
    void storePointer(const AddressPtr &pointer);
    // Every field but heavy_, in one block: a few wide moves where a copy
    // field by field takes one per field.
    void copyPlain(const ScriptVariant &other)
    {
        static_assert(offsetof(ScriptVariant, heavy_) == plainFieldBytes, "heavy_ is the last field");
        std::memcpy(static_cast<void *>(this), &other, plainFieldBytes);
    }
    ScriptVariant &assignShared(const ScriptVariant &other);
    // The copy constructor's part for owned parts, after copyPlain().
    void copyOwned(const ScriptVariant &other);
    const ScriptVariant &readTarget(int depth) const;
    ScriptVariant &writeTarget();
    // The one bounded walk along a chain of pointers (see scriptvariant_p.h).
    template <class Visit>
    static ScriptVariant *followChain(ScriptVariant *v, int follows, int levels, Visit visit);
    void setChar(char c);
    MapData &mapData();
    // The owned parts (null or empty when there are none).
    const std::string *textObject() const;
    SharedText *sharedText() const;
    // Takes over one count of `text` (may be null) as the value's text.
    void replaceText(SharedText *text);
    void setText(std::string text);
    std::string &ownText();
    Aggregate *aggregate() const;
    Aggregate &ownAggregate();
    const std::vector<ScriptVariant> &elements() const;
    std::vector<ScriptVariant> &ownElements();
    const MapData *mapIfAny() const;
    void releaseOwned();
    static void retainText(SharedText *text);
    static void releaseText(SharedText *text);
    ScriptVariant &pointerTarget(std::uint32_t i) const;
    // directTarget() and offsetPlainPointer() for a pointer into an area.
    ScriptVariant *areaTarget() const;
    // The slot a pointer into an area designates, for a read: a slot the
    // area holds as a raw scalar is read into a value of the calling
    // thread's own, good until its next such read.
    const ScriptVariant &areaRead() const;
    bool offsetAreaPointer(int n);
    // The first word as plainKey() reads it: `tag`, `parts`, the changed
    // flag, the padding and the character index clear.
    void storeFirstWord(ScriptVariantType tag, std::uint8_t parts, bool changed = false)
    {
        static_assert(offsetof(ScriptVariant, changed_) == 1, "the flag is the second byte");
        const std::uint64_t word = std::uint64_t{tag} | std::uint64_t{changed} << 8 | std::uint64_t{parts} << 16;
        std::memcpy(static_cast<void *>(this), &word, sizeof word);
    }
    // The bounds cleared in one store.
    void clearPointerBounds()
    {
        static_assert(offsetof(ScriptVariant, maxOffset_) == offsetof(ScriptVariant, offset_) + 4,
                      "the bounds lie in one word");
        const std::uint64_t word = 0;
        std::memcpy(&offset_, &word, sizeof word);
    }
    void setPlainContainer(void *container, std::uint8_t part, std::uint32_t offset, std::uint32_t maxOffset)
    {
        tag_ = SVT_POINTER;
        parts_ = part;
        charIndex_ = 0;
        overlay_.container = container;
        offset_ = offset;
        maxOffset_ = maxOffset;
    }
    // AddressPtr::target of the pointer part, its checks and errors: out of
    // line, so that the walks inlining pointerTarget stay small.
    ScriptVariant &checkedTarget(std::uint32_t i) const;
    std::size_t encodedSize() const;
    bool readValue(ByteStream &stream, int nesting);
    void writeValue(ByteStream &stream) const;
    bool fitsByteForm(int nesting) const;
    struct TextWalk;
    void writeText(std::string &out, bool withType, bool withAddress, int depth, TextWalk &walk) const;

    ScriptVariantType tag_ = SVT_UNDEFINED;
    bool changed_ = false;
    std::uint8_t parts_ = 0;
    std::uint32_t charIndex_ = 0;
    Overlay overlay_{};
    // The pointer part's offset and bound; zero without a pointer part.
    std::uint32_t offset_ = 0;
    std::uint32_t maxOffset_ = 0;
    // A SharedText or an Aggregate, as parts_ says.
    void *heavy_ = nullptr;
    // The fields copyPlain() copies: all that come before heavy_.
    static constexpr std::size_t plainFieldBytes = 24;
};

// Stack slots and array elements of the script machine are values: their
// size is the memory of every script array.
static_assert(sizeof(ScriptVariant) <= 32, "a ScriptVariant must stay within 32 bytes");

// writeToByteStream and readFromByteStream; a value the writer refuses
// leaves the stream as it was.
ByteStream &operator<<(ByteStream &stream, const ScriptVariant &value);
ByteStream &operator>>(ByteStream &stream, ScriptVariant &value);
