#include "script/editor/completion/wordcompletion.h"
#include "script/editor/syntax/scripthighlight.h"
#include "script/frontend/driver/scriptcompiler.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "script_editor_bench";
    static char *argv[] = {name, nullptr};
    // Left to the end of the process, like every GUI benchmark here.
    static QGuiApplication *app = nullptr;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QGuiApplication(argc, argv);
    }
}

constexpr int routineLines = 10;
constexpr int lineCount = 5000;

// lineCount lines of Structured Text: routines with a loop and a branch,
// then a program that calls the last one.
QString script()
{
    QString text;
    const int routines = lineCount / routineLines - 1;
    for (int n = 0; n < routines; ++n) {
        text += QStringLiteral("FUNCTION f%1 : INT\n"
                               "  VAR_INPUT a : INT; END_VAR\n"
                               "  VAR i : INT; s : INT; END_VAR\n"
                               "  s := 0;\n"
                               "  FOR i := 1 TO a DO\n"
                               "    IF i > 2 THEN s := s + i * 16#10; END_IF;\n"
                               "  END_FOR;\n"
                               "  f%1 := s; // sum of the tail\n"
                               "END_FUNCTION\n"
                               "\n")
                    .arg(n);
    }
    text += QStringLiteral("PROGRAM main\n  VAR total : INT; counter : INT; END_VAR\n");
    while (text.count(QLatin1Char('\n')) < lineCount - 1)
        text += QStringLiteral("  total := total + f%1(a := counter);\n").arg(routines - 1);
    text += QStringLiteral("END_PROGRAM");
    return text;
}

struct Editor
{
    ScriptCompiler compiler;
    QTextDocument document;
    ScriptHighlight *highlight;

    Editor()
    {
        ensureApplication();
        compiler.setMode(1);
        document.setPlainText(script());
        highlight = new ScriptHighlight(&document);
        highlight->setCompiler(&compiler);
    }
    // The text before the cursor of a word begun at the start of line.
    QString typedAt(int line) const
    {
        const QTextBlock block = document.findBlockByNumber(line);
        return document.toPlainText().left(block.position()) + QStringLiteral("  total := cou");
    }
};

// One keystroke typed and one erased in the middle of the script: the
// highlighter redoes the edited line.
void BM_HighlightKeystroke(benchmark::State &state)
{
    Editor editor;
    QTextCursor cursor(editor.document.findBlockByNumber(lineCount / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    for (auto _ : state) {
        cursor.insertText(QStringLiteral("x"));
        cursor.deletePreviousChar();
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_HighlightKeystroke)->Unit(benchmark::kMicrosecond);

// The same keystroke answered by re-highlighting the whole document.
void BM_HighlightWholeDocument(benchmark::State &state)
{
    Editor editor;
    for (auto _ : state)
        editor.highlight->rehighlight();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HighlightWholeDocument)->Unit(benchmark::kMillisecond);

// The word list refilled for a word typed at the given line: the text up to
// the cursor is compiled with the completion request on.
void BM_CompletionKeystroke(benchmark::State &state)
{
    Editor editor;
    QStringListModel model;
    const QString text = editor.typedAt(int(state.range(0)));
    for (auto _ : state)
        updateCompletionWords(&model, text, &editor.compiler);
    state.counters["words"] = model.rowCount();
}
BENCHMARK(BM_CompletionKeystroke)->Arg(lineCount / 2)->Arg(lineCount - 1)->Unit(benchmark::kMillisecond);

// What a simpler editor would do instead: every identifier-like word of the
// text before the cursor, sorted and made unique.
void BM_CompletionWordScan(benchmark::State &state)
{
    Editor editor;
    QStringListModel model;
    const QString text = editor.typedAt(int(state.range(0)));
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    for (auto _ : state) {
        QSet<QString> words;
        for (auto it = word.globalMatch(text); it.hasNext();)
            words.insert(it.next().captured());
        QStringList list(words.begin(), words.end());
        std::sort(list.begin(), list.end());
        model.setStringList(list);
    }
    state.counters["words"] = model.rowCount();
}
BENCHMARK(BM_CompletionWordScan)->Arg(lineCount / 2)->Arg(lineCount - 1)->Unit(benchmark::kMillisecond);

} // namespace
