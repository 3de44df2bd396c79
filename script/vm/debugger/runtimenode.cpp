/*
 * Builds, compares, copies and flattens the tree of run-time values. build derives the shape from
 * a type, and collectLeaves then hands out the addresses of the scalar values in it. Those
 * addresses last no longer than their nodes, so they must be collected again once build, copyFrom
 * or clearChildren has changed the children.
 */
#include "script/vm/debugger/runtimenode.h"

#include "script/frontend/typedesc.h"

RuntimeNode::RuntimeNode(RuntimeNode *parent)
    : parent(parent)
{
}

RuntimeNode::~RuntimeNode()
{
    clearChildren();
}

void RuntimeNode::build(const TypeDesc *type)
{
    if (!type)
        type = TypeDesc::undefined();
    // The parent's fields land in this same node, ahead of the own ones; the name and scalar flag
    // set for the parent are overwritten just below. A parent with x and a class adding y give the
    // children .x and .y.
    if (type->parent())
        build(type->parent());
    typeName = type->name();
    scalar = type->isScalar();
    if (scalar) {
        value = ScriptVariant(static_cast<ScriptVariantType>(type->baseType()));
        return;
    }
    const auto &fieldTypes = type->fieldTypes();
    if (type->kind() == TypeDesc::Array) {
        const TypeDesc *element = fieldTypes.empty() ? nullptr : fieldTypes.front();
        const int count = type->elementCount();
        for (int i = 0; i < count; ++i) {
            auto *child = new RuntimeNode(this);
            child->build(element);
            // A low bound of 2 and a count of 3 give [2], [3] and [4].
            child->id = QStringLiteral("[%1]").arg(static_cast<std::int32_t>(i + type->lowBound()));
            children.append(child);
        }
    } else if (type->kind() == TypeDesc::Class) {
        const QStringList &names = type->fieldNames();
        for (std::size_t j = 0; j < fieldTypes.size(); ++j) {
            auto *child = new RuntimeNode(this);
            child->build(fieldTypes[j]);
            child->id = QStringLiteral(".") + (static_cast<int>(j) < names.size() ? names.at(static_cast<int>(j)) : QString());
            children.append(child);
        }
    }
}

bool RuntimeNode::equals(const RuntimeNode &other) const
{
    if (children.size() != other.children.size() || scalar != other.scalar || typeName != other.typeName ||
        id != other.id)
        return false;
    for (int i = 0; i < children.size(); ++i)
        if (!children.at(i)->equals(*other.children.at(i)))
            return false;
    return true;
}

void RuntimeNode::copyFrom(const RuntimeNode &other)
{
    // Without this, clearing would delete the very children about to be copied.
    if (&other == this)
        return;
    clearChildren();
    for (const RuntimeNode *source : other.children) {
        auto *child = new RuntimeNode(this);
        child->copyFrom(*source);
        children.append(child);
    }
    id = other.id;
    scalar = other.scalar;
    typeName = other.typeName;
    value = detachedCopy(other.value);
    comment = other.comment;
    // The old text belonged to the replaced value; the model fills it again when it next reads
    // this node.
    shownValue.clear();
}

void RuntimeNode::clearChildren()
{
    qDeleteAll(children);
    children.clear();
}

void RuntimeNode::collectLeaves(std::vector<ScriptVariant *> &values)
{
    if (scalar)
        values.push_back(&value);
    for (RuntimeNode *child : children)
        child->collectLeaves(values);
}

QString RuntimeNode::fullName() const
{
    return parent ? parent->fullName() + id : id;
}

int RuntimeNode::row() const
{
    // The list holds non-const pointers, so the cast serves the search alone.
    return parent ? parent->children.indexOf(const_cast<RuntimeNode *>(this)) : -1;
}

ScriptVariant RuntimeNode::detachedCopy(const ScriptVariant &value)
{
    ScriptVariant copy = value;
    if (copy.type() == SVT_STRING)
        copy.setValue(value.toString(), SVT_STRING);
    return copy;
}
