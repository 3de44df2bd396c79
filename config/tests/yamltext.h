#pragma once

#include "config/document/datatree.h"

#include <QByteArray>
#include <QString>

#include <ostream>

// Readable texts in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Reads a document written inline in a test, the way a file is loaded (two
// 0 bytes after the text).
inline DataTree parseYaml(const char* text)
{
    DataTree tree;
    QByteArray bytes(text);
    bytes.append('\0');
    bytes.append('\0');
    tree.parse(bytes, QStringLiteral("yaml"));
    return tree;
}
