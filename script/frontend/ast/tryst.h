#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/sequence.h"

namespace AST {

// A TRY statement; _flags tells which parts were written (TryFlags).
// It has no saved form: serialize throws "tryst not defined".
struct tryst : _node
{
    sequence _try;
    sequence _except;
    sequence _finally;

    tryst();
    explicit tryst(const SourcePos &pos);
    tryst(const tryst &other);
    tryst(tryst &&other);
    tryst &operator=(const tryst &other);
    tryst &operator=(tryst &&other);
    ~tryst() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
