#pragma once

namespace PascalLike {

// Every bound the parser puts on its input, in one place. Both keep the
// parser's own recursion and the depth of the tree it builds small enough
// for recursive tree walks (saving, code generation) on a default stack.
struct ParserLimits
{
    // Productions open at once that can contain themselves: expressions,
    // statements, types, blocks, routine headings and address-of operands.
    static constexpr int maxNesting = 200;
    // The depth of the tree below the top, counted in nesting levels plus
    // one per binary operator above a node. An operator chain of one level
    // nests through its left operands, so its length counts in full.
    static constexpr int maxDepth = 2000;
};

} // namespace PascalLike
