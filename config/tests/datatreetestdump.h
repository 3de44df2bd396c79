/*
 * Renders a DataTree as a compact string, so that a test can compare a whole tree, scalar types
 * included, with one literal. dumpTree recurses through lists and maps, and PrintTo hands the same
 * string to GoogleTest. yamlTree builds trees from YAML text for such comparisons.
 */
#pragma once

#include "config/document/datatree.h"

#include <ostream>
#include <string>

// A compact text of a document tree for golden comparisons: ~ invalid,
// true/false, i:<int>, d:<double>, "text", [items], {key: value} in key order.
inline std::string dumpTree(const DataTree &tree)
{
    std::string out;
    if (tree.kind() == DataTree::List) {
        out += '[';
        for (int i = 0; i < tree.size(); ++i)
            out += (i ? ", " : "") + dumpTree(tree.at(i));
        return out + ']';
    }
    if (tree.kind() == DataTree::Map) {
        out += '{';
        // Walking the key order instead of the map shows a repeated key as often as it occurs,
        // each time with the same value: keys a, b, a print three pairs.
        for (int i = 0; i < tree.keys().size(); ++i) {
            const QString &key = tree.keys().at(i);
            out += (i ? ", " : "") + key.toStdString() + ": " + dumpTree(tree.map().value(key));
        }
        return out + '}';
    }
    const QVariant &v = tree.scalar();
    if (!v.isValid())
        return "~";
    switch (v.userType()) {
    case QMetaType::Bool:
        return v.toBool() ? "true" : "false";
    case QMetaType::Int:
        return "i:" + std::to_string(v.toInt());
    case QMetaType::Double:
        return "d:" + v.toString().toStdString();
    case QMetaType::QString:
        // Quotes inside the text are not escaped: x"y is dumped as "x"y".
        return "\"" + v.toString().toStdString() + "\"";
    default:
        return std::string(v.typeName()) + ":" + v.toString().toStdString();
    }
}

inline DataTree yamlTree(const std::string &text)
{
    DataTree tree;
    tree.parse(QByteArray::fromStdString(text), QStringLiteral("yaml"));
    return tree;
}

// Lets GoogleTest print trees in failure messages.
inline void PrintTo(const DataTree &tree, std::ostream *os)
{
    *os << dumpTree(tree);
}
