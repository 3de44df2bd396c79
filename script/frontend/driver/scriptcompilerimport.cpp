// The host declarations: parsing signature texts into the declaration
// trees, and entering the trees into the symbol table and the machine.

#include "script/frontend/driver/scriptcompiler.h"

#include "script/frontend/classobj.h"
#include "script/frontend/driver/scriptcompilerdata.h"
#include "script/frontend/driver/signaturetext.h"
#include "script/frontend/funcdecl.h"
#include "script/frontend/symboltable.h"
#include "script/frontend/typedesc.h"
#include "script/frontend/varobj.h"
#include "script/vm/codegen/codegenerator.h"
#include "script/vm/scriptmachine.h"

#include <algorithm>
#include <iterator>

namespace {

// The keys shared by the writer of declaration trees, declarationTree, and their readers below, so
// both sides must change together.
const QString classNameKey = QStringLiteral("className");
const QString nameKey = QStringLiteral("name");
const QString typeNameKey = QStringLiteral("typeName");
const QString argsKey = QStringLiteral("args");
const QString refKey = QStringLiteral("ref");
const QString arraySizeKey = QStringLiteral("arraySize");
const QString fieldsKey = QStringLiteral("fields");
const QString parentKey = QStringLiteral("parent");
const QString typeKey = QStringLiteral("type");
const QString sizeKey = QStringLiteral("size");

// A size that is no number becomes the fallback; the callers pass 0, which stands for "not an
// array".
int toInt(const DataTree& t, int fallback)
{
    bool ok = false;
    const int v = t.scalar().toInt(&ok);
    return ok ? v : fallback;
}

// The declaration tree of a text that reads as a signature.
DataTree declarationTree(const QString& text, const QString& className)
{
    // The result of the read goes unchecked because addTexts has already dropped every text that
    // does not read.
    SignatureText m;
    SignatureText::read(text, m);
    // A missing part has start -1 and length 0, for which mid gives an empty string: "Beep(n)"
    // ends up with an empty typeName.
    const auto part = [&text](int start, int length) { return text.mid(start, length).trimmed(); };
    DataTree decl;
    decl.setKind(DataTree::Map);
    decl[classNameKey] = DataTree(className);
    decl[nameKey] = DataTree(part(m.nameStart, m.nameLength));
    decl[typeNameKey] = DataTree(part(m.typeStart, m.typeLength));
    DataTree& args = decl[argsKey];
    args.setKind(DataTree::List);
    // A method takes its object as a first argument by reference, ahead of the declared ones. The
    // test is on the className passed in, not on the text, so a method that got its class by
    // default has it too.
    if (!className.isEmpty()) {
        DataTree self;
        self.setKind(DataTree::Map);
        self[nameKey] = DataTree(QStringLiteral("self"));
        self[refKey] = DataTree(true);
        self[typeNameKey] = DataTree(className);
        args.append(self);
    }
    const QStringList parts = part(m.paramsStart, m.paramsLength).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString part : parts) {
        // Parameter names and their types are lowered, while the function's own name and return
        // type keep their spelling.
        part = part.toLower();
        DataTree arg;
        arg.setKind(DataTree::Map);
        if (part.startsWith(QLatin1String("var "))) {
            arg[refKey] = DataTree(true);
            part = part.mid(4);
        }
        const int colon = part.indexOf(QLatin1Char(':'));
        // A parameter without ":" has no type name.
        arg[nameKey] = DataTree((colon < 0 ? part : part.left(colon)).trimmed());
        QString typeName = colon < 0 ? QString() : part.mid(colon + 1).trimmed();
        QString elementType;
        int count = 0;
        // With "var Buf: Integer[8]" as the first parameter, the steps above leave the name "buf",
        // ref set and the type "integer[8]"; this splits that type into "integer" and an arraySize
        // of 8.
        if (SignatureText::readArray(typeName, elementType, count)) {
            arg[arraySizeKey] = DataTree(count);
            typeName = elementType;
        }
        arg[typeNameKey] = DataTree(typeName);
        args.append(arg);
    }
    return decl;
}

// Turns a tree from declarationTree into the form the symbol table takes. Argument order is kept,
// so a method's self stays first.
FuncDecl funcDeclOf(const DataTree& entry)
{
    FuncDecl decl;
    decl.name = entry.value(nameKey).scalar().toString();
    decl.className = entry.value(classNameKey).scalar().toString();
    decl.typeName = entry.value(typeNameKey).scalar().toString();
    const DataTree args = entry.value(argsKey);
    for (const DataTree& a : args.list()) {
        ParamDecl p;
        p.name = a.value(nameKey).scalar().toString();
        p.typeName = a.value(typeNameKey).scalar().toString();
        p.byReference = a.value(refKey).scalar().toBool();
        p.arraySize = toInt(a.value(arraySizeKey), 0);
        decl.params.append(p);
    }
    return decl;
}

} // namespace

// Parses just the texts added since the last call: textsInTrees counts those already entered and
// moves on with the loop.
void fillFunctionTrees(ScriptCompilerData& d)
{
    // New trees start empty, so the count goes back to 0 and all texts are parsed again; with the
    // old count the earlier functions would be absent.
    if (!d.functionTrees) {
        d.functionTrees = std::make_unique<ScriptCompilerData::FunctionTrees>();
        d.functionTrees->functions.setKind(DataTree::List);
        d.functionTrees->signatures.setKind(DataTree::Map);
        d.textsInTrees = 0;
    }
    for (; d.textsInTrees < d.functionTexts.size(); ++d.textsInTrees) {
        const QString text = d.functionText(d.textsInTrees);
        DataTree decl = declarationTree(text, d.functionClass(d.textsInTrees));
        const QString name = decl.value(nameKey).scalar().toString();
        d.functionTrees->functions.append(decl);
        // The key is the bare name, without its class, so a later text of the same name replaces
        // the earlier one here, while the functions list keeps both.
        d.functionTrees->signatures[name] = DataTree(text);
    }
}

// The null string is how callers tell that the text lies in asciiTexts. A held text is never null,
// since a text must contain a call to be added.
QString ScriptCompilerData::heldText(std::size_t i) const
{
    const std::uint32_t held = functionTexts[i].held;
    return held ? heldTexts[int(held - 1)] : QString();
}

QString ScriptCompilerData::functionClass(std::size_t i) const
{
    // Finds the first run that starts after i; the one before it covers i. With runs at 3 ("A")
    // and 5 (empty), function 4 stops at the run at 5 and gets "A", and function 2 comes before
    // all runs and has no class. The search needs the runs in ascending order of first, which
    // addFunction keeps.
    const auto after = std::upper_bound(classRuns.begin(), classRuns.end(), i,
                                        [](std::size_t at, const ClassRun& run) { return at < run.first; });
    return after == classRuns.begin() ? QString() : std::prev(after)->className;
}

void ScriptCompilerData::addFunction(const FunctionText& function, const QString& className)
{
    const std::size_t at = functionTexts.size();
    // A run opens only where the class changes. Functions without a class open none at the start,
    // but after a class they need a run with an empty name, or they would fall into that class.
    if ((classRuns.empty() && !className.isEmpty()) || (!classRuns.empty() && classRuns.back().className != className))
        classRuns.push_back({static_cast<std::uint32_t>(at), className});
    functionTexts.push_back(function);
}

QString ScriptCompilerData::functionText(std::size_t i) const
{
    const FunctionText& function = functionTexts[i];
    const QString held = heldText(i);
    if (!held.isNull())
        return held;
    // Every function records the block's size as its start, even one whose text is held elsewhere,
    // so the next start is a valid end here. If text 0 takes 20 bytes and text 1 is held as a
    // string, text 1 still starts at 20.
    const std::uint32_t end =
        i + 1 < functionTexts.size() ? functionTexts[i + 1].start : static_cast<std::uint32_t>(asciiTexts.size());
    return QString::fromLatin1(asciiTexts.constData() + function.start, static_cast<int>(end - function.start));
}

namespace {

// Only the texts are kept here; their trees are built when read, and a
// script's compile parses just the ones it names.
void addTexts(ScriptCompilerData& d, const QStringList& signatures, const QString& defaultClass, bool handedOver)
{
    d.functionTexts.reserve(d.functionTexts.size() + std::size_t(signatures.size()));
    // A list the host keeps is held whole, each text where it stands in it.
    const int firstHeld = d.heldTexts.size();
    if (!handedOver) {
        if (d.heldTexts.isEmpty())
            d.heldTexts = signatures;
        else
            d.heldTexts += signatures;
    }
    for (int position = 0; position < signatures.size(); ++position) {
        const QString& text = signatures[position];
        SignatureText m;
        if (!SignatureText::read(text, m))
            continue;
        // Empty when the text names no class, and then defaultClass applies; a class in the text
        // wins over the default.
        const QString className = text.mid(m.classStart, m.classLength).trimmed();
        // The offsets must fit 16 bits, and unknownName itself is kept out of the range because it
        // marks a name whose place is not recorded.
        const bool fits = m.nameStart < ScriptCompilerData::unknownName && m.nameLength < ScriptCompilerData::unknownName;
        ScriptCompilerData::FunctionText function{
            static_cast<std::uint32_t>(d.asciiTexts.size()), static_cast<std::uint16_t>(fits ? m.nameStart : 0),
            fits ? static_cast<std::uint16_t>(m.nameLength) : ScriptCompilerData::unknownName, 0, 0};
        if (!handedOver) {
            // Counted by list position, not by functions added, since skipped texts still take a
            // place in heldTexts. With 10 texts held before, position 2 gets 13, and heldText
            // reads index 12.
            function.held = static_cast<std::uint32_t>(firstHeld + position + 1);
        } else {
            bool inAscii = false;
            // A text whose name offsets do not fit must stay a string: the function source set up
            // in importDeclarations reads its name again from heldText, which is null for texts in
            // asciiTexts.
            if (fits) {
                // Written as it is read; taken back at the first character past ASCII.
                const int at = d.asciiTexts.size();
                d.asciiTexts.resize(at + text.size());
                // Taken after the resize, which may move the block.
                char* out = d.asciiTexts.data() + at;
                // Holds `out` by reference, so the copies of the predicate the algorithm makes all
                // advance the same pointer.
                const auto ascii = [&out](QChar c) {
                    *out++ = static_cast<char>(c.unicode());
                    return c.unicode() < 0x80;
                };
                inAscii = std::all_of(text.begin(), text.end(), ascii);
                if (!inAscii)
                    d.asciiTexts.resize(at);
            }
            if (!inAscii) {
                d.heldTexts.append(text);
                // The size after the append is already the position plus 1 that held stores.
                function.held = static_cast<std::uint32_t>(d.heldTexts.size());
            }
        }
        d.addFunction(function, className.isEmpty() ? defaultClass : className);
    }
    if (handedOver)
        d.asciiTexts.squeeze();
}

} // namespace

// Only records the texts; scripts see them after the next importDeclarations. Until then onDemand
// is 0 and the function source passes over them.
void ScriptCompiler::addFunctionDeclarations(const QStringList& signatures, const QString& defaultClass)
{
    addTexts(*d, signatures, defaultClass, false);
}

// Chosen for temporaries and moved lists. The texts are copied out, or shared one by one where
// they stay strings, so the list itself is not kept.
void ScriptCompiler::addFunctionDeclarations(QStringList&& signatures, const QString& defaultClass)
{
    addTexts(*d, signatures, defaultClass, true);
}

// Rebuilds the symbol table from the host's declarations. Classes go first because the functions
// look up their owner and the variables their type among them. Entering a variable needs the
// machine to exist already.
void ScriptCompiler::importDeclarations()
{
    SymbolTable& symbols = *symbolTable();
    ++d->generation;
    symbols.reset(true);

    for (const QString& className : d->classes().keys()) {
        const DataTree entry = d->classes().value(className);
        TypeDesc classType(TypeDesc::UndefinedCode, TypeDesc::Class);
        const DataTree fields = entry.value(fieldsKey);
        for (const QString& field : fields.keys()) {
            const DataTree f = fields.value(field);
            QString typeName;
            int count = 0;
            // A field is either a map with "type" and "size" or just the name of its type.
            if (f.kind() == DataTree::Map && f.contains(typeKey)) {
                typeName = f.value(typeKey).scalar().toString();
                count = toInt(f.value(sizeKey), 0);
            } else {
                typeName = f.scalar().toString();
            }
            const TypeDesc* fieldType = symbols.typeByName(typeName);
            // The bounds are inclusive: a size of 4 gives an array from 0 to 3. Without a positive
            // size the field keeps the plain type.
            if (count > 0)
                fieldType = symbols.registerType(TypeDesc::array(0, count - 1, fieldType));
            classType.addField(field, fieldType);
        }
        const QString parent = entry.value(parentKey).scalar().toString();
        if (!parent.isEmpty())
            classType.setParent(symbols.typeByName(parent));
        TypeDesc* registered = symbols.registerType(classType, true, true);
        symbols.renameType(registered, className);
        symbols.declareClass(className, TypeRef(registered), parent);
    }

    // The editor's completion lists every name and the symbol dump shows
    // every symbol, so both want all functions declared now.
    const bool everything = symbols.completionRequested || (d->options & DumpSymbolsOption);
    for (std::size_t i = 0; i < d->functionTexts.size(); ++i) {
        const QString className = d->functionClass(i);
        // A class name the table does not know leaves owner null, and the function is then treated
        // like one outside any class.
        ClassObj* owner = className.isEmpty() ? nullptr : symbols.findClass(className);
        const bool declareNow = owner || everything;
        // Set anew for every function on each import, so the flags match the table just rebuilt.
        d->functionTexts[i].onDemand = !declareNow;
        if (declareNow)
            symbols.declareFunction(owner, funcDeclOf(declarationTree(d->functionText(i), className)), false, false,
                                    true);
    }
    // The function source keeps this plain pointer, so the data must live as long as the table may
    // ask. It reads the lists afresh at each call.
    ScriptCompilerData* data = d.get();
    symbols.setFunctionSource([data](const QString& name, FuncDecl& decl) {
        // Searches in the order of adding and ends at the first match, so of two on-demand
        // functions whose names differ only in case the earlier is found.
        for (std::size_t i = 0; i < data->functionTexts.size(); ++i) {
            const ScriptCompilerData::FunctionText& function = data->functionTexts[i];
            if (!function.onDemand)
                continue;
            // Rules out names of another length before any text is touched; a name with no
            // recorded length has to go on to the read below.
            if (function.nameLength != ScriptCompilerData::unknownName && function.nameLength != name.size())
                continue;
            SignatureText m;
            const QString held = data->heldText(i);
            if (function.nameLength == ScriptCompilerData::unknownName) {
                SignatureText::read(held, m);
            } else {
                m.nameStart = function.nameStart;
                m.nameLength = function.nameLength;
            }
            if (m.nameLength != name.size())
                continue;
            // Compared where the text is held, without a copy of it.
            const int order = held.isNull()
                                  ? name.compare(QLatin1String(data->asciiTexts.constData() + function.start + m.nameStart,
                                                               m.nameLength),
                                                 Qt::CaseInsensitive)
                                  : held.midRef(m.nameStart, m.nameLength).compare(name, Qt::CaseInsensitive);
            if (order == 0) {
                // The full parse happens only for the function found, and decl is left alone when
                // nothing matches.
                decl = funcDeclOf(declarationTree(data->functionText(i), data->functionClass(i)));
                return true;
            }
        }
        return false;
    });

    for (const QString& declared : d->variables().keys()) {
        const TypeDesc* type = symbols.typeByName(d->variables().value(declared).scalar().toString());
        QString name = declared;
        // In this mode "a#1" is declared as "a_1", in the symbol table and the machine alike.
        if (d->mode == ExpressionMode)
            name.replace(QLatin1Char('#'), QLatin1Char('_'));
        VarObj* var = symbols.declareExternal(name, TypeRef(type), false);
        const int slotCount = type->size();
        // The machine sets the storage aside and its index becomes the symbol's address, which
        // ties the name in the script to the host's variable. The storage is added even when no
        // symbol came back.
        const std::int32_t index = d->machine->addVariable(name.toStdString(), slotCount, 3);
        if (var)
            var->setAddress(index);
    }
}
