#pragma once

#include "core/values/scriptvariant.h"

#include <QList>
#include <QString>

#include <vector>

class TypeDesc;

// One node of the run-time value tree: a variable, an array element or a
// class field, down to scalar leaves that hold a value. A node owns its
// children. The leaves of a top-level node, depth first, are the variable's
// scalar value slots in slot order (pointer and undefined components have
// no leaf).
//
// GUI thread, except that a machine bound to the leaves (see
// RuntimeNodeModel::bindToMachine) reads and writes their values while a
// debugger run executes.
class RuntimeNode
{
public:
    explicit RuntimeNode(RuntimeNode *parent = nullptr);
    ~RuntimeNode();
    RuntimeNode(const RuntimeNode &) = delete;
    RuntimeNode &operator=(const RuntimeNode &) = delete;

    // Fills this node from a type: the parent class's fields first, then
    // array elements ("[i]" from the low bound) or own fields (".name").
    void build(const TypeDesc *type);
    // Same shape: ids, type names, scalar flags and children; values and
    // comments play no part.
    bool equals(const RuntimeNode &other) const;
    // A deep copy of the other's children, id, scalar flag, type name,
    // value and comment; boundValues stays as it is.
    void copyFrom(const RuntimeNode &other);
    void clearChildren();
    // Appends the values of this subtree's scalar nodes, depth first.
    void collectLeaves(std::vector<ScriptVariant *> &values);
    // The parent's full name followed by this id: a[2].x.
    QString fullName() const;
    // Index in the parent's children; -1 without a parent.
    int row() const;
    // A copy of a value that shares no text with it. Copies of texts share
    // one text object, and a machine writing another kind into a bound leaf
    // writes into that object: values that cross to or from a run's thread
    // are copied this way.
    static ScriptVariant detachedCopy(const ScriptVariant &value);

    RuntimeNode *parent;
    bool scalar = false;
    QString id;
    QString typeName;
    QString comment;
    QList<RuntimeNode *> children;
    // The leaves of this subtree; refilled on top-level nodes before each
    // bind, update or collect, and the storage a bound machine goes through.
    std::vector<ScriptVariant *> boundValues;
    ScriptVariant value;
    // The value text the model last showed, kept for painting while a run
    // owns the value.
    QString shownValue;
};
