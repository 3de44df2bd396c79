/*
 * Compiles one call: the arguments are matched to the callee's parameters, checked against their
 * types and put out in declaration order, followed by the call instruction. The result goes to two
 * blocks: preCode receives the layout of the callee's type, which compileDesignator places ahead
 * of everything else, and code receives the arguments and the call. Failure is reported either
 * through errorText or directly by error() with errorText left as it came. On false both blocks
 * may hold partial code, which the caller has to drop.
 */
#include "script/vm/codegen/codegenerator.h"
#include "script/vm/codegen/descof.h"

#include "script/frontend/funcobj.h"
#include "script/frontend/parsernodes.h"
#include "script/frontend/symboltable.h"
#include "script/frontend/typedesc.h"
#include "script/vm/codegen/typepromotionorder.h"
#include "script/vm/opcode.h"

#include <boost/variant/get.hpp>

namespace {

// One parameter of the callee during the match, kept in declaration order without self; the call's
// items fill it in whatever order they come.
struct Argument
{
    QString name;
    TypeRef type;
    const AST::expr *defaultValue = nullptr;
    bool hasValue = false;
    CodeBlock code;
    // Slots to read through the reference that the code leaves, emitted as a DEREF after it; 0
    // when the argument is passed as it is.
    int derefSize = 0;
};

} // namespace

bool CodeGenerator::compileCall(FuncObj *callee, const AST::call_expr &call, QString &errorText, CodeBlock &code,
                                CodeBlock &preCode)
{
    const AST::expr_list &args = call._args;
    const int opcode = callee->isExternal() ? CALLX : CALL;
    if (callee->paramCount() < args._exprs.size()) {
        errorText = QStringLiteral("Passed %1 parameters, expected %2.").arg(args._exprs.size()).arg(callee->paramCount());
        return false;
    }
    preCode.setPosition(call._pos);
    preCode.setScope(m_symbols->currentScope());
    pushLayout(preCode, callee->typeRef().type());

    // Argument::defaultValue points into this list, so it must stay alive and unchanged until the
    // last default is compiled.
    const QList<AST::expr> defaults = m_paramDefaults.value(callee);
    QList<Argument> params;
    QStringList lowerNames;
    for (int i = 0; i < callee->params().size(); ++i) {
        const ParamDecl &p = callee->params()[i];
        if (p.name.compare(QLatin1String("self"), Qt::CaseInsensitive) == 0)
            continue;
        Argument a;
        a.name = p.name;
        a.type = p.type;
        // The index still counts self here, as the stored defaults do, while params leaves it out.
        if (i < defaults.size() && defaults[i]._expr.which() != 0)
            a.defaultValue = &defaults[i];
        params.append(a);
        lowerNames.append(p.name.toLower());
    }

    // The name of each item: from the parser's map when it kept one, so an
    // unnamed item before a named one stays unnamed; a tree loaded from its
    // saved form has only the names, taken in order.
    QStringList itemNames;
    for (int i = 0; i < args._exprs.size(); ++i)
        itemNames.append(QString());
    if (!args._namedItems.isEmpty()) {
        for (auto it = args._namedItems.constBegin(); it != args._namedItems.constEnd(); ++it)
            if (it.value() >= 0 && it.value() < itemNames.size())
                itemNames[it.value()] = it.key();
    } else {
        for (int i = 0; i < args._idents.size() && i < itemNames.size(); ++i)
            itemNames[i] = args._idents[i]._ident.toLower();
    }

    for (int i = 0; i < args._exprs.size(); ++i) {
        const AST::expr &argument = args._exprs[i];
        auto compiled = compileTyped(argument);
        const TypeRef &a = compiled.second;
        const QString &name = itemNames[i];
        // For parameters x and y, a call naming y first and x second yields the indexes 1 and 0,
        // and the later loop still puts out x before y.
        const int index = name.isEmpty() ? i : lowerNames.indexOf(name);
        if (index < 0) {
            errorText = QStringLiteral("Undefined argument:%1").arg(name);
            return false;
        }
        if (index >= params.size()) {
            errorText = QStringLiteral("Passed %1 argument, but maximum: %2").arg(index + 1).arg(params.size());
            return false;
        }
        Argument &p = params[index];
        p.hasValue = true;
        p.code = compiled.first;
        p.derefSize = 0;
        const TypeRef &pt = p.type;
        if (a.isReference() == pt.isReference() || (a.isReference() && !pt.isReference())) {
            if (a.isReference() && !pt.isReference())
                p.derefSize = descOf(pt)->size();
            if (pt.size() != a.size()) {
                error(argument, QStringLiteral("Invalid parameter size: expected %1, get %2.").arg(pt.size()).arg(a.size()));
                return false;
            }
        }
        // Narrowing a scalar is refused by comparing promotion ranks; a literal is exempt from
        // this check, though not from the size check above.
        if (descOf(pt)->isScalar() && !a.isLiteral() &&
            TypePromotionOrder::rank(pt.baseType()) < TypePromotionOrder::rank(descOf(a)->baseType())) {
            error(argument, QStringLiteral("Function argument truncated: expected %1, get %2.")
                                .arg(descOf(pt)->name(), descOf(a)->name()));
            return false;
        }
    }

    for (Argument &p : params) {
        if (!p.hasValue) {
            if (!p.defaultValue) {
                errorText = QStringLiteral("Undefined parameter: %1").arg(p.name);
                return false;
            }
            // Defaults are compiled where the call stands, at each call.
            auto compiled = compileTyped(*p.defaultValue);
            p.code = compiled.first;
            if (compiled.second.isReference() && !p.type.isReference())
                p.derefSize = descOf(p.type)->size();
        }
        code.append(p.code);
        if (p.derefSize != 0)
            code.emit(DEREF, p.derefSize);
    }
    CodeBlock callCode;
    callCode.setPosition(call._pos);
    callCode.setScope(m_symbols->currentScope());
    emitCall(callCode, opcode, callee);
    code.append(callCode);
    return true;
}
