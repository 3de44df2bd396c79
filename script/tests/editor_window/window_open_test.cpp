// Opening, saving and closing the window in both modes, the palette and the
// samples, and a picture of the window.

#include "script/tests/editor_window/windowfixture.h"

#include "script/vm/debugger/runtimenodemodel.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QImage>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>

namespace {

// An expression field as the window sees it: the live text is both the
// saved and the loaded text.
class ExpressionScript : public QObject, public ScriptTextInterface
{
public:
    ExpressionScript(ScriptCompiler *compiler, const QString &text)
        : m_compiler(compiler)
        , m_text(text)
    {
    }
    QString savedText() const override { return m_text; }
    QString text() const override { return m_text; }
    QString title() const override { return QString(); }
    // Both getters return this one string, so a test reads what the window stored through
    // script->text(), and an unchanged string proves that nothing was saved.
    void setText(const QString &text) override { m_text = text; }
    // Sets only the mode and clears no declarations, so the variable pairs that SetUp adds to the
    // compiler are still there at each later compile.
    void prepareCompiler() override { m_compiler->setMode(2); }
    QObject *object() override { return this; }

private:
    ScriptCompiler *m_compiler;
    QString m_text;
};

// An expression-mode window over one script. Members are destroyed in reverse order, so the window
// goes first, while the script and the compiler it was given still exist.
struct ExpressionWindow : testing::Test
{
    ScriptCompiler compiler;
    std::unique_ptr<ExpressionScript> script;
    std::unique_ptr<ExpressionDialog> window;

    void SetUp() override
    {
        compiler.setMode(2);
        // As the table delegate declares them; both are bound before linking.
        compiler.addExternalVariablePairs(
            {QStringLiteral("Flow"), QStringLiteral("real"), QStringLiteral("_Result"), QStringLiteral("Double")});
        script = std::make_unique<ExpressionScript>(&compiler, QStringLiteral("1 + 2"));
        window = std::make_unique<ExpressionDialog>(true);
        window->setCompiler(&compiler);
        window->setScriptInterface(script.get());
    }
    ScriptRedactor *editor() const { return window->tabs()->editor(0); }
    // Runs the modal loop; what runs inside it is queued first.
    bool exec(const std::function<void()> &inside)
    {
        // The zero timer fires once the event loop inside execFor turns, so the callback sees the
        // window open. The callback also has to end that loop, through okClicked, cancelClicked,
        // close, reject or the script's destruction, or execFor does not return. With the window
        // as context object, the call is dropped if the window is gone.
        QTimer::singleShot(0, window.get(), inside);
        return window->execFor();
    }
};

} // namespace

TEST_F(ExpressionWindow, OkSavesTheEditedText)
{
    // Both flags start false and are checked after the loop, so the test also fails if the queued
    // callback never ran.
    bool visibleInside = false;
    bool modalInside = false;
    const bool saved = exec([&] {
        visibleInside = window->isVisible();
        modalInside = window->isModal();
        EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("Expression"));
        // Replacing the text marks the tab as changed, which shows as the star after its title.
        // The star is gone again once okClicked has saved, as the last title check confirms.
        editor()->setPlainText(QStringLiteral("Flow * 2"));
        EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("Expression *"));
        window->okClicked();
    });
    EXPECT_TRUE(visibleInside);
    EXPECT_TRUE(modalInside);
    EXPECT_TRUE(saved);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(script->text(), QStringLiteral("Flow * 2"));
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("Expression"));
    // Compiled after the loop ended, on the final text.
    EXPECT_EQ(itemTexts(window->messageList()), QStringList{QStringLiteral("All correct.")});
}

TEST_F(ExpressionWindow, CancelAsksAndNoKeepsTheScript)
{
    // Has to exist before the loop starts: the question opens inside cancelClicked, and only this
    // object's timer, polling every 10 ms, presses the button that lets the call go on.
    MessageBoxAnswer answer(QMessageBox::No);
    const bool saved = exec([&] {
        editor()->setPlainText(QStringLiteral("Flow * 3"));
        window->cancelClicked();
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(answer.title, QStringLiteral("Saving changes"));
    EXPECT_EQ(answer.text, QStringLiteral("Save script changes?"));
    // The No answer drops the edit, so the script still holds the text from SetUp and not "Flow *
    // 3".
    EXPECT_EQ(script->text(), QStringLiteral("1 + 2"));
}

TEST_F(ExpressionWindow, ClosingWithChangesAsksAndSaveStoresTheText)
{
    MessageBoxAnswer answer(QMessageBox::Save);
    QSignalSpy closed(window.get(), &ExpressionDialog::windowClosed);
    const bool saved = exec([&] {
        editor()->setPlainText(QStringLiteral("Flow"));
        // Closing through the widget goes by the same question as cancelClicked, but the Save
        // answer here writes the text to the script before the window goes away.
        window->close();
    });
    EXPECT_EQ(answer.asked, 1);
    EXPECT_EQ(script->text(), QStringLiteral("Flow"));
    // Only Save and Ok count as saving.
    EXPECT_FALSE(saved);
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(ExpressionWindow, ClosingUnchangedAsksNothing)
{
    MessageBoxAnswer answer(QMessageBox::Save);
    // No edit is made, so the text still equals the saved one and the window closes directly. The
    // answering object is there to count a question that should not come.
    exec([&] { window->cancelClicked(); });
    EXPECT_EQ(answer.asked, 0);
}

// Leaving by reject differs from cancelling: it ends the loop with false, even right after a save,
// and does not hide the window.
TEST_F(ExpressionWindow, RejectLeavesTheLoopWithTheWindowShown)
{
    const bool saved = exec([&] {
        window->savebtnClicked();
        window->reject();
    });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(window->isVisible());
    // The window is still shown at this point, so the test hides it itself.
    window->hide();
}

TEST_F(ExpressionWindow, RunControlsAndRunPanesAreHidden)
{
    exec([&] {
        // isHidden tells that the button itself was hidden, whereas isVisible would also be false
        // just because a parent is not shown. The docks below can use isVisible, since the window
        // is on screen while the loop runs.
        for (const char *name : {"runButton", "stepButton", "skipButton", "remoteButton"})
            EXPECT_TRUE(window->findChild<QToolButton *>(QLatin1String(name))->isHidden()) << name;
        EXPECT_TRUE(window->messagesDock()->isVisible());
        EXPECT_FALSE(window->outputDock()->isVisible());
        EXPECT_FALSE(window->variablesDock()->isVisible());
        EXPECT_FALSE(window->stackDock()->isVisible());
        // An expression window has no run session at all, so code that serves both modes has to
        // test this pointer before using it.
        EXPECT_FALSE(window->runSession());
        window->cancelClicked();
    });
}

TEST_F(ExpressionWindow, PaletteOffersExpressionOperatorsAndVariables)
{
    exec([&] {
        QTabWidget *palette = window->paletteTabs();
        // Expression mode has three palette tabs with the variables last at index 2; a script
        // window has a fourth one, the samples, at index 3.
        ASSERT_EQ(palette->count(), 3);
        EXPECT_EQ(palette->tabText(2), QStringLiteral("variables"));
        auto *operators = qobject_cast<QListWidget *>(palette->widget(0));
        EXPECT_TRUE(itemTexts(operators).contains(QStringLiteral("&& - logycal and")));
        auto *variables = qobject_cast<QListWidget *>(palette->widget(2));
        // The entry is made from the declared pair "Flow", "real" in SetUp, and its part before
        // the dash is the variable's name.
        EXPECT_TRUE(itemTexts(variables).contains(QStringLiteral("Flow - Flow: real"))) << itemTexts(variables).join(',').toStdString();
        window->cancelClicked();
    });
}

TEST_F(ExpressionWindow, PaletteMarkerPlacesTheCursorAndIsNotInserted)
{
    exec([&] {
        editor()->setPlainText(QString());
        QListWidgetItem item;
        // The first ||| says where the cursor goes and every marker is removed from the text.
        // "max(|||, 1)|||" becomes "max(, 1)" with the cursor at 4, just behind the four
        // characters of "max(".
        item.setData(Qt::UserRole, QStringLiteral("max(|||, 1)|||"));
        window->insertText(&item);
        EXPECT_EQ(editor()->toPlainText(), QStringLiteral("max(, 1)"));
        EXPECT_EQ(editor()->textCursor().position(), 4);
        // An item without a marker leaves the cursor behind the inserted text: "abs" goes in at 4
        // and the cursor ends at 4 + 3 = 7, still inside the parentheses.
        item.setData(Qt::UserRole, QStringLiteral("abs"));
        window->insertText(&item);
        EXPECT_EQ(editor()->toPlainText(), QStringLiteral("max(abs, 1)"));
        EXPECT_EQ(editor()->textCursor().position(), 7);
        // Puts the saved text back so that cancelling finds no change. This test has no
        // MessageBoxAnswer, so a question would stay open and block the loop.
        editor()->setPlainText(script->text());
        window->cancelClicked();
    });
}

TEST_F(ExpressionWindow, DestroyingTheScriptClosesWithoutAsking)
{
    MessageBoxAnswer answer(QMessageBox::Save);
    exec([&] {
        editor()->setPlainText(QStringLiteral("Flow + 1"));
        // The script dies while its edit is unsaved and the modal loop still runs. There is
        // nothing left to save to, so the window must close without a question, which also ends
        // the loop.
        script.reset();
    });
    EXPECT_EQ(answer.asked, 0);
    EXPECT_FALSE(window->isVisible());
    // The tab went with its script, so editor() has no tab 0 to return from here on.
    EXPECT_EQ(window->tabs()->count(), 0);
}

using ScriptModeWindow = ScriptWindow;

TEST_F(ScriptModeWindow, ReopeningTheSameScriptKeepsTabsAndMessagesButClearsBreakpoints)
{
    open(QStringLiteral("program p;\nbegin\n  writeln(1)\nend.\n"));
    ScriptRedactor *first = editor();
    toggleBreakpoint(2);
    ASSERT_EQ(first->breakpoints(), QSet<int>{2});
    // Gives the document an undo step. textCursor returns a copy, but an insertion through it
    // still edits the document.
    first->textCursor().insertText(QStringLiteral(" "));
    // Opens the window a second time on the same script. The same editor pointer and the surviving
    // undo step show that the text was not loaded afresh, while the breakpoints are dropped.
    window->execFor();
    EXPECT_EQ(editor(), first);
    EXPECT_TRUE(first->document()->isUndoAvailable());
    EXPECT_TRUE(first->breakpoints().isEmpty());
}

TEST_F(ScriptModeWindow, LibraryScriptsOpenAsFurtherTabs)
{
    script = std::make_unique<WindowScript>(&compiler, 1, QStringLiteral("PROGRAM main\nEND_PROGRAM\n"));
    // The script keeps only a pointer to this local object, so it has to outlive the window that
    // shows it in a tab.
    WindowScript library(&compiler, 1, QString(), QStringLiteral("lib"));
    script->addLibrary(&library);
    openWindow();
    ASSERT_EQ(window->tabs()->count(), 2);
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("main"));
    EXPECT_EQ(window->tabs()->tabText(1), QStringLiteral("lib"));
    // Destroys the window while the library is still alive; left to TearDown, it would happen
    // after this local is gone. TearDown accepts an empty window pointer.
    window.reset();
}

TEST_F(ScriptModeWindow, SamplesAreReadFromTheResourcesAndCompile)
{
    open(QString());
    const auto &samples = window->samples();
    ASSERT_EQ(samples.size(), 3);
    QStringList titles;
    for (const auto &sample : samples) {
        titles << sample.first;
        // The texts come without a leading /// line and with their CRLF line ends kept, and each
        // must compile in the editor in that form.
        EXPECT_FALSE(sample.second.startsWith(QStringLiteral("///")));
        EXPECT_TRUE(sample.second.contains(QStringLiteral("\r\n")));
        editor()->setPlainText(sample.second);
        EXPECT_TRUE(window->compile()) << sample.first.toStdString() << ": "
                                       << itemTexts(window->messageList()).join('\n').toStdString();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Hello"), QStringLiteral("Sum of squares"),
                                   QStringLiteral("Counting with while")}));
    auto *list = qobject_cast<QListWidget *>(window->paletteTabs()->widget(3));
    ASSERT_TRUE(list);
    // The palette lists the samples in the order of samples(), so a row number can serve as an
    // index into it.
    EXPECT_EQ(itemTexts(list), titles);
}

TEST_F(ScriptModeWindow, Picture)
{
    open(QStringLiteral("program p;\nvar i: int;\nbegin\n  for i := 1 to 3 do\n    writeln(i)\nend.\n"),
         {QStringLiteral("level"), QStringLiteral("int")});
    toggleBreakpoint(4);
    window->show();
    // The picture and the visible regions below depend on the window being really on screen, so
    // wait for its exposure first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage picture = window->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // The directory macro must be a string literal, since it is joined to the file name at compile
    // time. The platform name keeps runs on different platforms from overwriting each other's
    // picture.
    const QString path =
        QStringLiteral(KORVEX_PICTURE_DIR "/expressiondialog-%1.png").arg(QGuiApplication::platformName());
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
    // The palette, the tabs and the docks all take room.
    EXPECT_GT(window->paletteTabs()->width(), 0);
    EXPECT_GT(window->tabs()->width(), window->paletteTabs()->width());
    EXPECT_TRUE(window->messagesDock()->isVisible());
    // Tabbed together, the message list in front.
    EXPECT_FALSE(window->messagesDock()->visibleRegion().isEmpty());
    EXPECT_TRUE(window->stackDock()->visibleRegion().isEmpty());
}

TEST_F(ScriptModeWindow, CtrlZUndoesAndVariableNamesAreInsertedByDoubleClick)
{
    open(QStringLiteral("program p;\nbegin\n  level := 1\nend.\n"), {QStringLiteral("level"), QStringLiteral("int")});
    editor()->moveCursor(QTextCursor::End);
    editor()->textCursor().insertText(QStringLiteral("x"));
    // The key goes to the window and not to the editor, so this covers the window's own handling
    // of undo and redo.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor()->toPlainText(), script->text());
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(editor()->toPlainText().endsWith(QStringLiteral("x")));
    // Empties the editor so that the checks below see exactly what a click inserted.
    editor()->setPlainText(QString());

    const QAbstractItemModel *model = window->variablesModel();
    ASSERT_EQ(model->rowCount(), 1);
    // A click in column 0 inserts nothing; only the one in column 1 puts the variable's name into
    // the text.
    window->tableViewClick(model->index(0, 0));
    EXPECT_EQ(editor()->toPlainText(), QString());
    window->tableViewClick(model->index(0, 1));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("level"));
}

TEST_F(ScriptModeWindow, ShowLogTogglesAndClearLogEmptiesTheMessages)
{
    open(QString());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(window->messagesDock()->isVisible());
    window->showLog();
    EXPECT_FALSE(window->messagesDock()->isVisible());
    window->showLog();
    EXPECT_TRUE(window->messagesDock()->isVisible());
    // Opening the window already leaves a message in the list; without one, the check after
    // clearLog would prove nothing.
    ASSERT_GT(window->messageList()->count(), 0);
    window->clearLog();
    EXPECT_EQ(window->messageList()->count(), 0);
}
