// A typed run's storage: its raw scalars filled, copied, and read and
// written as the values they stand for.

#include "script/vm/typedrun.h"

#include <cstring>

std::size_t TypedRun::elementSize(ScriptVariantType tag)
{
    switch (tag) {
    case SVT_BOOL:
    case SVT_INT8:
    case SVT_UINT8: return 1;
    case SVT_INT16:
    case SVT_UINT16: return 2;
    case SVT_FLOAT32:
    case SVT_INT32:
    case SVT_UINT32: return 4;
    case SVT_FLOAT64:
    case SVT_INT64:
    case SVT_UINT64: return 8;
    default: return 0;
    }
}

// The initialisers run in the order the members are declared, so width_ is set before bytes_ takes
// its size from it. The flag array is rounded up to whole words: 65 slots take (65 + 63) / 64 = 2
// words. A changed fill sets the bits past the last slot too.
TypedRun::TypedRun(const ScriptVariant &fill, std::uint32_t count)
    : tag_(fill.type()), count_(count), width_(elementSize(fill.type())),
      bytes_(new unsigned char[static_cast<std::size_t>(count) * width_]),
      changed_((static_cast<std::size_t>(count) + 63) / 64, fill.changed() ? ~std::uint64_t(0) : 0)
{
    // The scalar's low bytes are the element in the machine's byte order;
    // a bool is held as 0 or 1.
    std::uint64_t bits = fill.type() == SVT_BOOL ? (fill.plainScalar<bool>() ? 1 : 0)
                                                 : fill.plainScalar<std::uint64_t>();
    unsigned char *at = bytes_.get();
    for (std::uint32_t i = 0; i < count; ++i, at += width_)
        std::memcpy(at, &bits, width_);
}

// Copies what size() counts, not what was first allocated: a run made with 100 slots and shrunk to
// 10 gives a copy with room for 10 elements, though both flag words come along.
TypedRun::TypedRun(const TypedRun &other)
    : tag_(other.tag_), count_(other.count_), width_(other.width_),
      bytes_(new unsigned char[static_cast<std::size_t>(other.count_) * other.width_]), changed_(other.changed_)
{
    std::memcpy(bytes_.get(), other.bytes_.get(), static_cast<std::size_t>(count_) * width_);
}

std::uint64_t TypedRun::bits(std::uint32_t i) const
{
    // Starting from zero leaves the bytes above a narrow element clear: an int8 of -1 comes back
    // as 255, not sign-extended.
    std::uint64_t v = 0;
    std::memcpy(&v, bytes_.get() + static_cast<std::size_t>(i) * width_, width_);
    return v;
}

ScriptVariant TypedRun::value(std::uint32_t i) const
{
    ScriptVariant v(tag_);
    v.setPlainScalar(bits(i), tag_);
    v.setChanged(changed(i));
    return v;
}

bool TypedRun::store(std::uint32_t i, const ScriptVariant &value)
{
    // Tags must match exactly, with no conversion: an int32 is refused by an int64 run. Both tests
    // come before the first write, so a refusal leaves the slot and its flag alone.
    if (value.type() != tag_ || !holds(value))
        return false;
    const std::uint64_t v = tag_ == SVT_BOOL ? (value.plainScalar<bool>() ? 1 : 0) : value.plainScalar<std::uint64_t>();
    std::memcpy(bytes_.get() + static_cast<std::size_t>(i) * width_, &v, width_);
    setChanged(i, value.changed());
    return true;
}

void TypedRun::writeValues(ScriptVariant *out) const
{
    for (std::uint32_t i = 0; i < count_; ++i)
        out[i] = value(i);
}
