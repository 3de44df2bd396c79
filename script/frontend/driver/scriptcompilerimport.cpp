// The host declarations: parsing signature texts into the declaration
// trees, and entering the trees into the symbol table and the machine.

#include "script/frontend/driver/scriptcompiler.h"

#include "script/frontend/classobj.h"
#include "script/frontend/driver/scriptcompilerdata.h"
#include "script/frontend/funcdecl.h"
#include "script/frontend/symboltable.h"
#include "script/frontend/typedesc.h"
#include "script/frontend/varobj.h"
#include "script/vm/codegen/codegenerator.h"
#include "script/vm/scriptmachine.h"

#include <QRegularExpression>

namespace {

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

int toInt(const DataTree& t, int fallback)
{
    bool ok = false;
    const int v = t.scalar().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

void ScriptCompiler::addFunctionDeclarations(const QStringList& signatures, const QString& defaultClass)
{
    static const QRegularExpression signature(QStringLiteral("((\\w+)\\.)?(\\w+)\\s*\\(([^)]*)\\)(:(\\w+))?"));
    static const QRegularExpression arrayParam(QStringLiteral("(\\w+)\\s*\\[(\\d+)\\]"));
    for (const QString& text : signatures) {
        const QRegularExpressionMatch m = signature.match(text);
        if (!m.hasMatch())
            continue;
        QString className = m.captured(2).trimmed();
        if (className.isEmpty())
            className = defaultClass;
        DataTree decl;
        decl.setKind(DataTree::Map);
        decl[classNameKey] = DataTree(className);
        decl[nameKey] = DataTree(m.captured(3).trimmed());
        decl[typeNameKey] = DataTree(m.captured(6).trimmed());
        DataTree& args = decl[argsKey];
        args.setKind(DataTree::List);
        if (!className.isEmpty()) {
            DataTree self;
            self.setKind(DataTree::Map);
            self[nameKey] = DataTree(QStringLiteral("self"));
            self[refKey] = DataTree(true);
            self[typeNameKey] = DataTree(className);
            args.append(self);
        }
        const QStringList parts = m.captured(4).trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString part : parts) {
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
            const QRegularExpressionMatch a = arrayParam.match(typeName);
            if (a.hasMatch()) {
                arg[arraySizeKey] = DataTree(a.captured(2).toInt());
                typeName = a.captured(1);
            }
            arg[typeNameKey] = DataTree(typeName);
            args.append(arg);
        }
        const QString name = decl.value(nameKey).scalar().toString();
        d->functions.append(decl);
        d->signatures[name] = DataTree(text);
    }
}

void ScriptCompiler::importDeclarations()
{
    SymbolTable& symbols = *symbolTable();
    ++d->generation;
    symbols.reset(true);

    for (const QString& className : d->classes.keys()) {
        const DataTree entry = d->classes.value(className);
        TypeDesc classType(TypeDesc::UndefinedCode, TypeDesc::Class);
        const DataTree fields = entry.value(fieldsKey);
        for (const QString& field : fields.keys()) {
            const DataTree f = fields.value(field);
            QString typeName;
            int count = 0;
            if (f.kind() == DataTree::Map && f.contains(typeKey)) {
                typeName = f.value(typeKey).scalar().toString();
                count = toInt(f.value(sizeKey), 0);
            } else {
                typeName = f.scalar().toString();
            }
            const TypeDesc* fieldType = symbols.typeByName(typeName);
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

    for (const DataTree& entry : d->functions.list()) {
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
        ClassObj* owner = decl.className.isEmpty() ? nullptr : symbols.findClass(decl.className);
        symbols.declareFunction(owner, decl, false, false, true);
    }

    for (const QString& declared : d->variables.keys()) {
        const TypeDesc* type = symbols.typeByName(d->variables.value(declared).scalar().toString());
        QString name = declared;
        if (d->mode == ExpressionMode)
            name.replace(QLatin1Char('#'), QLatin1Char('_'));
        VarObj* var = symbols.declareExternal(name, TypeRef(type), false);
        const int slotCount = type->size();
        const std::int32_t index = d->machine->addVariable(name.toStdString(), slotCount, 3);
        if (var)
            var->setAddress(index);
    }
}
