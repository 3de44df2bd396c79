/*
 * Resolves an index in one of three kinds of container to the value there, checking the
 * container's size again on each access.
 */
#include "core/values/addressptr.h"

#include "core/values/scriptvariant.h"
#include "core/values/slotarea.h"

#include <stdexcept>

ScriptVariant &AddressPtr::target(std::uint32_t i) const
{
    // The sum wraps at 32 bits: offset 3 with i = 0xffffffff gives index 2.
    std::uint32_t index = offset + i;
    if (refs) {
        if (index >= refs->size())
            throw std::domain_error("Too large AddressPtr index!");
        ScriptVariant *v = (*refs)[index];
        if (!v) // an unfilled reference slot designates nothing
            throw std::domain_error("No valid container found!");
        return *v;
    }
    if (area) {
        if (index >= area->size())
            throw std::domain_error("Too large AddressPtr index!");
        return area->slot(index);
    }
    if (values) {
        if (index >= values->size())
            throw std::domain_error("Too large AddressPtr index!");
        return (*values)[index];
    }
    throw std::domain_error("No valid container found!");
}

ScriptVariant *AddressPtr::heldTarget(std::uint32_t i) const
{
    // Only an area can hold a slot as a raw scalar, so other pointers take target() with its
    // errors; null never stands for a missing container.
    if (refs || !area)
        return &target(i);
    if (offset + i >= area->size())
        throw std::domain_error("Too large AddressPtr index!");
    return area->held(offset + i);
}
