// Compiling from the window: the message list with positions and tabs, the
// expression prefix correction, link errors, the line tables and the
// compile generation that guards the scopes.

#include "script/tests/editor_window/windowfixture.h"

#include "script/vm/scriptmachine.h"

#include <QDockWidget>

namespace {


// Each row of the message list carries its character offset in the tab's text under Qt::UserRole
// and the index of that tab under the next role.
int positionOf(const QListWidgetItem *item) { return item->data(Qt::UserRole).toInt(); }
int tabOf(const QListWidgetItem *item) { return item->data(Qt::UserRole + 1).toInt(); }

} // namespace

using WindowCompile = ScriptWindow;

TEST_F(WindowCompile, ErrorIsListedWithPositionAndTabThenTheFixCompiles)
{
    // Takes the right operand out of one statement, which leaves a syntax error on the eighth
    // line. Opening the window already compiles, so the messages are there without a call to
    // compile().
    QString broken = loopProgram();
    broken.replace(QStringLiteral("    s := s + i;"), QStringLiteral("    s := s + ;"));
    open(broken, {QStringLiteral("level"), QStringLiteral("int")});
    const QListWidget *messages = window->messageList();
    ASSERT_GE(messages->count(), 1) << itemTexts(messages).join('\n').toStdString();
    const QListWidgetItem *first = messages->item(0);
    EXPECT_TRUE(first->text().startsWith(QStringLiteral("8:"))) << first->text().toStdString();
    EXPECT_EQ(tabOf(first), 0);
    const int line8 = broken.indexOf(QStringLiteral("    s := s + ;"));
    // A message starts with line and column, separated by colons, both counted from 1. The offset
    // is therefore the start of the line plus the column minus 1.
    const int column = first->text().section(':', 1, 1).toInt();
    EXPECT_EQ(positionOf(first), line8 + column - 1);
    EXPECT_TRUE(window->messagesDock()->isVisible());

    window->goToError(window->messageList()->item(0));
    EXPECT_EQ(editor()->textCursor().position(), positionOf(first));

    // Changing the text alone marks the tab as uncompiled; the mark goes away with the successful
    // compile.
    editor()->setPlainText(loopProgram());
    EXPECT_TRUE(window->tabs()->anyUncompiled());
    EXPECT_TRUE(window->compile());
    EXPECT_EQ(itemTexts(messages), QStringList{QStringLiteral("All correct.")});
    EXPECT_FALSE(window->tabs()->anyUncompiled());
}

TEST_F(WindowCompile, LinesWithoutCodePointAtTheNextCodeLine)
{
    open(loopProgram(), {QStringLiteral("level"), QStringLiteral("int")});
    ASSERT_TRUE(window->compile()) << itemTexts(window->messageList()).join('\n').toStdString();
    const ScriptInfo &info = window->tabs()->info(script.get());
    // Zero-based line 4 (empty) lies between the code lines 4 and 6.
    EXPECT_EQ(info.lineMap.value(4, -1), 5);
    // linePcs is keyed by lines counted from 1, while lineMap and the breakpoints count from 0.
    // Key 6 is therefore the code line that lineMap calls 5, and key 5 is the empty line before
    // it.
    EXPECT_FALSE(info.linePcs.values(6).isEmpty());
    EXPECT_TRUE(info.linePcs.values(5).isEmpty());
    toggleBreakpoint(4);
    EXPECT_EQ(editor()->breakpoints(), QSet<int>{5});
    toggleBreakpoint(5);
    EXPECT_TRUE(editor()->breakpoints().isEmpty());
}

TEST_F(WindowCompile, ExternalVariablesAreBoundSoTheScriptLinks)
{
    // level comes from outside the script; if the window left it unbound, linking would report an
    // error in errorText().
    open(loopProgram(), {QStringLiteral("level"), QStringLiteral("int")});
    EXPECT_TRUE(window->compile()) << itemTexts(window->messageList()).join('\n').toStdString();
    EXPECT_TRUE(window->errorText().isEmpty()) << window->errorText().toStdString();
}

TEST_F(WindowCompile, LinkErrorsAreListed)
{
    // A host function declared to the compiler but bound by no one.
    struct Unbound : WindowScript {
        using WindowScript::WindowScript;
        // Runs the usual preparation, then declares one more function. The script compiles because
        // the name is known, and fails only at the link, where no implementation is found.
        void prepareCompiler() override
        {
            WindowScript::prepareCompiler();
            compiler->addFunctionDeclarations({QStringLiteral("HostOnly(x:int):int")});
        }
        // Has to be set before the window gets the script, since prepareCompiler() goes through
        // it.
        ScriptCompiler *compiler = nullptr;
    };
    auto unbound = std::make_unique<Unbound>(&compiler, 0, QStringLiteral("program p; begin writeln(HostOnly(1)) end."));
    unbound->compiler = &compiler;
    window = std::make_unique<ExpressionDialog>(false);
    window->setCompiler(&compiler);
    window->setScriptInterface(unbound.get());
    EXPECT_FALSE(window->execFor());
    // The link error names the symbol in lower case, although the declaration and the script write
    // HostOnly.
    EXPECT_TRUE(window->errorText().contains(QStringLiteral("Unresolved external symbol \"hostonly\"")))
        << window->errorText().toStdString();
    ASSERT_GE(window->messageList()->count(), 1);
    EXPECT_TRUE(window->messageList()->item(0)->text().contains(QStringLiteral("Unresolved external symbol")));
    // The window belongs to the fixture and would outlive the local script it points to, so it's
    // closed here.
    window.reset();
}

TEST_F(WindowCompile, WarningsOnlyCompileWithoutAllCorrect)
{
    // A real value into an int: narrower, so the compiler warns.
    open(QStringLiteral("program p;\nvar a: int; r: real;\nbegin\n  r := 1.5;\n  a := r\nend.\n"));
    ASSERT_GT(compiler.messageList().warningCount, 0);
    EXPECT_TRUE(window->compile());
    const QStringList texts = itemTexts(window->messageList());
    EXPECT_FALSE(texts.contains(QStringLiteral("All correct."))) << texts.join('\n').toStdString();
    // One row for each compiler message and no summary row. The assignment a := r stands on the
    // fifth line, which is where the first warning points.
    ASSERT_EQ(texts.size(), compiler.messageList().messages.size());
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("5:")));
}

TEST_F(WindowCompile, EmptyScriptIsAllCorrect)
{
    open(QString());
    EXPECT_EQ(itemTexts(window->messageList()), QStringList{QStringLiteral("All correct.")});
}

TEST_F(WindowCompile, MessagesOfALibraryTabPointIntoThatTab)
{
    script = std::make_unique<WindowScript>(&compiler, 1, QStringLiteral("PROGRAM main\nwriteln(Twice(2));\nEND_PROGRAM\n"));
    WindowScript blank(&compiler, 1, QStringLiteral("\n"), QStringLiteral("blank"));
    WindowScript library(&compiler, 1,
                         QStringLiteral("FUNCTION Twice : INT\nVAR_INPUT x : INT; END_VAR\nTwice := nowhere;\nEND_FUNCTION\n"),
                         QStringLiteral("lib"));
    script->addLibrary(&library);
    script->addLibrary(&blank);
    openWindow();
    ASSERT_EQ(window->tabs()->count(), 3);
    const QListWidget *messages = window->messageList();
    ASSERT_GE(messages->count(), 1);
    const QListWidgetItem *first = messages->item(0);
    EXPECT_TRUE(first->text().startsWith(QStringLiteral("3:"))) << itemTexts(messages).join('\n').toStdString();
    // The blank tab takes no block index; the error is in the library.
    EXPECT_EQ(tabOf(first), 1);
    const QString libraryText = library.text();
    // "Twice := " is 9 characters long, so the offset is that of the n in nowhere. The search for
    // "Twice :=" passes over the function's header, which has a colon but no assignment.
    EXPECT_EQ(positionOf(first), libraryText.indexOf(QStringLiteral("Twice :=")) + 9);
    // Closed before the local libraries go out of scope.
    window.reset();
}

TEST(ExpressionPrefix, OnlyTheFirstLineIsMovedBack)
{
    struct Case {
        const char *text;
        int line;
    };
    const Case cases[] = {
        {"1 + * 2", 1},
        {"1 +\n  2 +\n  * 3", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        ScriptCompiler compiler;
        WindowScript script(&compiler, 2, QString::fromUtf8(c.text));
        ExpressionDialog window(true);
        window.setCompiler(&compiler);
        window.setScriptInterface(&script);
        // Fires once the dialog's event loop runs and closes it; otherwise execFor() would wait
        // for a user.
        QTimer::singleShot(0, &window, [&window] { window.reject(); });
        window.execFor();
        const QListWidget *messages = window.messageList();
        ASSERT_GE(messages->count(), 1);
        const QListWidgetItem *item = messages->item(0);
        const QString text = item->text();
        const int line = text.section(':', 0, 0).toInt();
        const int column = text.section(':', 1, 1).toInt();
        EXPECT_EQ(line, c.line) << itemTexts(messages).join('\n').toStdString();
        const QString source = QString::fromUtf8(c.text);
        int lineStart = 0;
        for (int l = 1; l < line; ++l)
            lineStart = source.indexOf('\n', lineStart) + 1;
        // The compiler counts the first line's columns after "_Result:=".
        const int expected = line == 1 ? column - 1 - 9 : lineStart + column - 1;
        EXPECT_EQ(positionOf(item), expected) << text.toStdString();
        window.hide();
    }
}

TEST(CompileGeneration, EveryCompileAndDeclarationImportChangesIt)
{
    ScriptCompiler compiler;
    // Compared only for being different, so nothing here relies on how the number changes.
    const quint64 start = compiler.compileGeneration();
    compiler.compileText(QStringLiteral("program p; begin end."), false);
    const quint64 compiled = compiler.compileGeneration();
    EXPECT_NE(compiled, start);
    QStringList names;
    // Looks like a plain query but changes the generation too, so a value remembered from before
    // the call no longer matches.
    compiler.typeNames(names);
    EXPECT_NE(compiler.compileGeneration(), compiled);
}
