#pragma once

#include <cstdint>

// One call of the machine. The main frame is {0, instruction count, 0, 0}:
// returning from it ends the program. What the return needs and no more:
// a call writes every field.
struct CallFrame
{
    std::int32_t resultCount = 0;
    std::int32_t returnPc = 0;
    std::int32_t base = 0; // stack index of the frame's first slot
    std::int32_t scopeLevel = 0;
    // The machine's innermost base of this level before the frame was
    // pushed, put back when it is popped.
    std::int32_t shadowed = 0;
};
