// Conversions between the value's kinds, the setters, assign and the text form.

#include "core/values/scriptvariant.h"

#include "core/values/numbertext.h"
#include "core/values/scriptvariant_p.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>

using scriptvariant_detail::throwCyclic;

namespace {

// The kind a setter picks for a native type when the value has none yet.
template <typename T> constexpr ScriptVariantType nativeTag()
{
    // The order of the tests matters. A bool is one unsigned byte and a float four signed ones, so
    // tested by size first they would come out as SVT_UINT8 and SVT_INT32.
    if constexpr (std::is_same<T, bool>::value)
        return SVT_BOOL;
    else if constexpr (std::is_same<T, float>::value)
        return SVT_FLOAT32;
    else if constexpr (std::is_same<T, double>::value)
        return SVT_FLOAT64;
    else if constexpr (std::is_same<T, std::string>::value)
        return SVT_STRING;
    else if constexpr (sizeof(T) == 1)
        return std::is_signed<T>::value ? SVT_INT8 : SVT_UINT8;
    else if constexpr (sizeof(T) == 2)
        return std::is_signed<T>::value ? SVT_INT16 : SVT_UINT16;
    else if constexpr (sizeof(T) == 4)
        return std::is_signed<T>::value ? SVT_INT32 : SVT_UINT32;
    else
        return std::is_signed<T>::value ? SVT_INT64 : SVT_UINT64;
}

// A floating value truncated toward zero into integer T. NaN gives 0 and
// values outside T's range saturate, where C++ leaves the cast undefined.
template <typename T> T truncateSaturating(double v)
{
    // NaN compares false with both bounds below, so without this test it would reach the cast.
    if (std::isnan(v))
        return 0;
    // The fraction goes before the range checks: -0.5 for an unsigned T becomes -0.0, which is not
    // below 0.0, and gives 0 through the normal cast.
    double t = std::trunc(v);
    // 2^digits is the first value above T's range and exact as a double.
    const double above = std::ldexp(1.0, std::numeric_limits<T>::digits);
    const double lowest = std::is_signed<T>::value ? -above : 0.0;
    // The bound itself has to saturate too. The largest int64 is no exact double and would round
    // up to 2^63, so a test against that maximum with > would let 2^63 through to the cast.
    if (t >= above)
        return std::numeric_limits<T>::max();
    if (t < lowest)
        return std::numeric_limits<T>::lowest();
    return static_cast<T>(t);
}

// The numeric conversion between the fixed-width types.
template <typename T, typename S> T convertNumber(S v)
{
    // Bool comes before the integer branches, as it is a one-byte integral type itself: 0.5 is
    // true here, while the narrow branch below would truncate it to 0 first.
    if constexpr (std::is_same<T, bool>::value) {
        return v != 0; // NaN is not zero: true
    } else if constexpr (std::is_same<S, bool>::value) {
        return static_cast<T>(v ? 1 : 0);
    } else if constexpr (std::is_floating_point<T>::value) {
        // Going through double rounds twice, which can change the last bit of the float: 2^60 +
        // 2^36 + 1 loses its 1 in the double, is then an exact tie and gives 2^60, where a direct
        // cast gives 2^60 + 2^37.
        if constexpr (std::is_same<T, float>::value && std::is_integral<S>::value && sizeof(S) == 8)
            return static_cast<float>(static_cast<double>(v)); // through double
        else
            return static_cast<T>(v);
    } else if constexpr (std::is_floating_point<S>::value) {
        // Narrow targets take the low bits of the value as a signed 32-bit
        // integer (300.7 gives 44 as uint8, -1.5 gives 255).
        if constexpr (sizeof(T) <= 2)
            return static_cast<T>(truncateSaturating<std::int32_t>(v));
        else
            return truncateSaturating<T>(v);
    } else {
        // Integer to integer: the low bits after sign or zero extension.
        return static_cast<T>(v);
    }
}

std::istringstream textInput(const std::string &text)
{
    std::istringstream in(text);
    // A new stream takes the global locale; the classic one keeps the decimal point a dot and
    // allows no digit grouping, whatever the program has set.
    in.imbue(std::locale::classic());
    return in;
}

// Extraction as a standard text stream does it: leading blanks skipped,
// stops at the first character that cannot continue the number; a text
// without a number gives 0, a number out of range the nearest limit.
template <typename T> T extract(const std::string &text)
{
    std::istringstream in = textInput(text);
    // On an empty or blank text the extraction stops before it writes to v, so this 0 is then the
    // result. Out of range, "70000" read as int16 gives 32767.
    T v = 0;
    in >> v;
    return v;
}

} // namespace

// --- Scalars -----------------------------------------------------------------

template <typename T> inline T ScriptVariant::scalarAs() const
{
    // The tag names the overlay member that was stored last, so no other member may be read. Kinds
    // that are no scalar give 0.
    switch (tag_) {
    case SVT_BOOL: return convertNumber<T>(overlay_.scalar.b != 0);
    case SVT_FLOAT32: return convertNumber<T>(overlay_.scalar.f);
    case SVT_FLOAT64: return convertNumber<T>(overlay_.scalar.d);
    case SVT_INT8: return convertNumber<T>(overlay_.scalar.i8);
    case SVT_UINT8: return convertNumber<T>(overlay_.scalar.u8);
    case SVT_INT16: return convertNumber<T>(overlay_.scalar.i16);
    case SVT_UINT16: return convertNumber<T>(overlay_.scalar.u16);
    case SVT_INT32: return convertNumber<T>(overlay_.scalar.i32);
    case SVT_UINT32: return convertNumber<T>(overlay_.scalar.u32);
    case SVT_INT64: return convertNumber<T>(overlay_.scalar.i64);
    case SVT_UINT64: return convertNumber<T>(overlay_.scalar.u64);
    default: return T(0);
    }
}

// Stores v into the scalar of the current tag (0 to 10).
template <typename T> void ScriptVariant::storeScalar(T v)
{
    // The switch goes by the kind found on entry, so callers set tag_ before they store. v is a
    // copy and survives the clearing of the overlay.
    ScriptVariantType tag = tag_;
    clearOverlay();
    switch (tag) {
    case SVT_BOOL: overlay_.scalar.b = convertNumber<bool>(v) ? 1 : 0; break;
    case SVT_FLOAT32: overlay_.scalar.f = convertNumber<float>(v); break;
    case SVT_FLOAT64: overlay_.scalar.d = convertNumber<double>(v); break;
    case SVT_INT8: overlay_.scalar.i8 = convertNumber<std::int8_t>(v); break;
    case SVT_UINT8: overlay_.scalar.u8 = convertNumber<std::uint8_t>(v); break;
    case SVT_INT16: overlay_.scalar.i16 = convertNumber<std::int16_t>(v); break;
    case SVT_UINT16: overlay_.scalar.u16 = convertNumber<std::uint16_t>(v); break;
    case SVT_INT32: overlay_.scalar.i32 = convertNumber<std::int32_t>(v); break;
    case SVT_UINT32: overlay_.scalar.u32 = convertNumber<std::uint32_t>(v); break;
    case SVT_INT64: overlay_.scalar.i64 = convertNumber<std::int64_t>(v); break;
    case SVT_UINT64: overlay_.scalar.u64 = convertNumber<std::uint64_t>(v); break;
    default: break;
    }
}

// --- Getters -----------------------------------------------------------------

// Reads follow pointers; each costs one of `depth`, and a read that starts
// below 0 reports a cycle.
inline const ScriptVariant &ScriptVariant::readTarget(int depth) const
{
    // This holds for plain values too: a scalar read with depth -1 throws although there is no
    // pointer to follow.
    if (depth < 0)
        throwCyclic();
    // A budget of `depth` pointers is the walk's limit with the rest spent.
    const ScriptVariant *v = this;
    // With a depth of 2 the count starts at defaultDepth - 2, so two pointers may be followed and
    // a third throws. A depth of 0 still reads a value that is no pointer, and the result is then
    // this value itself.
    for (int follows = defaultDepth - depth; v->tag_ == SVT_POINTER;) {
        if (++follows > defaultDepth)
            throwCyclic();
        v = (v->parts_ & areaPart) ? &v->areaRead() : &v->pointerTarget(0);
    }
    return *v;
}

// Converts whatever the pointers lead to: scalars directly, texts by parsing, a single char by its
// code. The typed getters below and, through them, assign() all rest on it.
template <typename T> T ScriptVariant::get(int depth) const
{
    const ScriptVariant *v = &readTarget(depth);
    if (v->tag_ <= SVT_UINT64)
        return v->scalarAs<T>();
    if (v->tag_ == SVT_STRING) {
        // The text is parsed by fromText() as the kind native to T, so reading a text as a number
        // follows the same rules as setting a number from a text: "12abc" gives 12 as int32, and
        // "300" gives 44 as uint8.
        ScriptVariant parsed(nativeTag<T>());
        if (const std::string *text = v->textObject())
            parsed.fromText(*text);
        return parsed.scalarAs<T>();
    }
    // The cast makes the code signed whether or not the platform's char is: code 200 reads as -56
    // in int32 and as 200 again in uint8.
    if (v->tag_ == SVT_STRING_CHAR)
        return convertNumber<T>(static_cast<std::int8_t>(v->charValue()));
    // Arrays, maps and undefined values read as 0 or false without an error.
    return T(0);
}

bool ScriptVariant::toBool(int depth) const { return get<bool>(depth); }
float ScriptVariant::toFloat(int depth) const { return get<float>(depth); }
double ScriptVariant::toDouble(int depth) const { return get<double>(depth); }
std::int8_t ScriptVariant::toInt8(int depth) const { return get<std::int8_t>(depth); }
std::uint8_t ScriptVariant::toUInt8(int depth) const { return get<std::uint8_t>(depth); }
std::int16_t ScriptVariant::toInt16(int depth) const { return get<std::int16_t>(depth); }
std::uint16_t ScriptVariant::toUInt16(int depth) const { return get<std::uint16_t>(depth); }
std::int32_t ScriptVariant::toInt32(int depth) const { return get<std::int32_t>(depth); }
std::uint32_t ScriptVariant::toUInt32(int depth) const { return get<std::uint32_t>(depth); }
std::int64_t ScriptVariant::toInt64(int depth) const { return get<std::int64_t>(depth); }
std::uint64_t ScriptVariant::toUInt64(int depth) const { return get<std::uint64_t>(depth); }

// Unlike toText(), this gives an empty string for the kinds from SVT_ARRAY up and throws on a
// pointer cycle where toText() prints a marker.
std::string ScriptVariant::toString(int depth) const
{
    const ScriptVariant *v = &readTarget(depth);
    if (v->tag_ == SVT_STRING) {
        const std::string *text = v->textObject();
        return text ? *text : std::string();
    }
    if (v->tag_ >= SVT_ARRAY)
        return std::string();
    return v->toText(false, false);
}

// Null means that the value is no string; a string without a text object gives the shared empty
// text instead. The pointer leads to the text itself, not to a copy, so it is good only as long as
// that text object is.
const std::string *ScriptVariant::stringText(int depth) const
{
    const ScriptVariant *v = &readTarget(depth);
    if (v->tag_ != SVT_STRING)
        return nullptr;
    static const std::string empty;
    const std::string *text = v->textObject();
    return text ? text : &empty;
}

// --- Setters -----------------------------------------------------------------

// Writes through a pointer land on the end of its chain; a cycle of pointers
// made without collapse ends in "cyclic reference." after defaultDepth steps.
ScriptVariant &ScriptVariant::writeTarget()
{
    // Callers test for SVT_POINTER first, because the first target is taken at once.
    return *followChain(&pointerTarget(0), 1, -1, passPointer);
}

// Stores a number in the kind the value already has, or in the kind that `tag` names. The value's
// kind decides the conversion, not the type of v.
template <typename T> void ScriptVariant::set(T v, std::uint8_t tag)
{
    // A value without a kind takes the one native to v: an int32 5 makes it SVT_INT32, whereas a
    // value that is already a string keeps its kind and becomes "5".
    if (tag == SVT_KEEP && (tag_ == SVT_UNDEFINED || tag_ == SVT_KEEP))
        tag = nativeTag<T>();
    // Only the tag changes here; the branches below then replace the content. A tag of 16 or more
    // leaves the kind as it is.
    if (tag < 16)
        tag_ = static_cast<ScriptVariantType>(tag);
    if (tag_ <= SVT_UINT64) {
        storeScalar(v);
    } else if (tag_ == SVT_POINTER) {
        // SVT_KEEP lets the target's own kind decide: 300.7 written through a pointer to a uint8
        // stores 44 there.
        writeTarget().set(v, SVT_KEEP);
    } else if (tag_ == SVT_STRING) {
        // A temporary of the native kind supplies the text form, so true becomes "true" and an
        // int8 of 65 becomes "65", not "A".
        ScriptVariant native;
        native.set(v, SVT_KEEP);
        setText(native.toString());
    }
}

void ScriptVariant::setValue(bool v, std::uint8_t tag) { set(v, tag); }
void ScriptVariant::setValue(float v, std::uint8_t tag) { set(v, tag); }
void ScriptVariant::setValue(double v, std::uint8_t tag) { set(v, tag); }
void ScriptVariant::setValue(std::int8_t v, std::uint8_t tag) { set(v, tag); }
void ScriptVariant::setValue(std::uint8_t v, std::uint8_t tag) { set(v, tag); }
void ScriptVariant::setValue(std::int16_t v, std::uint8_t tag) { set(v, tag); }
void ScriptVariant::setValue(std::uint16_t v, std::uint8_t tag) { set(v, tag); }
void ScriptVariant::setValue(std::int32_t v, std::uint8_t tag) { set(v, tag); }
void ScriptVariant::setValue(std::uint32_t v, std::uint8_t tag) { set(v, tag); }
// The cast fixes the width at 64 bits: a value without a kind becomes SVT_INT64 even where long
// has 32 bits. long and long long are distinct types, so both need an overload.
void ScriptVariant::setValue(long v, std::uint8_t tag) { set(static_cast<std::int64_t>(v), tag); }
void ScriptVariant::setValue(unsigned long v, std::uint8_t tag) { set(static_cast<std::uint64_t>(v), tag); }
void ScriptVariant::setValue(long long v, std::uint8_t tag) { set(static_cast<std::int64_t>(v), tag); }
void ScriptVariant::setValue(unsigned long long v, std::uint8_t tag) { set(static_cast<std::uint64_t>(v), tag); }

void ScriptVariant::setValue(const std::string &v, std::uint8_t tag)
{
    if (tag == SVT_KEEP && (tag_ == SVT_UNDEFINED || tag_ == SVT_KEEP))
        tag = SVT_STRING;
    if (tag < 16)
        tag_ = static_cast<ScriptVariantType>(tag);
    // The kind stays and the text is parsed into it: "12" set on an SVT_INT32 stores the number
    // 12.
    if (tag_ <= SVT_UINT64 || tag_ == SVT_STRING_CHAR)
        fromText(v);
    else if (tag_ == SVT_POINTER)
        writeTarget().setValue(v, SVT_KEEP);
    else if (tag_ == SVT_STRING)
        setText(v);
}

void ScriptVariant::takeText(std::string &&text)
{
    // The reset drops the former kind, so a pointer is replaced here and not written through. The
    // flag is put back last, so neither the reset nor setText() shows in it.
    const bool wasChanged = changed_;
    *this = ScriptVariant();
    tag_ = SVT_STRING;
    setText(std::move(text));
    changed_ = wasChanged;
}

// --- assign and convertTo ----------------------------------------------------

void ScriptVariant::assign(const ScriptVariant &other)
{
    // Values of one kind need no conversion and are copied whole. Pointers are left out because
    // assigning to a pointer writes to its target and does not redirect it.
    if (tag_ == other.tag_ && tag_ != SVT_POINTER) {
        *this = other;
        // Set after the copy, so that the value counts as changed whatever flag the copy brought
        // along.
        changed_ = true;
        return;
    }
    changed_ = true;
    // This value keeps its kind and `other` is converted to it. Into SVT_INT16, the number 70000
    // gives its low bits, 4464, but the text "70000" is parsed and gives 32767. The getter runs
    // before storeScalar() clears the overlay, so `other` may be a pointer to this value.
    switch (tag_) {
    case SVT_BOOL: storeScalar(other.toBool()); break;
    case SVT_FLOAT32: storeScalar(other.toFloat()); break;
    case SVT_FLOAT64: storeScalar(other.toDouble()); break;
    case SVT_INT8: storeScalar(other.toInt8()); break;
    case SVT_UINT8: storeScalar(other.toUInt8()); break;
    case SVT_INT16: storeScalar(other.toInt16()); break;
    case SVT_UINT16: storeScalar(other.toUInt16()); break;
    case SVT_INT32: storeScalar(other.toInt32()); break;
    case SVT_UINT32: storeScalar(other.toUInt32()); break;
    case SVT_INT64: storeScalar(other.toInt64()); break;
    case SVT_UINT64: storeScalar(other.toUInt64()); break;
    // The value at the end of the chain converts to its own kind in its own assign(); this pointer
    // goes on pointing where it did.
    case SVT_POINTER: {
        // Every pointer of the chain is marked changed, as each assigns on.
        followChain(&pointerTarget(0), 1, -1, [](ScriptVariant *p) { p->changed_ = true; })->assign(other);
        break;
    }
    // toText() prints arrays and maps too, so an array of 1 and 2 gives "[ 1, 2 ]". The text is
    // complete before the old one is replaced, since `other` may lead back to this string.
    case SVT_STRING: {
        // In place: every value sharing this text object sees the new text.
        std::string text = other.toText(false, false);
        ownText() = std::move(text);
        break;
    }
    // A string gives its first character ("abc" gives a, an empty text gives 0); other kinds give
    // their number as a character code, so 65 gives A.
    case SVT_STRING_CHAR:
        if (hasChar()) {
            if (other.tag_ == SVT_STRING)
            {
                const std::string *text = other.textObject();
                setChar(text && !text->empty() ? (*text)[0] : 0);
            }
            else
                setChar(static_cast<char>(other.toInt8()));
        }
        break;
    default:
        break;
    }
}

void ScriptVariant::convertTo(std::uint8_t tag)
{
    // The copy keeps the old content under its old tag. Once tag_ has changed, the overlay no
    // longer matches it, so nothing may read this value until assign() has stored the converted
    // content.
    ScriptVariant copy(*this);
    tag_ = static_cast<ScriptVariantType>(tag);
    assign(copy);
}

// --- Text form ---------------------------------------------------------------

// Bounds of one toText walk. Elements are printed with a fresh pointer depth,
// so an array that holds a pointer back to itself would print forever: the
// walk keeps the arrays and maps it is inside and prints a cycle once.
struct ScriptVariant::TextWalk
{
    // Used as a stack: an array is on it only while its elements are printed. One reached twice
    // side by side is printed twice; only one reached from inside itself is a cycle.
    std::vector<const ScriptVariant *> inside;
    // Pointer targets printed; sharing through pointers can otherwise make
    // the text grow exponentially with the nesting.
    long pointerBudget = 1000000;
};

namespace {

const char cyclicText[] = "(CYCLIC REFERENCE)";

void appendAddress(std::string &out, const void *address)
{
    // Two hex digits for each byte hold the largest address, so the conversion cannot run out of
    // room. It writes no terminator, hence the append up to r.ptr.
    char digits[2 * sizeof(std::uintptr_t)];
    const auto r = std::to_chars(digits, digits + sizeof digits,
                                 reinterpret_cast<std::uintptr_t>(address), 16);
    out += "0x";
    out.append(digits, r.ptr);
}

// Compares addresses, not contents: an equal but separate array inside another is no cycle.
bool isInside(const std::vector<const ScriptVariant *> &inside, const ScriptVariant *v)
{
    for (const ScriptVariant *p : inside)
        if (p == v)
            return true;
    return false;
}

} // namespace

void ScriptVariant::writeText(std::string &out, bool withType, bool withAddress, int depth,
                              TextWalk &walk) const
{
    // Here `depth` is the number of pointers that may still be followed. Running out prints the
    // marker where readTarget() would throw, so a cycle of pointers still has a text.
    if (depth < 0) {
        out += cyclicText;
        return;
    }
    if (withType && tag_ < 16) {
        out += typeName(tag_);
        out += ": ";
    }
    switch (tag_) {
    case SVT_BOOL: out += overlay_.scalar.b ? "true" : "false"; break;
    case SVT_FLOAT32: appendNumberText(out, static_cast<double>(overlay_.scalar.f)); break;
    case SVT_FLOAT64: appendNumberText(out, overlay_.scalar.d); break;
    case SVT_INT8: appendNumberText(out, static_cast<int>(overlay_.scalar.i8)); break;
    case SVT_UINT8: appendNumberText(out, static_cast<unsigned>(overlay_.scalar.u8)); break;
    case SVT_INT16: appendNumberText(out, overlay_.scalar.i16); break;
    case SVT_UINT16: appendNumberText(out, overlay_.scalar.u16); break;
    case SVT_INT32: appendNumberText(out, overlay_.scalar.i32); break;
    case SVT_UINT32: appendNumberText(out, overlay_.scalar.u32); break;
    case SVT_INT64: appendNumberText(out, overlay_.scalar.i64); break;
    case SVT_UINT64: appendNumberText(out, overlay_.scalar.u64); break;
    case SVT_POINTER: {
        if (withType) {
            out += '[';
            appendNumberText(out, offset_);
            out += ']';
        }
        // A slot held as a raw scalar has no address of its own to show.
        const ScriptVariant &t = (parts_ & areaPart) && !withAddress ? areaRead() : pointer().target(0);
        if (withAddress) {
            out += '{';
            appendAddress(out, &t);
            out += '}';
        }
        // The budget is shared by the whole walk, while `depth` limits a single chain. Twenty
        // levels of arrays, each holding two pointers to the next, would otherwise print 2^21 - 2
        // = 2097150 targets.
        if (--walk.pointerBudget < 0) {
            out += cyclicText;
            break;
        }
        t.writeText(out, withType, withAddress, depth - 1, walk);
        break;
    }
    case SVT_STRING:
        if (const std::string *text = textObject())
            out += *text;
        break;
    case SVT_STRING_CHAR:
        if (hasChar())
            out += charValue();
        break;
    case SVT_ARRAY:
    case SVT_MAP: {
        // The size test also bounds the recursion, so arrays nested deeper than maxNesting end in
        // the same marker even without a cycle.
        if (isInside(walk.inside, this) ||
            walk.inside.size() >= static_cast<std::size_t>(maxNesting)) {
            out += cyclicText;
            break;
        }
        walk.inside.push_back(this);
        bool first = true;
        if (tag_ == SVT_ARRAY) {
            out += "[ ";
            for (const ScriptVariant &e : elements()) {
                out += first ? "" : ", ";
                first = false;
                // Type and address are asked for the outer value and its pointers only; elements
                // are printed without them. An empty array comes out as its two brackets with two
                // blanks between.
                e.writeText(out, false, false, defaultDepth, walk);
            }
            out += " ]";
        } else {
            out += "{ ";
            for (const std::string &name : memberNames()) {
                out += first ? "" : ", ";
                out += name;
                out += ": ";
                first = false;
                findMember(name).writeText(out, false, false, defaultDepth, walk);
            }
            out += " }";
        }
        // The early exit above comes before the push, so each push is matched by this pop.
        walk.inside.pop_back();
        break;
    }
    case SVT_UNDEFINED: out += "UNDEFINED"; break;
    default:
        out += "Type:";
        out += static_cast<char>(tag_);
        break;
    }
}

std::string ScriptVariant::toText(bool withType, bool withAddress, int depth) const
{
    std::string out;
    // A fresh walk for each call: neither the budget nor the list of open arrays carries over to
    // the next text.
    TextWalk walk;
    writeText(out, withType, withAddress, depth, walk);
    return out;
}

// Parses the text into the kind the value already has. False means that the kind takes no text and
// nothing was changed; a text without a number still gives true and stores 0.
bool ScriptVariant::fromText(const std::string &text)
{
    switch (tag_) {
    // Only these two exact texts are false: "FALSE", " 0" and an empty text all give true.
    case SVT_BOOL: storeScalar(!(text == "0" || text == "false")); return true;
    case SVT_FLOAT32: storeScalar(extract<float>(text)); return true;
    case SVT_FLOAT64: storeScalar(extract<double>(text)); return true;
    // One-byte kinds read a signed 32-bit number and keep its low byte.
    case SVT_INT8: storeScalar(static_cast<std::int8_t>(extract<std::int32_t>(text))); return true;
    // Extracting into a one-byte type would read a character, and "7" would give its code 55.
    // Through 32 bits "300" gives 44 and "-1" gives 255, while the 16-bit kinds below saturate
    // instead of wrapping.
    case SVT_UINT8: storeScalar(static_cast<std::uint8_t>(extract<std::int32_t>(text))); return true;
    case SVT_INT16: storeScalar(extract<std::int16_t>(text)); return true;
    case SVT_UINT16: storeScalar(extract<std::uint16_t>(text)); return true;
    case SVT_INT32: storeScalar(extract<std::int32_t>(text)); return true;
    case SVT_UINT32: storeScalar(extract<std::uint32_t>(text)); return true;
    case SVT_INT64: storeScalar(extract<std::int64_t>(text)); return true;
    case SVT_UINT64: storeScalar(extract<std::uint64_t>(text)); return true;
    // The kind of the value at the end of the chain decides how the text is read, and the result
    // is that value's answer.
    case SVT_POINTER: return writeTarget().fromText(text);
    case SVT_STRING: setText(text); return true;
    case SVT_STRING_CHAR:
        if (hasChar()) {
            std::istringstream in = textInput(text);
            char c = 0;
            // Extraction skips leading blanks, so " x" stores x, where assign() would take the
            // blank. A text of blanks alone leaves the character as it was.
            if (in >> c)
                setChar(c);
        }
        return true;
    default:
        return false;
    }
}
