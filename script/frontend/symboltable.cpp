/*
 * Records and resolves the names of one compile. A new declaration passes checkDuplicate, which
 * asks find, before its symbol is made and put in a scope; find walks outward from a scope and,
 * past the global one, may have the host's function source declare the name on the spot. Types run
 * apart from scopes: typeByName and registerType answer from m_types, which a built-in type joins
 * on first use. m_typeIndex and m_builtInAt hold positions in m_types, so entries are only
 * appended until reset empties all three.
 */
#include "script/frontend/symboltable.h"

#include "core/compiler/compilermessages.h"
#include "script/frontend/classobj.h"
#include "script/frontend/funcobj.h"
#include "script/frontend/lowername.h"
#include "script/frontend/varobj.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// The built-in scalar types by base code, each with every name it answers
// to; the last name is the type's own.
struct BuiltIn
{
    // Not the position in the list: string has code 12 but stands at index 11. Look-ups pass the
    // index around and read the code from here.
    int code;
    std::initializer_list<const char *> names;
};

// The order is shared with ownName, and its length with builtInCount in the header; a new row
// needs a change in both.
const BuiltIn builtIns[] = {
    {0, {"boolean", "bit", "bool"}},
    {1, {"float", "single", "float32"}},
    {2, {"double", "real", "lreal", "float64"}},
    {3, {"char", "sint", "int8"}},
    {4, {"byte", "usint", "uint8"}},
    {5, {"smallint", "int16"}},
    {6, {"word", "uint16"}},
    {7, {"int", "dint", "integer", "longint", "int32"}},
    {8, {"longword", "uint", "udint", "uint32"}},
    {9, {"lint", "int64"}},
    {10, {"qword", "ulint", "uint64"}},
    {12, {"string"}},
    {13, {"__string_char"}},
};

// A name, as characters, before (negative), equal to (0) or after text.
int compareName(const QString &name, const char *text)
{
    const int n = name.size();
    for (int k = 0;; ++k) {
        // Compared as unsigned values, as strcmp does when the aliases are sorted; the binary
        // search needs both orders to agree.
        const int b = static_cast<unsigned char>(text[k]);
        // A name that ends first comes before the longer text: "int" against "int8" gives -1, and
        // "int8" against "int" gives 1 below.
        if (k == n)
            return b == 0 ? 0 : -1;
        if (b == 0)
            return 1;
        const int a = name[k].unicode();
        if (a != b)
            return a - b;
    }
}

// The same descriptor with the same flags.
bool sameType(const TypeRef &a, const TypeRef &b)
{
    // Compares descriptors by address, not by content. That suffices because registerType hands
    // out one shared descriptor for equal types.
    return a.type() == b.type() && a.isConst() == b.isConst() && a.isReference() == b.isReference() &&
           a.isLiteral() == b.isLiteral();
}

// Every name of a built-in type with its position in builtIns, sorted;
// built while the program loads, as the scanner's tables are.
struct Alias
{
    const char *name;
    int index;
};
// Reads builtIns while it is being initialised, so it has to stay defined after it.
const std::vector<Alias> sortedAliases = [] {
    std::vector<Alias> aliases;
    for (std::size_t i = 0; i < std::size(builtIns); ++i)
        for (const char *alias : builtIns[i].names)
            aliases.push_back({alias, static_cast<int>(i)});
    std::sort(aliases.begin(), aliases.end(),
              [](const Alias &a, const Alias &b) { return std::strcmp(a.name, b.name) < 0; });
    return aliases;
}();

// Each built-in type's own name, the last of its names there: literals,
// held in the program's data, so no table and no first compile takes a
// heap block for them.
const QString &ownName(std::size_t index)
{
    static const QString names[] = {
        QStringLiteral("bool"),   QStringLiteral("float32"), QStringLiteral("float64"),      QStringLiteral("int8"),
        QStringLiteral("uint8"),  QStringLiteral("int16"),   QStringLiteral("uint16"),       QStringLiteral("int32"),
        QStringLiteral("uint32"), QStringLiteral("int64"),   QStringLiteral("uint64"),       QStringLiteral("string"),
        QStringLiteral("__string_char")};
    // Checks the count only; that the names stand in the order of builtIns is up to whoever edits
    // either list.
    static_assert(std::size(names) == std::size(builtIns), "an own name for each built-in type");
    return names[index];
}

// The position in builtIns of the type a lower-case name stands for, or -1.
// Looked up here rather than entered in every table's index: a compile
// names few of them. A binary search that allocates nothing.
int builtInIndex(const QString &key)
{
    // Finds the first alias that does not sort before key, which may be a mere neighbour: "int1"
    // lands on "int16". Hence the test for equality afterwards. key must already be lower case, as
    // the aliases are.
    const auto it =
        std::lower_bound(sortedAliases.begin(), sortedAliases.end(), key,
                         [](const Alias &a, const QString &name) { return compareName(name, a.name) > 0; });
    if (it != sortedAliases.end() && compareName(key, it->name) == 0)
        return it->index;
    return -1;
}

} // namespace

SymbolTable::SymbolTable(CompilerMessages *messages)
    : m_globalScope(std::make_unique<Scope>()), m_currentScope(m_globalScope.get()), m_messages(messages)
{
    // Also gives m_builtInAt its first values; until then its entries are indeterminate and
    // builtInType could not tell a made type from a missing one.
    reset(true);
}

SymbolTable::~SymbolTable()
{
    // Members are destroyed in reverse order of declaration, which would free the descriptors in
    // m_types before the scopes. reset clears the scopes first, while the descriptors their
    // symbols refer to still exist.
    reset(false);
}

void SymbolTable::reset(bool withBuiltIns)
{
    completionNames.clear();
    completionReady = false;
    m_functionSource = nullptr;
    m_globalScope->clear();
    // The global scope object itself is kept and only emptied, so it can serve as the current
    // scope again. The saved scopes go too, as they may name children that no longer exist.
    m_currentScope = m_globalScope.get();
    m_scopeStack.clear();
    lastCall = nullptr;
    static_assert(std::size(builtIns) == builtInCount, "a place for each built-in type");
    m_types.clear();
    // The stored positions pointed into m_types, empty by now; -1 makes builtInType create each
    // type afresh. No built-in is made here, the flag below merely lets them be found.
    m_builtInAt.fill(-1);
    m_typeIndex.clear();
    m_builtIns = withBuiltIns;
}

void SymbolTable::settle()
{
    m_globalScope->settle();
    m_scopeStack.shrink_to_fit();
    // Moves the owning pointers into a smaller array; the descriptors stay at their addresses.
    m_types.shrink_to_fit();
}

// Without a message list the error is dropped. declareFromSource relies on this to keep a host
// declaration silent.
void SymbolTable::reportError(const QString &text)
{
    if (m_messages)
        m_messages->add(CompilerMessage(CompilerMessage::Error, text));
}

bool SymbolTable::checkDuplicate(const QString &name)
{
    // Searches every enclosing scope, so a local may not shadow an outer name. The search can also
    // declare a host function of that name, which then counts as the duplicate.
    if (!find(name))
        return true;
    reportError(QStringLiteral("Duplicate ident: ") + name);
    return false;
}

VarObj *SymbolTable::declareVariable(const QString &name, const TypeRef &type, bool constant)
{
    if (!checkDuplicate(name))
        return nullptr;
    // The scope's total is read before the variable is added and becomes its place in the frame.
    VarObj *v = VarObj::frame(name, type, m_currentScope->total(), type.size(), constant);
    v->setScope(m_currentScope);
    m_currentScope->addVariable(v);
    return v;
}

VarObj *SymbolTable::declareStatic(const QString &name, const TypeRef &type)
{
    if (!checkDuplicate(name))
        return nullptr;
    // No scope: a static lives in the machine's table, addressed at level 0.
    VarObj *v = VarObj::makeStatic(name, type, 0);
    m_currentScope->addVariable(v);
    return v;
}

VarObj *SymbolTable::declareExternal(const QString &name, const TypeRef &type, bool constant)
{
    if (!checkDuplicate(name))
        return nullptr;
    VarObj *v = VarObj::external(name, type, constant);
    v->setScope(m_currentScope);
    // Goes into the global scope whatever scope is current; exportGlobalVariables looks for
    // external variables only there.
    m_globalScope->addVariable(v);
    return v;
}

ClassObj *SymbolTable::declareClass(const QString &name, const TypeRef &classType, const QString &parentName)
{
    if (!checkDuplicate(name))
        return nullptr;
    const QString parentKey = parentName.toLower();
    ClassObj *parent = nullptr;
    if (!parentKey.isEmpty()) {
        // The new class is not inserted yet, so one that names itself as parent is reported as
        // having an undefined parent.
        parent = findClass(parentKey);
        if (!parent) {
            reportError(QStringLiteral("Undefined parent name: ") + parentKey);
            return nullptr;
        }
    }
    auto *c = new ClassObj(name.toLower(), classType.type(), parent);
    c->setScope(m_currentScope);
    m_currentScope->insert(c);
    return c;
}

bool SymbolTable::resolveParam(ParamDecl &param)
{
    // A type given directly wins over typeName and arraySize; only the reference flag can still be
    // added, and byReference false does not clear one already set.
    if (param.type.isValid()) {
        if (param.byReference)
            param.type.setReference(true);
        return true;
    }
    const TypeDesc *named = typeByName(param.typeName);
    TypeRef ref(named);
    if (named->isScalar()) {
        if (param.arraySize > 0) {
            const QString error = TypeDesc::arrayError(0, param.arraySize - 1, named);
            if (!error.isEmpty()) {
                reportError(error);
                return false;
            }
            // The bounds are inclusive from 0: arraySize 4 gives 0 to 3.
            TypeDesc array = TypeDesc::array(0, param.arraySize - 1, named);
            // Host array parameters carry their element's code.
            array.setBaseType(named->baseType());
            ref = TypeRef(registerType(array));
            // An array goes by reference even when byReference is false.
            ref.setReference(true);
            param.type = ref;
            return true;
        }
        // Rebuilt from the base code alone, so that registerType can answer with the built-in's
        // shared descriptor.
        ref = TypeRef(registerType(TypeDesc(named->baseType(), TypeDesc::Scalar)));
    }
    ref.setReference(param.byReference);
    param.type = ref;
    return true;
}

FuncObj *SymbolTable::declareFunction(ClassObj *classSymbol, const FuncDecl &decl, bool forward, bool isStatic,
                                      bool external)
{
    Scope *target = m_currentScope;
    QString linkPrefix;
    if (classSymbol) {
        target = classSymbol->memberScope();
        // The link name is in lower case: method Move of class TPoint becomes tpoint@move, a plain
        // function just move.
        linkPrefix = classSymbol->name() + QLatin1Char('@');
    }
    if (!target)
        return nullptr;
    const QString key = decl.name.toLower();
    FuncObj *f = target->findFunction(key);
    if (f) {
        // Only a forward declaration may be completed, and only by a body.
        if (!f->isForward() || forward)
            return nullptr;
    } else {
        if (!checkDuplicate(decl.name))
            return nullptr;
        // An empty or unknown type name gives undefinedType() here, without an error.
        const TypeRef result = decl.resultType.isValid() ? decl.resultType : TypeRef(typeByName(decl.typeName));
        // Shared with the declaration while resolving changes nothing: a
        // copy of the list, even an empty one, takes blocks of its own.
        QList<ParamDecl> params = decl.params;
        // Reading through at() leaves the list shared; params[i] detaches it, so it is used only
        // when resolving changed a type. A failure returns before the FuncObj exists and leaves no
        // symbol behind.
        for (int i = 0; i < params.size(); ++i) {
            ParamDecl resolved = params.at(i);
            if (!resolveParam(resolved))
                return nullptr;
            if (!sameType(resolved.type, params.at(i).type))
                params[i] = std::move(resolved);
        }
        const std::uint32_t flags = (isStatic ? NamedObj::StaticFlag : 0) | (external ? NamedObj::ExternalFlag : 0) |
                                    (forward ? NamedObj::ForwardFlag : 0);
        f = new FuncObj(decl.name, linkPrefix + key, result, params, flags);
        target->insert(f);
    }
    f->setForward(forward);
    f->setScope(target);
    return f;
}

NamedObj *SymbolTable::find(const QString &name, Scope *start) const
{
    if (name.isEmpty())
        return nullptr;
    const Scope *last = nullptr;
    const QString key = lowerName(name);
    for (const Scope *s = start ? start : m_currentScope; s; s = s->parent()) {
        if (NamedObj *symbol = s->lookupLowered(key))
            return symbol;
        last = s;
    }
    // The source is asked only when the walk ended at the global scope, so a scope chain with
    // another root never reaches it. The flag stops recursion: declaring the host function runs
    // checkDuplicate, which comes back here with the same name.
    if (last != m_globalScope.get() || !m_functionSource || m_declaringFromSource)
        return nullptr;
    // Declaring on first use changes no answer the table gives, so a const
    // lookup may do it.
    return const_cast<SymbolTable *>(this)->declareFromSource(name);
}

void SymbolTable::setFunctionSource(FunctionSource source)
{
    m_functionSource = std::move(source);
}

NamedObj *SymbolTable::declareFromSource(const QString &name)
{
    FuncDecl decl;
    if (!m_functionSource(name, decl))
        return nullptr;
    m_declaringFromSource = true;
    CompilerMessages *messages = m_messages;
    Scope *current = m_currentScope;
    // With no message list and the global scope as current, the function is declared as if from
    // outermost level, wherever the look-up came from. Both are put back afterwards, as the caller
    // may be in the middle of a nested scope.
    m_messages = nullptr;
    m_currentScope = m_globalScope.get();
    FuncObj *f = declareFunction(nullptr, decl, false, false, true);
    m_currentScope = current;
    m_messages = messages;
    m_declaringFromSource = false;
    return f;
}

VarObj *SymbolTable::findVariable(const QString &name, Scope *start) const
{
    NamedObj *s = find(name, start);
    return (s && s->kind() == NamedObj::Variable) ? static_cast<VarObj *>(s) : nullptr;
}

FuncObj *SymbolTable::findFunction(const QString &name, Scope *start) const
{
    NamedObj *s = find(name, start);
    return (s && s->kind() == NamedObj::Function) ? static_cast<FuncObj *>(s) : nullptr;
}

ClassObj *SymbolTable::findClass(const QString &name) const
{
    NamedObj *s = find(name);
    return (s && s->kind() == NamedObj::Class) ? static_cast<ClassObj *>(s) : nullptr;
}

VarObj *SymbolTable::findSelf() const
{
    return m_currentScope->findVariable(QStringLiteral("self"));
}

VarObj *SymbolTable::findSelfField(const QString &name, int &offset) const
{
    if (name.isEmpty())
        return nullptr;
    VarObj *self = findSelf();
    if (!self)
        return nullptr;
    // offset is written only once self is found and is negative for an unknown field, so callers
    // must go by the returned pointer.
    offset = self->fieldOffset(name);
    return offset >= 0 ? self : nullptr;
}

ClassObj *SymbolTable::findObjectClass(const QString &variableName) const
{
    // Starts at the global scope's last child instead of the current scope, so names in that child
    // are found even after compiling has returned to the global scope.
    Scope *start = m_globalScope->lastChild();
    VarObj *v = findVariable(variableName, start ? start : m_globalScope.get());
    if (!v || !v->typeRef().type() || !v->typeRef().type()->isClass())
        return nullptr;
    return m_globalScope->findClass(v->typeRef().type()->name());
}

Scope *SymbolTable::enterScope(Scope *scope)
{
    // Remembered on a stack rather than taken from parent(): a scope passed in need not be a child
    // of the current one.
    m_scopeStack.push_back(m_currentScope);
    m_currentScope = scope ? scope : m_currentScope->createChild();
    return m_currentScope;
}

Scope *SymbolTable::leaveScope()
{
    if (m_scopeStack.empty())
        return nullptr;
    m_currentScope = m_scopeStack.back();
    m_scopeStack.pop_back();
    return m_currentScope;
}

TypeDesc *SymbolTable::typeByName(const QString &name) const
{
    if (name.isEmpty())
        return undefinedType();
    const QString key = lowerName(name);
    // Asked before the built-ins, so a type renamed to "word" hides the built-in of that name.
    const auto it = m_typeIndex.constFind(key);
    if (it != m_typeIndex.constEnd())
        return m_types[std::size_t(it.value())].get();
    const int builtIn = m_builtIns ? builtInIndex(key) : -1;
    if (builtIn < 0)
        return undefinedType();
    return builtInType(std::size_t(builtIn));
}

TypeDesc *SymbolTable::undefinedType() const
{
    static TypeDesc shared(TypeDesc::UndefinedCode, TypeDesc::Scalar);
    return &shared;
}

TypeDesc *SymbolTable::builtInType(std::size_t index) const
{
    std::int32_t &at = m_builtInAt[index];
    if (at < 0) {
        // Noted before the append, when the size is the new entry's position. With two types held,
        // the first use of "dint" (index 7) stores 2 in m_builtInAt[7] and names the descriptor
        // int32.
        at = static_cast<std::int32_t>(m_types.size());
        m_types.push_back(std::make_unique<TypeDesc>(builtIns[index].code, TypeDesc::Scalar));
        m_types.back()->setName(ownName(index));
    }
    return m_types[std::size_t(at)].get();
}

// Built-ins are matched against the list first, because one not yet used is missing from m_types
// and a second descriptor would be stored for it. That would break every comparison by address.
TypeDesc *SymbolTable::registerType(const TypeDesc &type, bool add, bool imported)
{
    // A scalar of a built-in's code is that built-in, made or not yet.
    if (m_builtIns && type.kind() == TypeDesc::Scalar)
        for (std::size_t i = 0; i < std::size(builtIns); ++i)
            if (builtIns[i].code == type.baseType() && type == TypeDesc(builtIns[i].code, TypeDesc::Scalar))
                return builtInType(i);
    for (const std::unique_ptr<TypeDesc> &registered : m_types)
        if (type == *registered)
            return registered.get();
    if (!add)
        return undefinedType();
    m_types.push_back(std::make_unique<TypeDesc>(type));
    // Only a new entry takes the flag; an equal descriptor found above keeps the one it was
    // registered with.
    m_types.back()->setImported(imported);
    return m_types.back().get();
}

bool SymbolTable::renameType(const TypeDesc *type, const QString &name)
{
    const QString key = name.toLower();
    // Matches by address, so a descriptor not held in m_types is left alone. If the name is
    // already in the index, it now leads to this type.
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        if (m_types[i].get() == type) {
            m_types[i]->setName(key);
            m_typeIndex.insert(key, static_cast<int>(i));
            break;
        }
    }
    return true;
}

QStringList SymbolTable::typeNames() const
{
    // The keys of a hash come in no fixed order. Aliases hidden by a registered name are skipped
    // below, so no name appears twice.
    QStringList names = m_typeIndex.keys();
    if (m_builtIns)
        for (const BuiltIn &b : builtIns)
            for (const char *alias : b.names)
                if (!m_typeIndex.contains(QLatin1String(alias)))
                    names << QString::fromLatin1(alias);
    return names;
}
