/*
 * Works out the static types of expressions and of type declarations for the code generator, and
 * registers descriptors for arrays, pointers and classes. Expression types come from compiling the
 * expression through the generator, while operator types are derived from the operand types by
 * rank. The two classes call each other: a class declaration here has the generator compile its
 * methods, and the generator's routine code resolves parameter types here and sets currentClass. A
 * declaration that is refused is reported and answered with the undefined type, so the caller can
 * go on. A class declaration needs its name on typeNameStack first.
 */
#include "script/vm/codegen/typeresolver.h"

#include "core/compiler/compilermessages.h"
#include "script/frontend/classobj.h"
#include "script/frontend/parsernodes.h"
#include "script/frontend/symboltable.h"
#include "script/frontend/typedesc.h"
#include "script/vm/codegen/codegenerator.h"
#include "script/vm/codegen/constantevaluator.h"
#include "script/vm/codegen/typepromotionorder.h"

#include <boost/variant/get.hpp>

TypeResolver::TypeResolver(CompilerMessages *messages, SymbolTable *symbols, CodeGenerator *generator)
    : m_messages(messages), m_symbols(symbols), m_generator(generator)
{
}

void TypeResolver::error(const AST::_node &node, const QString &text)
{
    // With no message list the text is dropped silently.
    if (m_messages)
        m_messages->addErrorAt(node._pos, text);
}

bool TypeResolver::repeatsParentField(const TypeDesc &classType, const QString &name)
{
    // A class without a parent gives no match. Offset 0 is a valid position, so only a negative
    // result means the name is absent.
    return classType.parent() && classType.parent()->fieldOffset(name.toLower()) >= 0;
}

QString TypeResolver::repeatedFieldMessage(const QString &name)
{
    return QStringLiteral("Field repeats a parent class field: ") + name;
}

TypeRef TypeResolver::named(const QString &name) const
{
    return TypeRef(m_symbols->typeByName(name));
}

TypeRef TypeResolver::typeOf(const AST::expr &e)
{
    // The generator types an expression while compiling it once; the code
    // is dropped here.
    return m_generator->compileTyped(e).second;
}

// The last expression decides the type, and the earlier ones are not compiled here. An empty list
// is undefined rather than an error.
TypeRef TypeResolver::typeOfList(const AST::expr_list &list)
{
    if (list._exprs.isEmpty())
        return TypeRef(m_symbols->undefinedType());
    return typeOf(list._exprs.last());
}

TypeRef TypeResolver::typeOfConstant(const AST::constant &c)
{
    // The pointer form of boost::get gives null on a mismatch, so the chain tries the alternatives
    // one by one. Anything outside these four gets the undefined type, still marked const and
    // literal.
    TypeRef t;
    if (boost::get<bool>(&c._constant))
        t = named(QStringLiteral("bool"));
    else if (boost::get<qint64>(&c._constant))
        t = named(QStringLiteral("int64"));
    else if (boost::get<double>(&c._constant))
        t = named(QStringLiteral("float64"));
    else if (boost::get<QString>(&c._constant))
        t = named(QStringLiteral("string"));
    else
        t = TypeRef(m_symbols->undefinedType());
    t.setConst(true);
    t.setLiteral(true);
    return t;
}

// The operator alone fixes the type; the operands are not examined, so OpAdd over integers is
// still double.
TypeRef TypeResolver::typeOfInternal(const AST::internalexpr &e)
{
    switch (e._type) {
    case AST::OpLow:
    case AST::OpHigh:
        return named(QStringLiteral("integer"));
    case AST::OpAdd:
    case AST::OpMax:
    case AST::OpMin:
    case AST::OpMul:
    case AST::OpMux:
        return named(QStringLiteral("double"));
    case AST::OpAnd:
    case AST::OpEq:
    case AST::OpNe:
    case AST::OpGe:
    case AST::OpGt:
    case AST::OpLe:
    case AST::OpLt:
    case AST::OpOr:
    case AST::OpXor:
        return named(QStringLiteral("bool"));
    case AST::OpConcat:
        return named(QStringLiteral("string"));
    default:
        return TypeRef(m_symbols->undefinedType());
    }
}

// Returns the operand of higher rank, flags included. Codes 7 and 2 have ranks 6 and 11, so the
// code 2 side wins from either position. On equal ranks, or when a side is missing or not scalar,
// a is returned, so operand order matters there.
TypeRef TypeResolver::promote(const TypeRef &a, const TypeRef &b) const
{
    if (a.type() && b.type() && a.type()->isScalar() && b.type()->isScalar()) {
        if (TypePromotionOrder::rank(b.baseType()) > TypePromotionOrder::rank(a.baseType()))
            return b;
    }
    return a;
}

TypeRef TypeResolver::binaryType(const TypeRef &left, const TypeRef &right, int op) const
{
    TypeRef t = promote(left, right);
    // On integers and, or and xor are bitwise (the generator emits them so):
    // the value keeps the operands' type, and a chain of them stays bitwise.
    const bool bitwise =
        (op == AST::BinAnd || op == AST::BinOr || op == AST::BinXor) && t.type() && t.type()->isIntegral();
    // The range test relies on the operators with a bool result lying between BinAnd and BinNe in
    // the enum. The const and literal marks of the promoted operand are carried over by hand, as
    // replacing the type would lose them.
    if (op >= AST::BinAnd && op <= AST::BinNe && !bitwise) {
        const bool isConst = t.isConst();
        const bool isLiteral = t.isLiteral();
        t = named(QStringLiteral("bool"));
        t.setConst(isConst);
        t.setLiteral(isLiteral);
    }
    // The result is a computed value, so a reference mark inherited from an operand must not
    // survive.
    t.setReference(false);
    return t;
}

void TypeResolver::checkBinaryOperands(const TypeRef &left, const TypeRef &right, const AST::binary &node)
{
    auto integral = [](const TypeRef &t) {
        return t.type() && t.type()->isScalar() && t.baseType() >= 3 && t.baseType() <= 10;
    };
    QString text;
    if (!left.isValid())
        text = QStringLiteral("Left operand is undefined.");
    else if (!right.isValid())
        text = QStringLiteral("Right operand is undefined.");
    // This test comes last and overwrites the earlier text, so a node gets at most one error.
    if ((node._op == AST::BinDiv || node._op == AST::BinMod) && (!integral(left) || !integral(right)))
        text = QStringLiteral("Integral binary operation: Invalid type of arguments.");
    if (!text.isEmpty())
        error(node, text);
}

TypeRef TypeResolver::typeOfType(const AST::type &t)
{
    if (const auto *s = boost::get<AST::simple_type>(&t._type)) {
        // An unknown name shows up as the undefined descriptor, not as null. It is reported and
        // that same descriptor is returned.
        TypeDesc *found = m_symbols->typeByName(s->_ident._ident);
        if (found->isUndefined())
            error(*s, QStringLiteral("Undefined type"));
        return TypeRef(found);
    }
    if (const auto *a = boost::get<AST::array_type>(&t._type))
        return typeOfArray(*a);
    if (const auto *p = boost::get<AST::pointer_type>(&t._type)) {
        // The target is resolved first, recursively, so a pointer to a pointer registers the inner
        // type before the outer one.
        const TypeRef target = typeOfType(p->_type);
        return TypeRef(m_symbols->registerType(TypeDesc::pointer(target.type()), true));
    }
    if (const auto *c = boost::get<AST::class_type>(&t._type))
        return typeOfClass(*c);
    QString name;
    // Each failed get sets node back to null, so it ends non-null only for a matching kind. A type
    // matching none of them becomes undefined without a message.
    const AST::_node *node = nullptr;
    if ((node = boost::get<AST::set_type>(&t._type)))
        name = QStringLiteral("set_type");
    else if ((node = boost::get<AST::file_type>(&t._type)))
        name = QStringLiteral("file_type");
    else if ((node = boost::get<AST::subrange_type>(&t._type)))
        name = QStringLiteral("subrange_type");
    else if ((node = boost::get<AST::enum_type>(&t._type)))
        name = QStringLiteral("enum_type");
    else if ((node = boost::get<AST::function_type>(&t._type)))
        name = QStringLiteral("function_type");
    if (node)
        error(*node, QStringLiteral("%1 is not implemented!").arg(name));
    return TypeRef(m_symbols->undefinedType());
}

TypeRef TypeResolver::typeOfArray(const AST::array_type &a)
{
    const TypeRef undefined(m_symbols->undefinedType());
    if (a._array_ranges.size() != 1) {
        error(a, QStringLiteral("Arrays with dimension other than 1 not supported"));
        return undefined;
    }
    const AST::array_range &range = a._array_ranges.front();
    std::int64_t high = 0;
    // Low stays 0 when the range gives no lower bound, so a lone bound of 9 describes the range 0
    // to 9.
    std::int64_t low = 0;
    if (!ConstantEvaluator::evaluateInt64(range._boundHigh, high)) {
        error(a, QStringLiteral("Arrays should have integral dimension"));
        return undefined;
    }
    if (range._hasLow && !ConstantEvaluator::evaluateInt64(range._boundLow, low)) {
        error(a, QStringLiteral("Arrays should have integral dimensions"));
        return undefined;
    }
    const TypeRef element = typeOfType(a._type);
    // A reversed range or one beyond the slot cap would make a frame the
    // machine cannot hold; refuse it here rather than push a huge layout.
    const QString refused = TypeDesc::arrayError(low, high, element.type());
    if (!refused.isEmpty()) {
        error(a, refused);
        return undefined;
    }
    return TypeRef(m_symbols->registerType(TypeDesc::array(low, high, element.type()), true));
}

TypeRef TypeResolver::typeOfClass(const AST::class_type &c)
{
    const TypeRef undefined(m_symbols->undefinedType());
    if (typeNameStack.isEmpty()) {
        error(c, QStringLiteral("Unnamed classes are not allowed."));
        return undefined;
    }
    TypeDesc desc(TypeDesc::UndefinedCode, TypeDesc::Class);
    const QString parentName = c._parent._ident;
    if (!parentName.isEmpty()) {
        const TypeDesc *parent = m_symbols->typeByName(parentName);
        if (parent->isUndefined()) {
            error(c, QStringLiteral("Undefined base class:") + parentName);
            return undefined;
        }
        desc.setParent(parent);
    }
    const QString className = typeNameStack.last();
    // Declared with an empty type, which setType fills in once the fields are known. The base
    // class is checked before this, so an undefined base leaves no class declared.
    ClassObj *cls = m_symbols->declareClass(className, TypeRef(), parentName);
    if (!cls) {
        error(c, QStringLiteral("Class name is already used: ") + className);
        return undefined;
    }
    for (const AST::class_section &section : c._sections) {
        for (const AST::var_decl &v : section._var_decls) {
            const TypeRef fieldType = typeOfType(v._type);
            for (const AST::ident &name : v._idents) {
                // Only the repeated name is skipped; the other fields are still added. A name
                // without a position of its own is reported at the class.
                if (repeatsParentField(desc, name._ident)) {
                    error(name._pos.line >= 0 ? static_cast<const AST::_node &>(name) : c,
                          repeatedFieldMessage(name._ident));
                    continue;
                }
                desc.addField(name._ident, fieldType.type());
            }
        }
    }
    TypeDesc *registered = m_symbols->registerType(desc, true);
    // The descriptor must carry the class name before the methods are compiled, because
    // beginRoutine looks up the type of self by that name.
    m_symbols->renameType(registered, className);
    cls->setType(registered);

    currentClass = cls;
    for (const AST::class_section &section : c._sections) {
        for (const AST::proc_def &def : section._proc_fwd_decls) {
            // beginRoutine reads _class to add the self parameter and find the class, so a copy
            // with the name filled in is compiled and the tree stays as parsed.
            AST::proc_def copy = def;
            copy._proc_decl._class._ident = className;
            DeclCode code = m_generator->compile(copy);
            // Only code is taken, since compile leaves init empty for a routine: the pushes for
            // its variables are already inside the body.
            methodCode.append(code.code);
        }
    }
    // Compiling a method already clears this; the reset here matters for a class without methods.
    currentClass = nullptr;
    return TypeRef(registered);
}
