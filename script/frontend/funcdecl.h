#pragma once

#include "script/frontend/paramdecl.h"
#include "script/frontend/typeref.h"

#include <QList>
#include <QString>

// A function as a routine heading or a host declaration describes it;
// SymbolTable::declareFunction turns it into a FuncObj.
struct FuncDecl
{
    TypeRef resultType;
    QList<ParamDecl> params;
    QString name;
    QString className;
    // The result type by name, used when resultType is not valid.
    QString typeName;
};
