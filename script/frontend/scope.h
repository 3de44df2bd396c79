#pragma once

#include "script/frontend/namedobj.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class VarObj;
class FuncObj;
class ClassObj;

// One lexical scope: the symbols declared in it, in declaration order, and
// the child scopes nested in it. A scope owns its symbols and its children;
// both are allocated once and never move, so pointers to them stay valid
// while the scope lives. Lookups continue at parent(), which is normally
// the owning scope, but for a class's member scope the parent class's member
// scope.
class Scope
{
public:
    enum LookupKind { AnyKind = 0, VariableKind = 1, FunctionKind = 2, ClassKind = 3 };
    using Symbol = std::unique_ptr<NamedObj, NamedObj::Deleter>;

    explicit Scope(Scope *parent = nullptr);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    // A new empty child whose lookups continue at lookupParent, or at this
    // scope when none is given.
    Scope *createChild(Scope *lookupParent = nullptr);
    Scope *parent() const { return m_parent; }
    bool isGlobal() const { return !m_parent; }
    Scope *lastChild() const;
    const std::vector<std::unique_ptr<Scope>> &children() const { return m_children; }
    // Slots of the frame variables declared so far.
    int total() const { return m_total; }
    // Parent steps to the global scope (global 0).
    int level() const;

    // In this scope only; null when absent or of another kind.
    NamedObj *lookup(const QString &name, int kind = AnyKind) const;
    // The same for a name already in lower case, as symbols keep theirs.
    NamedObj *lookupLowered(const QString &key, int kind = AnyKind) const;
    VarObj *findVariable(const QString &name) const;
    FuncObj *findFunction(const QString &name) const;
    ClassObj *findClass(const QString &name) const;

    // Grows total by the variable's frame size, then inserts it.
    void addVariable(VarObj *variable);
    // Takes ownership; a later symbol of the same name takes over the index.
    void insert(NamedObj *symbol);
    void clear();
    // Gives back, here and in every child, what only declaring needs: the
    // lists' spare room and the name index, which a later lookup builds
    // again. For a compile's end, when the table is kept for reading.
    void settle();

    const std::vector<Symbol> &symbols() const { return m_symbols; }
    QList<VarObj *> externalVariables() const;
    QList<VarObj *> frameVariables() const;
    QStringList symbolNames() const;
    // Group 0 takes every group.
    QStringList functionNames(int group) const;
    QStringList variableNames(int group) const;

    // The symbol dump's lines for this scope at the given indentation. It
    // gives a function without a local scope an empty one.
    QStringList dumpLines(int depth);

private:
    QStringList namesOfKind(int kind, int group) const;

    Scope *m_parent;
    std::vector<std::unique_ptr<Scope>> m_children;
    int m_total = 0;
    // The index's length is 1 << m_indexBits: held here, in room the
    // scope has to spare, so that the index costs a scope no more than the
    // pointer to it.
    mutable std::uint8_t m_indexBits = 0;
    std::vector<Symbol> m_symbols;
    // A routine's few parameters and locals are searched in place; the
    // index by lower-case name exists only past this many symbols.
    static constexpr std::size_t unindexedSymbols = 8;
    // The index: open addressing by the name's hash, each slot a symbol's
    // position plus one (0 empty) in its low half and the name's hash in
    // its high half, which most probes compare instead of the names; a
    // power of two long and at most half full. Eight bytes a slot where a
    // hash's node took some forty a symbol.
    // Mutable: a lookup after settle() builds it again.
    mutable std::unique_ptr<std::uint64_t[]> m_symbolIndex;
    // Enters the symbol at position; it takes over the slot of an earlier
    // symbol of its name.
    void index(std::size_t position) const;
    // A new index of every symbol.
    void buildIndex() const;
};
