#pragma once

#include <cstdint>
#include <vector>

class ScriptVariant;
class SlotArea;

// The pointer part of a ScriptVariant: an index into a container of values,
// a vector of values, a vector of references to values or an area of slots
// (the references win, then the area, when more are set). The pointer never
// owns its container; the container (the script machine's stack, a table of
// bound variables) outlives every pointer into it.
class AddressPtr
{
public:
    std::vector<ScriptVariant> *values = nullptr;
    std::vector<ScriptVariant *> *refs = nullptr;
    SlotArea *area = nullptr; // slots held in pieces (slotarea.h)
    std::uint32_t offset = 0;
    // The largest offset the pointer may be moved to.
    std::uint32_t maxOffset = 0;

    // The value at offset + i (unsigned 32-bit). Throws std::domain_error
    // "Too large AddressPtr index!" past the container's end and
    // "No valid container found!" when there is no container.
    ScriptVariant &target(std::uint32_t i = 0) const;
    // target(i), but null where an area holds that slot as a raw scalar
    // (a bool or number: never a pointer), which is left as it is held.
    ScriptVariant *heldTarget(std::uint32_t i = 0) const;
};
