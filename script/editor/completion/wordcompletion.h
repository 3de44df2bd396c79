#pragma once

#include <QString>
#include <QStringList>

class QStringListModel;
class ScriptCompiler;
class SymbolTable;

// Word completion's pieces that need no widget: which characters end a word,
// which word the user is typing, and the word list that a completion compile
// leaves in the symbol table.

// One of the 32 characters that end a word ("_" is one of them).
bool isEndOfWordCharacter(QChar c);

// The word being typed at the end of text, scanning back over member dots
// and bracketed arguments; empty when there is none or it is all digits.
QString wordBeforeCursor(const QString &text);

// The word list a completion compile left: the member list when one was
// recorded, else the global names followed by those of the last child scope,
// sorted by character codes. Null (list unchanged) when neither applies.
bool completionWords(const SymbolTable &table, QStringList &words);

// Refills model for text (the document up to the cursor) by compiling it in
// completion mode; leaves the list as it was when no word is being typed or
// the compile opened no scope below the global one.
void updateCompletionWords(QStringListModel *model, const QString &text, ScriptCompiler *compiler);
