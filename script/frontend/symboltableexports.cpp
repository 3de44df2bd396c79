/*
 * Reads the table out as two trees and a text without changing it. The trees are keyed by variable
 * or type name, so entries with the same name share a node. The text is the global scope's total
 * followed by the lines that scope produces.
 */
#include "script/frontend/symboltable.h"

#include "config/document/datatree.h"
#include "script/frontend/varobj.h"

#include <QDebug>

DataTree SymbolTable::exportGlobalVariables() const
{
    DataTree doc;
    for (const VarObj *v : m_globalScope->externalVariables())
        doc[v->name()][QStringLiteral("comment")] = DataTree(v->comment());
    return doc;
}

DataTree SymbolTable::exportClassTypes() const
{
    DataTree doc;
    for (const std::unique_ptr<TypeDesc> &held : m_types) {
        const TypeDesc &type = *held;
        if (!type.isClass() || type.imported())
            continue;
        DataTree &fields = doc[type.name()][QStringLiteral("fields")];
        // Set before any field is added, so a class without fields still gets a map.
        fields.setKind(DataTree::Map);
        for (int i = 0; i < type.fieldNames().size(); ++i) {
            const TypeDesc *fieldType = type.fieldTypes()[static_cast<std::size_t>(i)];
            DataTree &field = fields[type.fieldNames()[i]];
            // An array with no elements takes the other branch and shows its own name without a
            // size. A field without a descriptor gets an empty type name.
            if (fieldType && fieldType->kind() == TypeDesc::Array && fieldType->elementCount() > 0) {
                // An array field shows its element type and its length.
                const TypeDesc *element = fieldType->elementType();
                field[QStringLiteral("type")] = DataTree(element ? element->name() : QString());
                field[QStringLiteral("size")] = DataTree(fieldType->elementCount());
            } else {
                field[QStringLiteral("type")] = DataTree(fieldType ? fieldType->name() : QString());
            }
        }
    }
    return doc;
}

QString SymbolTable::dumpText() const
{
    QStringList lines{QStringLiteral("Symtable:") + QString::number(m_globalScope->total())};
    lines.append(m_globalScope->dumpLines(0));
    return lines.join(QLatin1Char('\n'));
}

void SymbolTable::dump() const
{
    qDebug().noquote() << dumpText();
}
