#pragma once

#include <cstdint>

#include <limits>

// One call of the machine. The main frame is {mainResults, instruction
// count, 0, 0}: returning from it ends the program. What the return needs
// and no more: a call writes every field.
struct CallFrame
{
    // The main frame's result count, which no step reads: more results than
    // the stack's top can reach (it stays below 2^31 - 1, the stack cannot
    // hold that many slots), so that the direct forms' return, which
    // declines a frame whose results lie above the top, declines the main
    // frame with no test of its own.
    static constexpr std::int32_t mainResults = std::numeric_limits<std::int32_t>::max();

    std::int32_t resultCount = 0;
    std::int32_t returnPc = 0;
    std::int32_t base = 0; // stack index of the frame's first slot
    std::int32_t scopeLevel = 0;
    // The machine's innermost base of this level before the frame was
    // pushed, put back when it is popped.
    std::int32_t shadowed = 0;
};
