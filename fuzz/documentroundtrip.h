#pragma once
// Round trips of a document tree through its writers, shared by the document
// targets: each form written must read back to the tree it came from, and a
// tree read back must write the same text or bytes again.

#include "config/document/datatree.h"

#include <QByteArray>
#include <QDebug>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace documentfuzz {

[[noreturn]] inline void fail(const char *what, const QString &first, const QString &second)
{
    std::fprintf(stderr, "round trip broken: %s\n--- first\n%s\n--- second\n%s\n", what,
                 first.toUtf8().constData(), second.toUtf8().constData());
    std::abort();
}

// Equal trees, where a NaN equals a NaN (QVariant compares NaNs unequal).
inline bool sameTree(const DataTree &a, const DataTree &b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case DataTree::List:
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i)
            if (!sameTree(a.at(i), b.at(i)))
                return false;
        return true;
    case DataTree::Map: {
        const auto &x = a.map();
        const auto &y = b.map();
        if (x.size() != y.size())
            return false;
        for (auto i = x.constBegin(), j = y.constBegin(); i != x.constEnd(); ++i, ++j)
            if (i.key() != j.key() || !sameTree(i.value(), j.value()))
                return false;
        return true;
    }
    default: {
        const QVariant &u = a.scalar();
        const QVariant &v = b.scalar();
        if (u.userType() == QMetaType::Double && v.userType() == QMetaType::Double && std::isnan(u.toDouble())
            && std::isnan(v.toDouble()))
            return true;
        return u == v;
    }
    }
}

inline QString yamlText(const DataTree &tree)
{
    QString text;
    tree.emitText(text, false, 0);
    return text;
}

inline QByteArray ubjsonBytes(const DataTree &tree)
{
    QByteArray bytes;
    tree.saveToBuffer(bytes, QStringLiteral("ubjson"));
    return bytes;
}

// What a tree becomes through the YAML text form by design: the reader does
// not tell quoted tokens from bare ones, so a text "~" comes back as an
// invalid value and "true" or "false" as a boolean.
inline DataTree throughYaml(const DataTree &tree)
{
    DataTree out = tree;
    switch (tree.kind()) {
    case DataTree::Scalar: {
        const QVariant &v = tree.scalar();
        if (v.userType() == QMetaType::QString) {
            const QString text = v.toString();
            if (text == QLatin1String("~"))
                out = DataTree(QVariant());
            else if (text == QLatin1String("true") || text == QLatin1String("false"))
                out = DataTree(text == QLatin1String("true"));
        }
        break;
    }
    case DataTree::List:
        for (DataTree &child : out.toList())
            child = throughYaml(child);
        break;
    case DataTree::Map:
        for (DataTree &entry : out.toMap())
            entry = throughYaml(entry);
        break;
    }
    return out;
}

inline DataTree readYaml(const QString &text)
{
    DataTree tree;
    tree.parse(text.toUtf8(), QStringLiteral("yaml"));
    return tree;
}

// The YAML text reads back to a tree that writes the same text. With
// textsOnly the tree read back also equals the original but for what the
// text form cannot tell apart (trees read from YAML hold texts only).
inline void checkYaml(const DataTree &tree, bool textsOnly)
{
    const QString first = yamlText(tree);
    const DataTree again = readYaml(first);
    if (textsOnly && !sameTree(throughYaml(again), throughYaml(tree)))
        fail("YAML text reads back to another tree", first, yamlText(again));
    const QString second = yamlText(again);
    if (!sameTree(readYaml(second), again) || yamlText(readYaml(second)) != second)
        fail("YAML text written a second time does not read back the same", second,
             yamlText(readYaml(second)));
}

// UBJSON bytes read back to an equal tree that writes the same bytes.
inline void checkUbjson(const DataTree &tree)
{
    const QByteArray first = ubjsonBytes(tree);
    DataTree again;
    again.parse(first, QStringLiteral("ubjson"));
    if (!sameTree(again, tree))
        fail("UBJSON reads back to another tree", yamlText(tree), yamlText(again));
    const QByteArray second = ubjsonBytes(again);
    if (second != first)
        fail("UBJSON written twice differs", QString::fromLatin1(first.toHex()),
             QString::fromLatin1(second.toHex()));
}

// JSON is written only; it must be produced without a failure.
inline void checkJson(const DataTree &tree)
{
    QString json;
    if (!tree.emitText(json, true, 0))
        fail("JSON not written", yamlText(tree), QString());
}

} // namespace documentfuzz
