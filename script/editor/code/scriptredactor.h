#pragma once

#include <QPlainTextEdit>
#include <QSet>
#include <QStringListModel>

class CodeBlockAutocompleter;
class LineNumberArea;
class QCompleter;
class ScriptAlign;
class ScriptCompiler;
class ScriptHighlight;
class ScriptTextInterface;
class SearchWidgetPascal;

// The code editor of one script tab: a plain-text editor with a line-number
// gutter, program-counter and breakpoint marks, syntax highlighting,
// re-indenting, word completion, block completion, call hints and a
// find-and-replace bar.
//
// GUI thread only. The compiler is shared with the editor window and may be
// null (then nothing is highlighted, completed or hinted). Every completion,
// hint and block-completion compile replaces the compiler's messages,
// symbol table and machine, so the window must not rely on them afterwards.
class ScriptRedactor : public QPlainTextEdit
{
    Q_OBJECT
public:
    ScriptRedactor(ScriptCompiler *compiler, ScriptTextInterface *script, QWidget *parent = nullptr);
    ~ScriptRedactor() override;

    // Program-counter line (negative for none) and breakpoint lines, all
    // zero-based.
    void setLines(int pcLine, const QSet<int> &breakpoints);
    int pcLine() const { return m_pcLine; }
    QSet<int> breakpoints() const { return m_breakpoints; }

    void loadText();
    void storeText();
    bool isModified() const;
    bool needsCompile() const { return m_needsCompile; }
    void setNeedsCompile(bool on) { m_needsCompile = on; }

    ScriptTextInterface *script() const { return m_script; }
    ScriptCompiler *compiler() const { return m_compiler; }
    SearchWidgetPascal *searchBar() const { return m_searchBar; }
    QCompleter *completer() const { return m_completer; }
    QStringListModel *completionModel() const { return m_completionModel; }
    ScriptHighlight *highlighter() const { return m_highlighter; }
    ScriptAlign *aligner() const { return m_aligner; }
    LineNumberArea *lineNumberArea() const { return m_lineNumberArea; }
    CodeBlockAutocompleter *autocompleter() const { return m_autocompleter; }
    void setAutocompleter(CodeBlockAutocompleter *autocompleter) { m_autocompleter = autocompleter; }

    // Gutter.
    int lineNumberAreaWidth() const;
    void lineNumberAreaPaint(QPaintEvent *event, int selectedLine);

    // Word completion after a key (keys Ctrl+Space and every plain key).
    void handleCompletion(QKeyEvent *event);

signals:
    void save();
    void search(QString selectedText);
    void breakToggle(int line);
    void breakClear();
    void dblClick();

public slots:
    void insertCompletion(const QString &completion);
    void updateLineNumberAreaWidth(int newBlockCount);
    void highlightLines();
    void updateLineNumberArea(const QRect &rect, int dy);
    void toggleBreakpoint();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Exchanges the cursor's line with the one above (-1) or below (+1).
    void moveLine(int direction);
    void newLine();
    void indent();
    void unindent();
    // Every block that the selection overlaps by at least one character.
    QList<int> selectedBlocks() const;
    void setBlockIndentation(int blockNumber, int spaces);
    QString textBeforeCursor() const;

    LineNumberArea *m_lineNumberArea = nullptr;
    ScriptCompiler *m_compiler;
    ScriptTextInterface *m_script;
    QCompleter *m_completer = nullptr;
    QStringListModel *m_completionModel = nullptr;
    ScriptHighlight *m_highlighter = nullptr;
    SearchWidgetPascal *m_searchBar = nullptr;
    ScriptAlign *m_aligner = nullptr;
    CodeBlockAutocompleter *m_autocompleter = nullptr;
    int m_pcLine = -1;
    QSet<int> m_breakpoints;
    bool m_needsCompile = false;
};
