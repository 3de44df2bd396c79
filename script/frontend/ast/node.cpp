/*
 * Saves or loads the flag word and source position that all nodes share.
 */
#include "script/frontend/ast/node.h"

#include "script/frontend/ast/serialfields.h"

namespace AST {

_node::~_node() = default;

void _node::serialize(DataTree &tree, int flags)
{
    if (flags & SerialSave) {
        if (_flags != 0)
            tree["_flags"] = DataTree(_flags);
        if ((flags & SerialPositions) && _pos.line != -1)
            tree["l"] = DataTree(_pos.line);
        if ((flags & SerialPositions) && _pos.column != -1)
            tree["c"] = DataTree(_pos.column);
        return;
    }
    // Starting from current values keeps them wherever get() leaves its argument untouched.
    int flagWord = _flags;
    int line = _pos.line;
    int column = _pos.column;
    tree.get(QStringLiteral("_flags"), flagWord);
    tree.get(QStringLiteral("l"), line);
    tree.get(QStringLiteral("c"), column);
    _flags = static_cast<std::int16_t>(flagWord);
    _pos.line = line;
    _pos.column = column;
}

} // namespace AST
