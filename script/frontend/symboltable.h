#pragma once

#include "script/frontend/funcdecl.h"
#include "script/frontend/scope.h"
#include "script/frontend/typedesc.h"
#include "script/frontend/typeref.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ClassObj;
class CompilerMessages;
class DataTree;
class FuncObj;
class NamedObj;
class VarObj;

// Everything the compiler knows about names during one compile: the tree of
// scopes with their symbols, the registered type descriptors, the scope now
// being compiled, and the completion fields the script editor reads.
//
// The table owns scopes, symbols and descriptors; every pointer it hands out
// stays valid until the next reset. Problems go to the message list as errors
// without a position and the declaration returns null. GUI thread only.
class SymbolTable
{
public:
    // Registers the built-in types; messages may be null (nothing reported).
    explicit SymbolTable(CompilerMessages *messages);
    ~SymbolTable();
    SymbolTable(const SymbolTable &) = delete;
    SymbolTable &operator=(const SymbolTable &) = delete;

    // Forgets every declaration and type; with builtIns, registers the
    // thirteen built-in scalar types and their aliases again.
    void reset(bool builtIns);
    // Gives back what only declaring needs (Scope::settle) once a compile
    // is over; every pointer handed out stays valid.
    void settle();

    VarObj *declareVariable(const QString &name, const TypeRef &type, bool constant);
    VarObj *declareStatic(const QString &name, const TypeRef &type);
    VarObj *declareExternal(const QString &name, const TypeRef &type, bool constant);
    FuncObj *declareFunction(ClassObj *classSymbol, const FuncDecl &decl, bool forward, bool isStatic,
                             bool external);
    ClassObj *declareClass(const QString &name, const TypeRef &classType, const QString &parentName);

    // Host functions declared in the global scope when first looked for: a
    // name no scope up to the global one knows is offered to the source,
    // which fills decl and answers true when it has a function of that name.
    // The table then behaves as if the function had been declared before
    // everything else; what the declaration would report is the host's
    // concern and is not reported. Cleared by reset.
    using FunctionSource = std::function<bool(const QString &name, FuncDecl &decl)>;
    void setFunctionSource(FunctionSource source);

    // From start (the current scope when null) outward; the first scope that
    // knows the name answers, so the kind-restricted forms give null when
    // that answer is of another kind.
    NamedObj *find(const QString &name, Scope *start = nullptr) const;
    VarObj *findVariable(const QString &name, Scope *start = nullptr) const;
    FuncObj *findFunction(const QString &name, Scope *start = nullptr) const;
    ClassObj *findClass(const QString &name) const;
    VarObj *findSelf() const;
    VarObj *findSelfField(const QString &name, int &offset) const;
    ClassObj *findObjectClass(const QString &variableName) const;

    // Enters scope, or a new child of the current scope when null; returns
    // the scope entered.
    Scope *enterScope(Scope *scope = nullptr);
    // Returns to the scope saved by the matching enterScope and returns it.
    // A leave without a matching enter changes nothing and returns null, so
    // a walk that lost its pairing cannot leave the global scope.
    Scope *leaveScope();
    Scope *currentScope() const { return m_currentScope; }
    Scope *globalScope() const { return m_globalScope.get(); }

    // Unregistered or empty names give undefinedType().
    TypeDesc *typeByName(const QString &name) const;
    // The first registered equal descriptor; else a stored copy when add is
    // set, else undefinedType(). Classes are never equal, so each class
    // registration stores a new descriptor.
    TypeDesc *registerType(const TypeDesc &type, bool add = true, bool imported = false);
    bool renameType(const TypeDesc *type, const QString &name);
    // One for every table: no declaration names, fills or renames it.
    TypeDesc *undefinedType() const;
    QStringList typeNames() const;

    // One entry per external variable of the global scope with its comment.
    DataTree exportGlobalVariables() const;
    // One entry per registered class type that did not come from the host.
    DataTree exportClassTypes() const;

    QString dumpText() const;
    // Writes dumpText() to the debug log.
    void dump() const;
    // False, with "Duplicate ident: <name>" reported, when the name is
    // visible from the current scope.
    bool checkDuplicate(const QString &name);

    // Filled by the code generator for the editor's completion lists.
    QStringList completionNames;
    bool completionReady = false;
    bool completionRequested = false;
    // The function of the most recent call compiled; the editor's call tip.
    FuncObj *lastCall = nullptr;

private:
    void reportError(const QString &text);
    // Gives a parameter without a valid type the one its type name names;
    // false, with the reason reported, for an array type that may not be built.
    bool resolveParam(ParamDecl &param);
    NamedObj *declareFromSource(const QString &name);
    // The built-in type at index in the built-in list, made on first use.
    TypeDesc *builtInType(std::size_t index) const;

    std::unique_ptr<Scope> m_globalScope;
    Scope *m_currentScope = nullptr;
    std::vector<Scope *> m_scopeStack;
    CompilerMessages *m_messages;
    // Each descriptor in a block of its own, so handed-out pointers stay
    // valid; a table that registers nothing holds none. A built-in type
    // joins when first named (typeByName): a compile names few of the
    // thirteen, and a deque took some 560 bytes before its first.
    mutable std::vector<std::unique_ptr<TypeDesc>> m_types;
    // Each built-in type's place in m_types, -1 until it is named.
    static constexpr std::size_t builtInCount = 13;
    mutable std::array<std::int32_t, builtInCount> m_builtInAt;
    // Registered and renamed types; the built-in names are looked up apart.
    QHash<QString, int> m_typeIndex;
    bool m_builtIns = false;
    FunctionSource m_functionSource;
    bool m_declaringFromSource = false;
};
