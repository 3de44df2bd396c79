#pragma once

#include "script/frontend/typeref.h"
#include "script/vm/codeblock.h"
#include "script/vm/codegen/accesscursor.h"

// A compiled primary: the code that leaves its value (or, for a designator,
// one reference to its slots) on the stack, its type, and the cursor state
// after its last accessor. A value; the WITH stack keeps copies.
struct ExprCode
{
    CodeBlock code;
    TypeRef type;
    AccessCursor cursor;

    ExprCode() = default;
    explicit ExprCode(SymbolTable *symbols) : cursor(symbols) {}
};
