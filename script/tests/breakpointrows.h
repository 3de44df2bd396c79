#pragma once
// Breakpoints a differential run stops at, in code of `size` instructions:
// stride 0 sets one in the middle, a negative stride one at -stride (near
// the first routines), a positive one a row every `stride` instructions.

#include <cstdint>
#include <set>

inline std::set<std::int32_t> breakpointRows(std::int32_t stride, std::int32_t size)
{
    std::set<std::int32_t> stops;
    if (stride == 0)
        stops.insert(size / 2);
    else if (stride < 0)
        stops.insert(-stride);
    else
        for (std::int32_t pc = stride / 2; pc < size; pc += stride)
            stops.insert(pc);
    return stops;
}
