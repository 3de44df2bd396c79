#pragma once

#include "script/frontend/typeref.h"

#include <QString>

// One parameter of a function as a routine heading or a host declaration
// describes it, before the symbol table resolves its type.
struct ParamDecl
{
    QString name;
    TypeRef type;
    QString typeName;
    // Above 0: the parameter is an array 0..arraySize-1 of typeName.
    int arraySize = -1;
    bool byReference = false;
};
