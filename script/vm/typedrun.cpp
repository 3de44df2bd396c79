// A typed run's storage: its raw scalars filled, copied, and read and
// written as the values they stand for.

#include "script/vm/typedrun.h"

#include <cstring>

namespace {

// The scalar's low bytes are the element in the machine's byte order; a
// bool is held as 0 or 1.
std::uint64_t elementBits(const ScriptVariant &value)
{
    return value.type() == SVT_BOOL ? (value.plainScalar<bool>() ? 1 : 0) : value.plainScalar<std::uint64_t>();
}

} // namespace

std::size_t TypedRun::elementSize(ScriptVariantType tag)
{
    // By tag, bool to uint64: bool, float, double, then the integers by width.
    static constexpr unsigned char sizes[] = {1, 4, 8, 1, 1, 2, 2, 4, 4, 8, 8};
    static_assert(sizeof sizes == SVT_UINT64 + 1, "a size for every scalar tag");
    return tag <= SVT_UINT64 ? sizes[tag] : 0;
}

TypedRun::TypedRun(const ScriptVariant &fill, std::uint32_t count)
    : tag_(fill.type()), count_(count), width_(elementSize(fill.type())),
      bytes_(new unsigned char[static_cast<std::size_t>(count) * width_]),
      changed_((static_cast<std::size_t>(count) + 63) / 64, fill.changed() ? ~std::uint64_t(0) : 0)
{
    const std::uint64_t bits = elementBits(fill);
    unsigned char *at = bytes_.get();
    for (std::uint32_t i = 0; i < count; ++i, at += width_)
        std::memcpy(at, &bits, width_);
}

TypedRun::TypedRun(const TypedRun &other)
    : tag_(other.tag_), count_(other.count_), width_(other.width_),
      bytes_(new unsigned char[static_cast<std::size_t>(other.count_) * other.width_]), changed_(other.changed_)
{
    std::memcpy(bytes_.get(), other.bytes_.get(), static_cast<std::size_t>(count_) * width_);
}

ScriptVariant TypedRun::value(std::uint32_t i) const
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, bytes_.get() + static_cast<std::size_t>(i) * width_, width_);
    ScriptVariant v(tag_);
    v.setPlainScalar(bits, tag_);
    v.setChanged(changed(i));
    return v;
}

bool TypedRun::store(std::uint32_t i, const ScriptVariant &value)
{
    if (value.type() != tag_ || !holds(value))
        return false;
    const std::uint64_t v = elementBits(value);
    std::memcpy(bytes_.get() + static_cast<std::size_t>(i) * width_, &v, width_);
    setChanged(i, value.changed());
    return true;
}

void TypedRun::writeValues(ScriptVariant *out) const
{
    for (std::uint32_t i = 0; i < count_; ++i)
        out[i] = value(i);
}
