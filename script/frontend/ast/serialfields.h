#pragma once

#include "config/document/datatree.h"
#include "script/frontend/ast/codes.h"
#include "script/frontend/ast/takevariant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <boost/variant.hpp>

#include <type_traits>

// The building blocks every node's serialize is made of: one call per saved
// key, each saving or loading by the flag word. Only node sources include this.
namespace AST {

// The child under key to save into or load from; loading a key that is not
// there reads from an empty node and leaves the document as it was.
inline DataTree &serialChild(DataTree &tree, const QString &key, int flags, DataTree &scratch)
{
    if ((flags & SerialSave) || tree.contains(key))
        return tree[key];
    return scratch;
}

inline void serialInt(DataTree &tree, const char *key, int &value, int flags)
{
    if (flags & SerialSave) {
        tree[key] = DataTree(value);
        return;
    }
    value = 0;
    tree.get(QString::fromUtf8(key), value);
}

inline void serialBool(DataTree &tree, const char *key, bool &value, int flags)
{
    if (flags & SerialSave) {
        tree[key] = DataTree(value);
        return;
    }
    value = false;
    tree.get(QString::fromUtf8(key), value);
}

// Texts are saved only when not empty; a missing key loads as empty.
inline void serialText(DataTree &tree, const char *key, QString &value, int flags)
{
    if (flags & SerialSave) {
        if (!value.isEmpty())
            tree[key] = DataTree(value);
        return;
    }
    value.clear();
    tree.get(QString::fromUtf8(key), value);
}

// A node member always gets its key on saving, even when it saves nothing.
template <class T>
void serialNode(DataTree &tree, const char *key, T &node, int flags)
{
    DataTree scratch;
    node.serialize(serialChild(tree, QString::fromUtf8(key), flags, scratch), flags);
}

// Saving appends one map per element (no key for an empty list); loading
// appends one element per stored entry without clearing the list first.
template <class T>
void serialList(DataTree &tree, const char *key, QList<T> &list, int flags)
{
    const QString name = QString::fromUtf8(key);
    if (flags & SerialSave) {
        for (T &element : list) {
            DataTree child;
            element.serialize(child, flags);
            tree[name].append(child);
        }
        return;
    }
    if (!tree.contains(name))
        return;
    DataTree &stored = tree[name];
    for (int i = 0; i < stored.size(); ++i) {
        DataTree entry = stored.at(i);
        T element;
        element.serialize(entry, flags);
        list.append(std::move(element));
    }
}

// One alternative of a variant: nodes as maps, the scalars of a constant as
// the scalar itself.
struct SerialAlternative
{
    DataTree &child;
    int flags;

    void operator()(boost::blank &) const {}
    void operator()(bool &value) const
    {
        if (flags & SerialSave)
            child = DataTree(value);
        else
            value = child.scalar().toBool();
    }
    void operator()(qint64 &value) const
    {
        if (flags & SerialSave)
            child = DataTree(QVariant(value));
        else
            value = child.scalar().toLongLong();
    }
    void operator()(double &value) const
    {
        if (flags & SerialSave)
            child = DataTree(QVariant(value));
        else
            value = child.scalar().toDouble();
    }
    void operator()(QString &value) const
    {
        if (flags & SerialSave)
            child = DataTree(value);
        else
            value = child.scalar().toString();
    }
    template <class Node>
    void operator()(Node &node) const
    {
        node.serialize(child, flags);
    }
};

// A variant is two keys: key with the held alternative and key + "_type"
// with its name from names (index 0 is the empty text). An empty variant
// saves neither. Loading with SerialLoadKinds builds the named alternative;
// an unknown or empty name loads nothing and keeps the member as it was.
template <class V>
void serialVariant(DataTree &tree, const QString &key, V &variant, const QStringList &names, int flags)
{
    const QString typeKey = key + QStringLiteral("_type");
    if (flags & SerialSave) {
        if (variant.which() == 0)
            return;
        DataTree &child = tree[key];
        SerialAlternative visitor{child, flags};
        boost::apply_visitor(visitor, variant);
        tree[typeKey] = DataTree(names.value(variant.which()));
        return;
    }
    DataTree scratch;
    DataTree &child = serialChild(tree, key, flags, scratch);
    if (!(flags & SerialLoadKinds)) {
        SerialAlternative visitor{child, flags};
        boost::apply_visitor(visitor, variant);
        return;
    }
    QString typeName;
    tree.get(typeKey, typeName);
    const int which = typeName.isEmpty() ? 0 : names.indexOf(typeName);
    if (which <= 0)
        return;
    V loaded = defaultOfKind<V>(which);
    SerialAlternative visitor{child, flags};
    boost::apply_visitor(visitor, loaded);
    takeVariant(variant, loaded);
}

} // namespace AST
