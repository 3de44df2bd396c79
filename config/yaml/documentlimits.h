#pragma once

#include <algorithm>
#include <cstddef>

// Bounds shared by every reader and converter of documents. Descriptions and
// table files nest a handful of levels and hold thousands of nodes; these
// limits only stop hostile or broken input from exhausting the stack or the
// memory.
namespace DocumentLimits {

// Nodes below the top node (the top node has depth 0).
constexpr int maxDepth = 256;
// Nodes a reader may create, and nodes a conversion may build, per document.
constexpr std::size_t maxNodes = std::size_t(1) << 22;

// Nodes a conversion of a parse tree of `nodes` nodes may build: each node
// once, a few more for keys that repeat; only crafted chains of repeated
// keys need more, and they get cut off in proportion to their size.
constexpr std::size_t conversionBudget(std::size_t nodes)
{
    return std::min(maxNodes, nodes * 8 + 1024);
}

} // namespace DocumentLimits
