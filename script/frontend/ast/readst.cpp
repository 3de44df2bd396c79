/*
 * Defines a statement node that supports copying and moving but refuses both directions of
 * serialize.
 */
#include "script/frontend/ast/readst.h"

#include <stdexcept>

namespace AST {

readst::readst() = default;

readst::readst(const SourcePos &pos) : _node(pos) {}

readst::readst(const readst &other) = default;

readst &readst::operator=(const readst &other) = default;

readst::readst(readst &&other) = default;

readst &readst::operator=(readst &&other) = default;

readst::~readst() = default;

void readst::serialize(DataTree &tree, int flags)
{
    Q_UNUSED(tree);
    Q_UNUSED(flags);
    // When the kind is loaded by name, this is thrown on a fresh readst before takeVariant runs,
    // so the statement keeps what it held.
    throw std::runtime_error("readst not defined");
}

} // namespace AST
