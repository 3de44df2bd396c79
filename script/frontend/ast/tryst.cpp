/*
 * Defines the tryst node, whose three sequences are copied and moved together with the base.
 */
#include "script/frontend/ast/tryst.h"

#include <stdexcept>

namespace AST {

tryst::tryst() = default;

tryst::tryst(const SourcePos &pos) : _node(pos) {}

tryst::tryst(const tryst &other) = default;

tryst &tryst::operator=(const tryst &other) = default;

tryst::tryst(tryst &&other) = default;

tryst &tryst::operator=(tryst &&other) = default;

tryst::~tryst() = default;

// Neither argument is used, so a caller must expect std::runtime_error for any tree and flags.
void tryst::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    throw std::runtime_error("tryst not defined");
}

} // namespace AST
