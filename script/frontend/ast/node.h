#pragma once

#include "core/compiler/sourcepos.h"

class DataTree;

// The syntax tree of a script: plain node structures with value semantics.
// A node owns its members outright; copying copies the subtree and moving
// hands it over without walking it. There are no parent links, so consumers
// walk from the top node (pascalSource) down.
namespace AST {

// The common base: where the parser began the construct and a flag word
// whose meaning each class gives (see codes.h); 0 where none is given.
struct _node
{
    SourcePos _pos;
    int _flags = 0;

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

} // namespace AST
