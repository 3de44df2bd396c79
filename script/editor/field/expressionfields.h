#pragma once

class ConfigurationItem;
class ScriptCompiler;

// Expression cells of the table delegate. The widgets library cannot make
// the script editor's expression field itself; a program (or test) that
// shows tables with expression cells calls installExpressionFields() once,
// before such a cell is edited. GUI thread only.

// Makes every TableDelegate edit "expression" cells with an
// ExpressionEditorWidget whose compiler is prepared for the cell's node.
void installExpressionFields();

// Clears the compiler's declarations and declares the built-in functions,
// the variables of node's tables (every used row; a row without a type as
// "float64") and "_Result" as "Double", in single-expression mode. A null
// node (an editor outside any table) declares "_Result" alone.
void prepareExpressionCompiler(ScriptCompiler& compiler, ConfigurationItem* node);
