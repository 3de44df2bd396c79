/*
 * Defines the strst node, whose copies and moves go member by member and whose serialize rejects
 * every call.
 */
#include "script/frontend/ast/strst.h"

#include <stdexcept>

namespace AST {

strst::strst() = default;

strst::strst(const SourcePos &pos) : _node(pos) {}

strst::strst(const strst &other) = default;

strst &strst::operator=(const strst &other) = default;

strst::strst(strst &&other) = default;

strst &strst::operator=(strst &&other) = default;

strst::~strst() = default;

void strst::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    // Thrown before tree is touched, so this call adds nothing partial to it.
    throw std::runtime_error("strst not defined");
}

} // namespace AST
