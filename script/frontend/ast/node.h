#pragma once

#include "core/compiler/sourcepos.h"

#include <algorithm>
#include <cstdint>

class DataTree;

// The syntax tree of a script: plain node structures with value semantics.
// A node owns its members outright; copying copies the subtree and moving
// hands it over without walking it. There are no parent links, so consumers
// walk from the top node (pascalSource) down.
namespace AST {

// A node's SourcePos in 14 bytes: a compile's text blocks are few, so the
// block index takes 16 bits (one past them held as the largest, as an
// instruction keeps its block), and the flags after it fill the node's
// first 16 bytes past the vtable pointer. A tree holds a node for every operand,
// so its size is most of a compile's heap. Reads as, and is set from, a
// SourcePos.
#pragma pack(push, 2)
struct NodePos
{
    std::int32_t line = -1;
    std::int32_t column = -1;
    std::int32_t charPos = -1;
    std::int16_t block = -1;

    NodePos() = default;
    NodePos(const SourcePos &pos) // NOLINT: stands in for a SourcePos
        : line(pos.line), column(pos.column), charPos(pos.charPos),
          block(static_cast<std::int16_t>(std::clamp(pos.block, -1, std::int32_t{INT16_MAX})))
    {
    }
    operator SourcePos() const { return SourcePos(block, line, column, charPos); }
    QString toString() const { return SourcePos(*this).toString(); }
};
#pragma pack(pop)

inline bool operator==(const NodePos &a, const NodePos &b) { return SourcePos(a) == SourcePos(b); }
inline bool operator!=(const NodePos &a, const NodePos &b) { return !(a == b); }
inline bool operator<(const NodePos &a, const NodePos &b) { return SourcePos(a) < SourcePos(b); }

// The common base: where the parser began the construct and a flag word
// whose meaning each class gives (see codes.h); 0 where none is given.
struct _node
{
    NodePos _pos;
    std::int16_t _flags = 0; // the codes.h values all fit

    _node() = default;
    explicit _node(const SourcePos &pos) : _pos(pos) {}
    _node(const _node &) = default;
    _node &operator=(const _node &) = default;
    virtual ~_node();

    // Saves the node into tree (flags bit SerialSave) or loads it from tree.
    // The base handles the keys every node shares: "_flags", and with
    // SerialPositions the line "l" and column "c". The block index and the
    // character position are never saved.
    virtual void serialize(DataTree &tree, int flags);
};
static_assert(sizeof(_node) == 24, "a node's position and flags fit in 16 bytes after the vtable pointer");

} // namespace AST
