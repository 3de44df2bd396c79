/*
 * Gives a callable its link name, the scope for its locals, and sizes and texts worked out afresh
 * from the parameter list at each call.
 */
#include "script/frontend/funcobj.h"

#include "script/frontend/scope.h"
#include "script/frontend/typedesc.h"

#include <QStringList>

FuncObj::FuncObj(const QString &name, const QString &linkName, const TypeRef &result, const QList<ParamDecl> &params,
                 std::uint32_t flags)
    : NamedObj(name, result, Function, flags), m_linkName(linkName), m_params(params)
{
    // A function outside any class is linked under its own lower-case
    // name: one string for both.
    if (m_linkName == this->name())
        m_linkName = this->name();
}

Scope *FuncObj::localScope()
{
    // Without an owning scope nothing is stored, so a call made after setScope() can still create
    // the child; later calls return that same one.
    if (!m_localScope && scope())
        m_localScope = scope()->createChild();
    return m_localScope;
}

int FuncObj::paramsSize() const
{
    int total = 0;
    for (const ParamDecl &p : m_params)
        total += p.type.size();
    return total;
}

QString FuncObj::paramsText() const
{
    QStringList parts;
    for (const ParamDecl &p : m_params)
        parts.append(p.typeName + QStringLiteral(": ") + QString::number(p.type.size()));
    return parts.join(QStringLiteral(", "));
}

QString FuncObj::signatureText() const
{
    QStringList parts;
    // A type without a descriptor adds an empty entry, keeping the separators in step with the
    // parameters.
    for (const ParamDecl &p : m_params)
        parts.append(p.type.type() ? p.type.type()->toText() : QString());
    return name() + QLatin1Char('(') + parts.join(QStringLiteral("; ")) + QStringLiteral(");");
}
