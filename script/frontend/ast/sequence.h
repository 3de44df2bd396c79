/*
 * Declares the list that lets statements nest: a statement can hold a repeatst, which holds a
 * sequence, which again holds statements.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/statement.h"

#include <QList>

namespace AST {

// A statement sequence.
struct sequence : _node
{
    // No key is saved when this is empty.
    QList<statement> _statements;

    sequence();
    explicit sequence(const SourcePos &pos);
    sequence(const sequence &other);
    sequence(sequence &&other);
    sequence &operator=(const sequence &other);
    sequence &operator=(sequence &&other);
    ~sequence() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
