/*
 * Refills the completion list by compiling the text up to the cursor with a request flag raised in
 * the symbol table, then reading the names that compile left there. Text without a word at its end
 * is turned away before the compile.
 */
#include "script/editor/completion/wordcompletion.h"

#include "script/editor/compilerbridge.h"
#include "script/frontend/scope.h"
#include "script/frontend/symboltable.h"

#include <QStringListModel>

#include <algorithm>

bool isEndOfWordCharacter(QChar c)
{
    static const QString endOfWord = QStringLiteral("~!@#$%^&*() _+{}|:\"<>?,./;'[]\\-=");
    return endOfWord.contains(c);
}

QString wordBeforeCursor(const QString &text)
{
    QString word;
    int depth = 0;
    for (int i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        const bool opening = c == QLatin1Char('(') || c == QLatin1Char('[');
        const bool closing = c == QLatin1Char(')') || c == QLatin1Char(']');
        if (depth != 0) {
            if (opening)
                ++depth;
            else if (closing)
                --depth;
            continue;
        }
        if (c.isLetterOrNumber()) {
            word.prepend(c);
        } else if (opening || closing) {
            if (!word.isEmpty())
                break;
            // Scanning backwards, a closing bracket takes depth to -1 and its opening partner
            // brings it back to 0. For "arr[1]." the dot and "[1]" are skipped and the result is
            // "arr".
            depth += opening ? 1 : -1;
        } else if (c.isSpace()) {
            if (!word.isEmpty())
                break;
        } else if (c != QLatin1Char('.')) {
            // Dots are passed over without being stored, so "a.b" yields "ab".
            break;
        }
    }
    // all_of is true for an empty word too, so both cases return an empty string.
    const bool allDigits = std::all_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
    return allDigits ? QString() : word;
}

bool completionWords(const SymbolTable &table, QStringList &words)
{
    if (table.completionReady) {
        // A recorded member list wins even if it is empty, and keeps its recorded order.
        words = table.completionNames;
        return true;
    }
    const Scope *global = table.globalScope();
    const Scope *child = global ? global->lastChild() : nullptr;
    if (!child)
        return false;
    words = global->symbolNames() + child->symbolNames();
    std::sort(words.begin(), words.end());
    return true;
}

void updateCompletionWords(QStringListModel *model, const QString &text, ScriptCompiler *compiler)
{
    if (!compiler || wordBeforeCursor(text).isEmpty())
        return;
    SymbolTable *table = EditorCompiler::symbolTable(compiler);
    if (!table)
        return;
    {
        // The flag goes down even when the compile throws.
        struct RequestFlag {
            SymbolTable *table;
            ~RequestFlag() { table->completionRequested = false; }
        } request{table};
        // Raised before the compile and lowered at the end of this block, before the names are
        // read. The table pointer is used again afterwards, so the compile must keep the same
        // table object.
        table->completionRequested = true;
        EditorCompiler::compileText(compiler, text);
    }
    QStringList words;
    if (completionWords(*table, words))
        model->setStringList(words);
}
