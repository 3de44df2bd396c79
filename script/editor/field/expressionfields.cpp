/*
 * Supplies the table delegate with expression fields whose compiler knows the names usable in the
 * edited cell. The delegate calls the registered factory, which creates the field, finds the
 * cell's configuration node through the model and declares the built-in functions and that node's
 * variables.
 */
#include "script/editor/field/expressionfields.h"

#include "config/model/devicetablerole.h"
#include "config/tree/configurationitem.h"
#include "config/typeinfo/itemtypeinfo.h"
#include "script/editor/field/expressioneditorwidget.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/vm/standardlibrary.h"
#include "widgets/delegate/tabledelegate.h"

#include <QStringList>

namespace {

const QStringList& builtinSignatures()
{
    // Converted once, on first use, and reused for each field prepared later.
    static const QStringList list = [] {
        QStringList texts;
        for (const std::string& text : StandardLibrary::signatures())
            texts.append(QString::fromStdString(text));
        return texts;
    }();
    return list;
}

CustomEventsLineEdit* makeField(QWidget* parent, ScriptCompiler* compiler, ExpressionDialog* dialog,
                                const QModelIndex& index)
{
    // Stays null for an invalid index, or when the model returns no node for the role.
    ConfigurationItem* node = nullptr;
    if (index.isValid())
        node = index.data(DeviceTableRole::expressionContext).value<ConfigurationItem*>();
    auto* field = new ExpressionEditorWidget(compiler, dialog, parent);
    // The delegate's shared compiler, or the field's own when it has none.
    prepareExpressionCompiler(*field->compiler(), node);
    field->index = index;
    field->createButton();
    return field;
}

} // namespace

void installExpressionFields()
{
    TableDelegate::setExpressionFieldFactory(&makeField);
}

void prepareExpressionCompiler(ScriptCompiler& compiler, ConfigurationItem* node)
{
    // A shared compiler may still hold the declarations of the cell edited before, so they are
    // cleared first.
    compiler.clearDeclarations();
    compiler.addFunctionDeclarations(builtinSignatures(), QString());
    compiler.setMode(2);
    DataTree variables;
    // Every used row counts (no row limit, no table left out); an untyped
    // row is a float64.
    if (node)
        variables = ItemTypeInfo(node).collectVariables(-1, nullptr, true);
    // Added after the rows, since assigning the collected variables replaces the whole tree.
    variables[QStringLiteral("_Result")] = DataTree(QStringLiteral("Double"));
    compiler.setExternalVariables(variables);
}
