#pragma once

#include "script/vm/codegen/declcode.h"
#include "script/vm/codegen/exprcode.h"

namespace AST {
struct primary;
struct proc_def;
} // namespace AST

// The two compile operations the type resolution needs from the code
// generator: a primary (to learn its type) and a routine definition (the
// methods declared inside a class type). Keep the order: it is the order
// the generator's users rely on.
class CodeBlockProcessInterface
{
public:
    virtual ~CodeBlockProcessInterface() = default;
    virtual ExprCode processBlock(const AST::primary &node) = 0;
    virtual DeclCode compile(const AST::proc_def &definition) = 0;
};
