#pragma once
// The standard library's signatures as a host hands them to the compiler.

#include "script/vm/standardlibrary.h"

#include <QStringList>

#include <string>

inline QStringList builtinSignatures()
{
    QStringList out;
    for (const std::string &s : StandardLibrary::signatures())
        out << QString::fromStdString(s);
    return out;
}
