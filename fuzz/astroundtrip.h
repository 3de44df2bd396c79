#pragma once
// The syntax tree's saved form, shared by the parser and saved-form
// targets: a node that saves must load back into a node that saves the same
// document.

#include "config/document/datatree.h"
#include "script/frontend/ast/codes.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace astfuzz {

// Saves node; a kind without a saved form ends the save with its error,
// which is an answer, not a fault.
template <class T>
bool save(T &node, DataTree &tree)
{
    try {
        node.serialize(tree, AST::SerialSave | AST::SerialPositions);
        return true;
    } catch (const std::runtime_error &) {
        return false;
    }
}

template <class T>
void checkRoundTrip(T &node)
{
    DataTree first;
    if (!save(node, first))
        return;
    T loaded;
    loaded.serialize(first, AST::SerialLoadKinds);
    DataTree second;
    if (!save(loaded, second) || !(first == second)) {
        QString a, b;
        first.emitText(a, false, 0);
        second.emitText(b, false, 0);
        std::fprintf(stderr, "saved form not stable\n--- first\n%s\n--- second\n%s\n", a.toUtf8().constData(),
                     b.toUtf8().constData());
        std::abort();
    }
}

} // namespace astfuzz
