#pragma once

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

} // namespace DocumentLimits
