#pragma once

#include "script/frontend/namedobj.h"
#include "script/frontend/paramdecl.h"

#include <QList>
#include <QString>

// A script function, method or host function. Its code and every call to it
// are linked under linkName: the lower-case name, or "class@method" for a
// method. The local scope of parameters and locals is made on first request
// as a child of the owning scope, which owns it.
class FuncObj : public NamedObj
{
public:
    FuncObj(const QString &name, const QString &linkName, const TypeRef &result, const QList<ParamDecl> &params,
            std::uint32_t flags);

    const QString &linkName() const { return m_linkName; }
    // Null only while the function has not been placed in a scope.
    Scope *localScope();
    const QList<ParamDecl> &params() const { return m_params; }
    int paramCount() const { return m_params.size(); }
    // Slots the arguments take: a by-reference or array parameter counts 1.
    int paramsSize() const;
    QString paramsText() const;
    QString signatureText() const;

private:
    QString m_linkName;
    Scope *m_localScope = nullptr;
    QList<ParamDecl> m_params;
};
