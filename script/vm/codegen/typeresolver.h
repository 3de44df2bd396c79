#pragma once

#include "script/frontend/typeref.h"
#include "script/vm/codeblock.h"

#include <QString>
#include <QStringList>

class ClassObj;
class CodeGenerator;
class CompilerMessages;
class SymbolTable;
class TypeDesc;

namespace AST {
struct _node;
struct binary;
struct constant;
struct expr;
struct expr_list;
struct internalexpr;
struct type;
struct class_type;
struct array_type;
} // namespace AST

// Gives syntax-tree expressions and written types their TypeRef: types
// constants, operators and built-in operations, turns array, pointer and
// class types into registered descriptors of the symbol table, checks the
// operands of binary operators and compiles the methods declared inside a
// class type through the generator. Owned by the code generator; problems
// are errors at the node concerned and yield the undefined type.
class TypeResolver
{
public:
    TypeResolver(CompilerMessages *messages, SymbolTable *symbols, CodeGenerator *generator);

    TypeRef typeOf(const AST::expr &e);
    TypeRef typeOfList(const AST::expr_list &list);
    TypeRef typeOfConstant(const AST::constant &c);
    TypeRef typeOfInternal(const AST::internalexpr &e);
    TypeRef typeOfType(const AST::type &t);

    TypeRef promote(const TypeRef &a, const TypeRef &b) const;
    // The type of a binary operation from its operand types (promotion,
    // bool for logic and comparisons, never a reference; and, or and xor
    // on integers keep the promoted integer type).
    TypeRef binaryType(const TypeRef &left, const TypeRef &right, int op) const;
    void checkBinaryOperands(const TypeRef &left, const TypeRef &right, const AST::binary &node);
    void error(const AST::_node &node, const QString &text);

    // A field named like one the parent chain already has would be found at
    // the parent's offset but typed as the new one; class resolution and the
    // host-class import refuse it. The message names the field.
    static bool repeatsParentField(const TypeDesc &classType, const QString &name);
    static QString repeatedFieldMessage(const QString &name);

    // Lower-case names of the type definitions being resolved, innermost last.
    QStringList typeNameStack;
    // The class whose methods are being compiled; null outside class scope.
    ClassObj *currentClass = nullptr;
    // Code of the methods compiled while resolving class types; the
    // generator takes it after each type definition.
    CodeBlock methodCode;

private:
    TypeRef typeOfArray(const AST::array_type &a);
    TypeRef typeOfClass(const AST::class_type &c);
    // A literal name (QStringLiteral): looked up without making a text.
    TypeRef named(const QString &name) const;

    CompilerMessages *m_messages;
    SymbolTable *m_symbols;
    CodeGenerator *m_generator;
};
