/*
 * Declares one node for both classes and records, told apart by the ClassIsRecord bit in _flags.
 */
#pragma once

#include "script/frontend/ast/node.h"
#include "script/frontend/ast/annotation.h"
#include "script/frontend/ast/class_section.h"
#include "script/frontend/ast/ident.h"

#include <QList>

namespace AST {

// A class or record type; _flags is ClassIsRecord for a record.
struct class_type : _node
{
    ident _parent;
    // Each section carries its own visibility in its _flags, so the list can hold the same
    // visibility more than once.
    QList<class_section> _sections;
    annotation _annotation;

    class_type();
    explicit class_type(const SourcePos &pos);
    class_type(const class_type &other);
    class_type(class_type &&other);
    class_type &operator=(const class_type &other);
    class_type &operator=(class_type &&other);
    ~class_type() override;

    void serialize(DataTree &tree, int flags) override;
};

} // namespace AST
