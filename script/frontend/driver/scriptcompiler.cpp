// Construction, settings, declaration trees and the results the editor and
// the hosts read.

#include "script/frontend/driver/scriptcompiler.h"

#include "script/frontend/driver/scriptcompilerdata.h"
#include "script/frontend/parser.h"
#include "script/frontend/preprocessor.h"
#include "script/frontend/scanner.h"
#include "script/frontend/symboltable.h"
#include "script/vm/codegen/codegenerator.h"
#include "script/vm/debugger/runtimenodefill.h"
#include "script/vm/scriptmachine.h"

namespace {

const QString fieldsKey = QStringLiteral("fields");
const QString parentKey = QStringLiteral("parent");
const QString commentKey = QStringLiteral("comment");
const QString textKey = QStringLiteral("text");

// The kind is set explicitly so that a tree without entries still counts as a map.
DataTree emptyMap()
{
    DataTree t;
    t.setKind(DataTree::Map);
    return t;
}

DataTree emptyList()
{
    DataTree t;
    t.setKind(DataTree::List);
    return t;
}

} // namespace

ScriptCompiler::ScriptCompiler()
    : d(new ScriptCompilerData)
{
    d->messages.clear();
    // The machine comes first because the generator is given its raw pointer, along with that of
    // the message list.
    d->machine.reset(new ScriptMachine);
    d->generator.reset(new CodeGenerator(&d->messages, d->machine.get()));
    clearDeclarations();
}

// Builds the scanner and parser on first use and again after releaseFrontEnd(). The parser is
// constructed on the scanner, hence the order. A returned reference lasts only until the next
// release, so callers should fetch it anew.
PascalLike::Parser &ScriptCompilerData::frontEnd()
{
    if (!parser) {
        scanner = std::make_unique<PascalLike::Scanner>();
        parser = std::make_unique<PascalLike::Parser>(*scanner, messages);
    }
    return *parser;
}

// For writers only: it creates the trees on demand. Readers use variables(), classes() and
// libraries(), which leave an undeclared host without any.
ScriptCompilerData::HostTrees& ScriptCompilerData::host()
{
    if (!hostTrees) {
        hostTrees = std::make_unique<HostTrees>();
        hostTrees->variables = emptyMap();
        hostTrees->classes = emptyMap();
        hostTrees->libraries = emptyList();
    }
    return *hostTrees;
}

const DataTree& ScriptCompilerData::variables() const
{
    // One shared empty tree lets this return a reference when nothing is declared. Such a
    // reference does not follow later declarations, and one into hostTrees dangles after
    // clearDeclarations().
    static const DataTree none = emptyMap();
    return hostTrees ? hostTrees->variables : none;
}

const DataTree& ScriptCompilerData::classes() const
{
    static const DataTree none = emptyMap();
    return hostTrees ? hostTrees->classes : none;
}

const DataTree& ScriptCompilerData::libraries() const
{
    static const DataTree none = emptyList();
    return hostTrees ? hostTrees->libraries : none;
}

void ScriptCompilerData::releaseFrontEnd()
{
    // The parser goes first, as it was built on a reference to the scanner.
    parser.reset();
    scanner.reset();
}

ScriptCompiler::~ScriptCompiler()
{
    // Explicit resets fix the order of destruction whatever order ScriptCompilerData declares its
    // members in.
    d->machine.reset();
    d->generator.reset();
    d->parser.reset();
    d->scanner.reset();
}

int ScriptCompiler::mode() const
{
    return d->mode;
}

void ScriptCompiler::setMode(int mode)
{
    d->mode = mode;
}

void ScriptCompiler::setCodeGeneratorOption(int bits, bool on)
{
    // These bits belong to the generator and are kept apart from options().
    d->generator->setOption(std::uint32_t(bits), on);
}

int ScriptCompiler::options() const
{
    return d->options;
}

void ScriptCompiler::setOptions(int options)
{
    d->options = options;
}

void ScriptCompiler::setOption(int bit, bool on)
{
    // bit may combine several flags. With options 0x10000, switching 0x80 on gives 0x10080, and
    // switching it off gives 0x10000 again.
    d->options = on ? (d->options | bit) : (d->options & ~bit);
}

void ScriptCompiler::setInstructionLimit(int limit)
{
    d->instructionLimit = limit;
}

int ScriptCompiler::instructionLimit() const
{
    return d->instructionLimit;
}

// The texts, the trees and the textsInTrees count are dropped together so that they stay in step.
// Mode, options and the callbacks bound in the machine remain.
void ScriptCompiler::clearDeclarations()
{
    d->functionTexts.clear();
    d->heldTexts.clear();
    d->classRuns.clear();
    d->asciiTexts.clear();
    d->functionTrees.reset();
    d->textsInTrees = 0;
    d->hostTrees.reset();
}

void ScriptCompiler::setExternalVariables(const DataTree& variables)
{
    for (const QString& name : variables.keys())
        d->host().variables[name] = DataTree(variables.value(name).scalar().toString());
}

void ScriptCompiler::addExternalVariablePairs(const QStringList& pairs)
{
    // A name left without a type at the end is skipped: five strings give two pairs. For a
    // repeated name the last type wins.
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        d->host().variables[pairs[i]] = DataTree(pairs[i + 1]);
}

// Replaces any entry of that name as a whole, with an empty parent. The class name is passed on as
// the default class for the method signatures.
void ScriptCompiler::addClass(const QString& name, const DataTree& fields, const QStringList& methodSignatures)
{
    DataTree entry = emptyMap();
    entry[fieldsKey] = fields;
    entry[parentKey] = DataTree(QString());
    d->host().classes[name] = entry;
    addFunctionDeclarations(methodSignatures, name);
}

void ScriptCompiler::setClasses(const DataTree& classes)
{
    for (const QString& name : classes.keys())
        d->host().classes[name] = classes.value(name);
}

void ScriptCompiler::setLibraries(const DataTree& libraries)
{
    DataTree& kept = d->host().libraries;
    kept = libraries;
    // Set after the assignment, which would otherwise leave the kind the given tree came with.
    kept.setKind(DataTree::List);
}

DataTree ScriptCompiler::libraries() const
{
    return d->libraries();
}

void ScriptCompiler::bindFunctions(const QMap<QString, BuiltinFunction>& functions)
{
    for (auto it = functions.begin(); it != functions.end(); ++it)
        bindFunction(it.key(), it.value());
}

void ScriptCompiler::bindFunction(const QString& name, const BuiltinFunction& function)
{
    // Keys are lower case, so names that differ only in case share one binding.
    d->machine->bindFunction(name.toLower().toStdString(), function);
}

const DataTree& ScriptCompiler::externalVariables() const
{
    return d->variables();
}

const DataTree& ScriptCompiler::classes() const
{
    return d->classes();
}

const DataTree& ScriptCompiler::functionDeclarations() const
{
    // The trees are filled on request, even from a const method, since d points to data that is
    // not const. The reference ends with clearDeclarations().
    fillFunctionTrees(*d);
    return d->functionTrees->functions;
}

DataTree ScriptCompiler::signatures() const
{
    fillFunctionTrees(*d);
    return d->functionTrees->signatures;
}

QString ScriptCompiler::preprocess(const QString& text) const
{
    return PascalLike::Preprocessor(d->defines).run(text);
}

CompilerMessages ScriptCompiler::messages() const
{
    return d->messages;
}

const CompilerMessages& ScriptCompiler::messageList() const
{
    // This is the live list, which the next compile clears; messages() gives a copy to keep.
    return d->messages;
}

ScriptMachine* ScriptCompiler::machine() const
{
    return d->machine.get();
}

SymbolTable* ScriptCompiler::symbolTable() const
{
    return d->generator->symbolTable();
}

quint64 ScriptCompiler::compileGeneration() const
{
    return d->generation;
}

void ScriptCompiler::typeNames(QStringList& names)
{
    // The import rebuilds the symbol table, so scopes and symbols obtained earlier must not be
    // used after this call.
    importDeclarations();
    names += symbolTable()->typeNames();
}

void ScriptCompiler::fillGlobalVariables(RuntimeNode* variables) const
{
    fillExternalNodes(*symbolTable(), variables);
}

void ScriptCompiler::fillScopeVariables(RuntimeNode* variables, const Scope* scope) const
{
    fillFrameNodes(*symbolTable(), variables, scope);
}

DataTree ScriptCompiler::exportGlobalVariables() const
{
    return symbolTable()->exportGlobalVariables();
}

DataTree ScriptCompiler::exportClassTypes() const
{
    return symbolTable()->exportClassTypes();
}

DataTree ScriptCompiler::classDescriptions() const
{
    DataTree out = emptyMap();
    for (const QString& name : d->classes().keys()) {
        if (name.startsWith(QLatin1String("__")))
            continue;
        // A missing comment reads as empty text and leaves just the name; a class "Motor" with the
        // comment "drive" gives "Motor: drive".
        const QString comment = d->classes().value(name).value(commentKey).scalar().toString();
        out[name] = DataTree(comment.isEmpty() ? name : name + QStringLiteral(": ") + comment);
    }
    return out;
}

DataTree ScriptCompiler::externalVariableDescriptions() const
{
    DataTree out = emptyMap();
    for (const QString& name : d->variables().keys())
        out[name] = DataTree(name + QStringLiteral(": ") + d->variables().value(name).scalar().toString());
    return out;
}

QByteArray ScriptCompiler::machineHexText() const
{
    return QByteArray::fromStdString(d->machine->toHexText());
}

bool ScriptCompiler::machineRunnable() const
{
    // Cleared as a compile starts and set by link() when the entry label is found; any reported
    // error clears it again.
    return d->runnable;
}
