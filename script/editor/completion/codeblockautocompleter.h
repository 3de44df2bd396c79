#pragma once

#include <QObject>
#include <QString>

class FuncObj;
class HintWidget;
class ScriptCompiler;
class ScriptRedactor;

// Two typing aids of the code editor. Block completion: Return on a line that
// opens a block indents the next line and, when a compile of the whole text
// says the block is still open, writes its closing line below. Call hints:
// the signature of the call the cursor is in, from the function the compiler
// resolved for it. Both compile on the shared compiler and replace its
// messages, symbol table and machine.
class CodeBlockAutocompleter : public QObject
{
    Q_OBJECT
public:
    CodeBlockAutocompleter(ScriptRedactor *editor, ScriptCompiler *compiler, QObject *parent = nullptr);

    // Return on the cursor's line; true when it handled the key.
    bool completeBlock();
    // True when a hint is shown.
    bool showCallHint();
    bool hintVisible() const;
    HintWidget *hint() const { return m_hint; }
    int indentWidth() const { return m_indentWidth; }

    // Where the open call's arguments start: just after its "(" at the
    // cursor position (a document position), or -1 when the cursor is in no
    // call.
    static int openCallPosition(const QString &text, int cursor);
    // The hint text for a function: name(param: type, ...)[:result].
    static QString signatureText(const FuncObj &function);

public slots:
    void hideHint();

private:
    ScriptRedactor *m_editor;
    ScriptCompiler *m_compiler;
    int m_indentWidth = 4;
    HintWidget *m_hint;
};
