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
    tree.get(QStringLiteral("_flags"), _flags);
    tree.get(QStringLiteral("l"), _pos.line);
    tree.get(QStringLiteral("c"), _pos.column);
}

} // namespace AST
