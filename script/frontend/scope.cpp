/*
 * Keeps one scope's symbols and nested scopes, finds symbols by name and prints them as text.
 * Declarations enter through insert(), which appends to the symbol list and, once the list is long
 * enough, keeps a hash index of list positions in step with it. Lookups lower the name, then
 * search either the list or that index; they don't walk to the parent themselves. The index is
 * derived data: settle() drops it, and the next lookup or insertion that needs it rebuilds it from
 * the list.
 */
#include "script/frontend/scope.h"

#include "script/frontend/classobj.h"
#include "script/frontend/funcobj.h"
#include "script/frontend/lowername.h"
#include "script/frontend/typedesc.h"
#include "script/frontend/varobj.h"

Scope::Scope(Scope *parent) : m_parent(parent) {}

Scope::~Scope()
{
    // Called explicitly for its order: left to the members' own destruction, m_symbols would go
    // before m_children, as it is declared later.
    clear();
}

Scope *Scope::createChild(Scope *lookupParent)
{
    // The child is owned here even when its lookups continue elsewhere. lookupParent is kept as a
    // plain pointer, so that scope has to outlive any use of the child's parent chain, such as
    // level().
    m_children.push_back(std::make_unique<Scope>(lookupParent ? lookupParent : this));
    return m_children.back().get();
}

Scope *Scope::lastChild() const
{
    return m_children.empty() ? nullptr : m_children.back().get();
}

int Scope::level() const
{
    int steps = 0;
    for (const Scope *s = m_parent; s; s = s->m_parent)
        ++steps;
    return steps;
}

NamedObj *Scope::lookup(const QString &name, int kind) const
{
    return lookupLowered(lowerName(name), kind);
}

NamedObj *Scope::lookupLowered(const QString &key, int kind) const
{
    NamedObj *symbol = nullptr;
    if (m_symbols.size() <= unindexedSymbols) {
        // The latest of the name, as the index gives it.
        for (auto it = m_symbols.rbegin(); it != m_symbols.rend() && !symbol; ++it)
            if ((*it)->name() == key)
                symbol = it->get();
    } else {
        // Missing after settle(), so even a const lookup may write the index here.
        if (!m_symbolIndex)
            buildIndex();
        const std::size_t mask = (std::size_t(1) << m_indexBits) - 1;
        const std::uint32_t hash = qHash(key);
        // Probing may stop at the first empty slot because entries are never removed singly;
        // clear() and settle() drop the whole index.
        for (std::size_t i = hash & mask; m_symbolIndex[i] != 0 && !symbol; i = (i + 1) & mask) {
            const std::uint64_t slot = m_symbolIndex[i];
            if (slot >> 32 == hash && m_symbols[std::uint32_t(slot) - 1]->name() == key)
                symbol = m_symbols[std::uint32_t(slot) - 1].get();
        }
    }
    // The kind is checked only on the latest symbol of the name: a function declared after a
    // variable of the same name makes a variable lookup return null.
    return symbol && (kind == AnyKind || symbol->kind() == kind) ? symbol : nullptr;
}

VarObj *Scope::findVariable(const QString &name) const
{
    // The cast relies on lookup() having filtered by kind.
    return static_cast<VarObj *>(lookup(name, VariableKind));
}

FuncObj *Scope::findFunction(const QString &name) const
{
    return static_cast<FuncObj *>(lookup(name, FunctionKind));
}

ClassObj *Scope::findClass(const QString &name) const
{
    return static_cast<ClassObj *>(lookup(name, ClassKind));
}

void Scope::addVariable(VarObj *variable)
{
    // Only this path grows the total; a variable passed straight to insert() leaves it unchanged.
    m_total += variable->size();
    insert(variable);
}

void Scope::insert(NamedObj *symbol)
{
    m_symbols.emplace_back(symbol);
    if (m_symbols.size() <= unindexedSymbols)
        return;
    // Built once the scope outgrows the plain search, built again larger
    // as it fills, else kept up.
    if (m_symbolIndex && 2 * m_symbols.size() <= std::size_t(1) << m_indexBits) {
        index(m_symbols.size() - 1);
        return;
    }
    // With 32 slots the 16th symbol still fits (2 * 16 = 32); the 17th needs 34 and leads to a
    // rebuild with 64.
    buildIndex();
}

void Scope::buildIndex() const
{
    m_indexBits = 5;
    while (std::size_t(1) << m_indexBits < 2 * m_symbols.size())
        ++m_indexBits;
    m_symbolIndex = std::make_unique<std::uint64_t[]>(std::size_t(1) << m_indexBits);
    // In declaration order, so that the latest of several equal names ends up holding the slot.
    for (std::size_t i = 0; i < m_symbols.size(); ++i)
        index(i);
}

void Scope::index(std::size_t position) const
{
    const QString &name = m_symbols[position]->name();
    const std::size_t mask = (std::size_t(1) << m_indexBits) - 1;
    const std::uint32_t hash = qHash(name);
    const std::uint64_t entry = std::uint64_t(hash) << 32 | std::uint32_t(position + 1);
    // Ends because at least half the slots are empty. With 32 slots, hash 33 starts at slot 1 (33
    // & 31), tries 2 if another name is there, and wraps from 31 to 0.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        std::uint64_t &slot = m_symbolIndex[i];
        if (slot == 0 || (slot >> 32 == hash && m_symbols[std::uint32_t(slot) - 1]->name() == name)) {
            slot = entry;
            return;
        }
    }
}

void Scope::clear()
{
    // Children first: they may hold local scopes of functions listed here,
    // and nothing in a child points back into this scope's symbols' storage.
    m_children.clear();
    m_symbols.clear();
    // Its slots hold positions in m_symbols, so it can't outlive the list's contents.
    m_symbolIndex.reset();
    m_indexBits = 0;
    m_total = 0;
}

namespace {

// Cut to size when the spare room is a step of the heap's blocks (16
// bytes) or more; less would come back as the same block.
template <typename T>
void shrinkSpare(std::vector<T> &list)
{
    // For 8-byte elements the limit is two: capacity 8 with 7 used stays, with 6 used it is
    // shrunk.
    if (list.capacity() - list.size() >= 16 / sizeof(T))
        list.shrink_to_fit();
}

} // namespace

void Scope::settle()
{
    shrinkSpare(m_symbols);
    shrinkSpare(m_children);
    m_symbolIndex.reset();
    m_indexBits = 0;
    for (const std::unique_ptr<Scope> &child : m_children)
        child->settle();
}

QList<VarObj *> Scope::externalVariables() const
{
    QList<VarObj *> list;
    for (const auto &s : m_symbols)
        if (s->kind() == NamedObj::Variable && s->isExternal())
            list.append(static_cast<VarObj *>(s.get()));
    return list;
}

QList<VarObj *> Scope::frameVariables() const
{
    QList<VarObj *> list;
    for (const auto &s : m_symbols)
        if (s->kind() == NamedObj::Variable && !s->isStatic() && !s->isExternal())
            list.append(static_cast<VarObj *>(s.get()));
    return list;
}

QStringList Scope::symbolNames() const
{
    return namesOfKind(AnyKind, 0);
}

QStringList Scope::functionNames(int group) const
{
    return namesOfKind(FunctionKind, group);
}

QStringList Scope::variableNames(int group) const
{
    return namesOfKind(VariableKind, group);
}

QStringList Scope::namesOfKind(int kind, int group) const
{
    QStringList names;
    // Goes over the list, not the index, so symbols hidden by a later one of the same name are
    // listed too.
    for (const auto &s : m_symbols)
        if ((kind == AnyKind || s->kind() == kind) && (group == 0 || s->group() == group))
            names.append(s->declaredName());
    return names;
}

QStringList Scope::dumpLines(int depth)
{
    const QString indent = QString(2 * depth, QLatin1Char(' '));
    QStringList lines;
    auto appendNested = [&lines, depth](Scope *nested) {
        const QStringList nestedLines = nested->dumpLines(depth + 1);
        if (!nestedLines.isEmpty()) {
            lines.append(nestedLines);
            lines.append(QString());
        }
    };
    // Indexed: dumping a function may add its local scope to m_children, but
    // never adds symbols here.
    for (std::size_t i = 0; i < m_symbols.size(); ++i) {
        NamedObj *s = m_symbols[i].get();
        QString line = indent + s->name();
        if (s->kind() == NamedObj::Variable) {
            auto *v = static_cast<VarObj *>(s);
            lines.append(line + QStringLiteral(" v_adr:[") + QString::number(v->address()) +
                         QStringLiteral("] size:[") + QString::number(v->size()) + QStringLiteral("] sl:") +
                         QString::number(v->scopeLevel()));
        } else if (s->kind() == NamedObj::Function) {
            auto *f = static_cast<FuncObj *>(s);
            // Concatenated, not arg()-chained: names and type texts may hold '%'.
            lines.append(line + QStringLiteral(" f_adr:[") + f->linkName() + QStringLiteral("] fwd:[") +
                         QString::number(f->isForward() ? 1 : 0) + QStringLiteral("] arg:[") + f->paramsText() +
                         QStringLiteral("] ret:[") + QString::number(f->typeRef().size()) + QStringLiteral("] sl:") +
                         QString::number(f->scopeLevel()));
            Scope *local = f->localScope();
            // A function whose local scope is this very scope would otherwise recurse without end.
            if (local && local != this)
                appendNested(local);
        } else {
            // Whatever is neither variable nor function is treated as a class here.
            auto *c = static_cast<ClassObj *>(s);
            const TypeDesc *type = c->typeRef().type();
            lines.append(line + QStringLiteral(" c_adr: sl:") + QString::number(c->scopeLevel()) +
                         QStringLiteral(" size:") + QString::number(type ? type->size() : 0) +
                         QStringLiteral(" type:") + (type ? type->toText() : QString()));
            if (c->memberScope())
                appendNested(c->memberScope());
        }
    }
    // Runs after the symbols, so child scopes added while dumping functions are included.
    for (std::size_t i = 0; i < m_children.size(); ++i)
        lines.append(m_children[i]->dumpLines(depth + 1));
    return lines;
}
