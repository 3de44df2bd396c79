#pragma once

#include "script/vm/codeblock.h"

// What a declaration part compiles to: code entered only by calls (routine
// bodies, class methods) and code that runs where the declarations stand,
// pushing each frame variable's initial slots in declaration order.
struct DeclCode
{
    CodeBlock code;
    CodeBlock init;
};
