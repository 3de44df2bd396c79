// Running and stepping from the window through its own debugger service:
// breakpoints from the line tables, the Variables and Stack panes, output,
// requests refused while one is outstanding, and scopes that a later
// compile of the compiler freed.

#include "script/tests/editor_window/windowfixture.h"

#include "script/editor/run/scriptrunsession.h"
#include "script/vm/debugger/runtimenode.h"
#include "script/vm/debugger/runtimenodemodel.h"
#include "script/vm/scriptmachine.h"

#include <QDockWidget>
#include <QTcpServer>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace {


// name -> value text of the model's top-level leaves.
QMap<QString, QString> values(const RuntimeNodeModel *model)
{
    // Column 0 holds the name and column 2 the value. Children are not visited, and of two rows
    // with the same name the later one wins.
    QMap<QString, QString> out;
    for (int row = 0; row < model->rowCount(); ++row)
        out[model->index(row, 0).data().toString()] = model->index(row, 2).data().toString();
    return out;
}

} // namespace

// Adds to the script window a compiled loopProgram with one host variable, "level", and a way to
// set its value before a run.
struct WindowRun : ScriptWindow
{
    // The ASSERT macros need a void function and leave only this helper when they fail, not the
    // test that called it.
    void openProgram()
    {
        open(loopProgram(), {QStringLiteral("level"), QStringLiteral("int")});
        ASSERT_TRUE(window->compile()) << itemTexts(window->messageList()).join('\n').toStdString();
        ASSERT_TRUE(window->runSession());
    }
    void setLevel(int value)
    {
        RuntimeNodeModel *model = window->variablesModel();
        ASSERT_EQ(model->rowCount(), 1);
        // Writes the value as text, as an edit in the Variables pane would. The single row is
        // "level", the only host variable that openProgram declares.
        ASSERT_TRUE(model->setData(model->index(0, 2), QString::number(value)));
    }
};

TEST_F(WindowRun, BreakpointStepVariablesStackAndRunToTheEnd)
{
    openProgram();
    setLevel(100);
    // On the empty line 5; it lands on line 6.
    toggleBreakpoint(4);
    ASSERT_EQ(editor()->breakpoints(), QSet<int>{5});

    ASSERT_TRUE(request([this] { window->doRun(); }));
    ASSERT_GE(window->pc(), 0) << window->errorText().toStdString();
    EXPECT_EQ(editor()->pcLine(), 5);
    EXPECT_EQ(window->tabs()->info(script.get()).pcLine, 5);
    QMap<QString, QString> stack = values(window->stackModel());
    ASSERT_TRUE(stack.contains(QStringLiteral("s"))) << stack.keys().join(',').toStdString();
    EXPECT_EQ(stack.value(QStringLiteral("s")), QStringLiteral("0"));

    ASSERT_TRUE(request([this] { window->doDebugStep(); }));
    ASSERT_GE(window->pc(), 0);
    EXPECT_EQ(editor()->pcLine(), 6);
    stack = values(window->stackModel());
    EXPECT_EQ(stack.value(QStringLiteral("s")), QStringLiteral("5"));

    ASSERT_TRUE(request([this] { window->doRun(); }));
    // A pc of -1 means that no run is paused; a stop at a breakpoint or after a step gives 0 or
    // more.
    EXPECT_EQ(window->pc(), -1) << window->errorText().toStdString();
    EXPECT_LT(editor()->pcLine(), 0);
    // The loop adds 1 + 2 + 3 to the 5, which makes 11. The writeln puts a space behind the value
    // before the line end.
    EXPECT_EQ(window->outputText(), QStringLiteral("11 \n"));
    EXPECT_EQ(window->outputView()->toPlainText(), QStringLiteral("11 \n"));
    EXPECT_EQ(values(window->variablesModel()).value(QStringLiteral("level")), QStringLiteral("111"));
    EXPECT_TRUE(window->errorText().isEmpty()) << window->errorText().toStdString();
}

TEST_F(WindowRun, StepFromIdleStartsAndPausesAtTheFirstInstruction)
{
    openProgram();
    // Nothing is paused yet, so the step has to start the program itself and then hold it, instead
    // of letting it run to the end.
    ASSERT_TRUE(request([this] { window->doDebugStep(); }));
    EXPECT_EQ(window->pc(), 1) << window->errorText().toStdString();
}

TEST_F(WindowRun, BreakpointOnALineOfSeveralInstructionsStopsAtTheFirst)
{
    openProgram();
    // The loop body: its line keeps the breakpoint although the loop's code
    // goes back to the head line before the line after the loop.
    toggleBreakpoint(7);
    ASSERT_EQ(editor()->breakpoints(), QSet<int>{7});
    // linePcs counts lines from one, so key 8 is the same line as the breakpoint's zero-based 7.
    const QList<int> pcs = window->tabs()->info(script.get()).linePcs.values(8);
    // With a single instruction on the line, any stop there would pass and the check for the
    // lowest pc would mean nothing.
    ASSERT_GT(pcs.size(), 1);
    ASSERT_TRUE(request([this] { window->doRun(); }));
    EXPECT_EQ(window->pc(), *std::min_element(pcs.begin(), pcs.end()));
}

TEST_F(WindowRun, EditedTextIsCompiledBeforeTheRunWhichDropsBreakpoints)
{
    openProgram();
    toggleBreakpoint(5);
    QString changed = loopProgram();
    changed.replace(QStringLiteral("writeln(s)"), QStringLiteral("writeln(s * 2)"));
    // The new text is left uncompiled on purpose: doRun has to compile it first. The output then
    // doubles from 11 to 22.
    editor()->setPlainText(changed);
    ASSERT_TRUE(request([this] { window->doRun(); }));
    EXPECT_EQ(window->pc(), -1);
    EXPECT_EQ(window->outputText(), QStringLiteral("22 \n"));
    EXPECT_TRUE(editor()->breakpoints().isEmpty());
}

TEST_F(WindowRun, CompileAndSecondRunAreRefusedWhileARequestIsOutstanding)
{
    openProgram();
    ScriptDebugger::ProgramLock lock = window->runSession()->lockProgram();
    // The service waits for this lock, so the request stays outstanding.
    lock->lock();
    QSignalSpy replies(window.get(), &ExpressionDialog::updateOutputsSig);
    window->doRun();
    ASSERT_TRUE(window->runSession()->busy());
    // The size of the compiled program serves as a mark: it must be the same after the refused
    // compile, which shows that the compiler was not touched.
    const std::size_t instructions = compiler.machine()->instructions.size();

    // This text is a valid program, so the compile below can fail only because a request is
    // outstanding.
    editor()->setPlainText(QStringLiteral("program q; begin writeln(1) end."));
    EXPECT_FALSE(window->compile());
    ASSERT_GE(window->messageList()->count(), 1);
    EXPECT_TRUE(window->messageList()->item(0)->text().contains(QStringLiteral("running")));
    EXPECT_EQ(compiler.machine()->instructions.size(), instructions);

    // The second run is refused like the compile and sends nothing, which is why only one reply is
    // counted further down.
    window->doRun();
    EXPECT_TRUE(window->messageList()->item(0)->text().contains(QStringLiteral("running")));
    // Word completion compiles the shared compiler meanwhile; the window
    // runs a copy of its own, so this touches nothing the run uses.
    compiler.compileText(QStringLiteral("program q; begin writeln(7) end."), false);
    // The lock has to be released before the wait, or the service could not answer and waitUntil
    // would run into its deadline.
    lock->unlock();

    ASSERT_TRUE(waitUntil([&] { return replies.count() > 0; }));
    // The window takes over the output in a call queued behind the signal, so one more round of
    // events is needed before outputText is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(replies.count(), 1);
    // The first program ran, untouched by the refused compile.
    EXPECT_EQ(window->outputText(), QStringLiteral("11 \n"));
    // Once the reply is in, compiling is allowed again, now on the text that was refused before.
    EXPECT_TRUE(window->compile());
}

TEST_F(WindowRun, ClosingWaitsForTheOutstandingReply)
{
    // Runs until the instruction limit stops it.
    open(QStringLiteral("program p;\nvar i: int;\nbegin\n  i := 0;\n  while true do\n    i := i + 1\nend.\n"));
    QSignalSpy replies(window.get(), &ExpressionDialog::updateOutputsSig);
    window->doRun();
    // close returns only when the service has finished the request, so the session is idle right
    // after it. The reply signal itself still needs the event loop and is awaited below.
    window->close();
    EXPECT_FALSE(window->runSession()->busy());
    ASSERT_TRUE(waitUntil([&] { return replies.count() > 0; }));
    QCoreApplication::processEvents();
    // The limit stop comes back paused, like a breakpoint.
    EXPECT_GE(window->pc(), 0) << window->errorText().toStdString();
}

TEST_F(WindowRun, StackPaneSurvivesACompileOfTheCompilerInBetween)
{
    openProgram();
    toggleBreakpoint(5);
    ASSERT_TRUE(request([this] { window->doRun(); }));
    ASSERT_GE(window->pc(), 0);
    // What word completion does on a key: the symbol table and its scopes
    // are replaced.
    compiler.compileText(QStringLiteral("program other; var x, y, z: real; begin x := 1 end."), false);
    ASSERT_TRUE(request([this] { window->doDebugStep(); }));
    ASSERT_GE(window->pc(), 0);
    const QMap<QString, QString> stack = values(window->stackModel());
    EXPECT_TRUE(stack.contains(QStringLiteral("s"))) << stack.keys().join(',').toStdString();
    // The pane still shows s of the running program and no x of the other one, so its scopes
    // cannot come from the shared compiler.
    EXPECT_FALSE(stack.contains(QStringLiteral("x")));
}

TEST_F(WindowRun, NoRemoteServiceGivesCouldNotConnect)
{
    openProgram();
    quint16 port = 0;
    {
        // Listening without a port number lets the system choose a free one. The probe closes at
        // the end of this block, so that nothing listens on that port when the window tries to
        // connect.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    window->setRemoteTargets(QStringLiteral("remote"), {QStringLiteral("127.0.0.1")}, port);
    auto *remote = window->findChild<QToolButton *>(QStringLiteral("remoteButton"));
    ASSERT_TRUE(remote);
    EXPECT_FALSE(remote->isHidden());
    remote->setChecked(true);
    EXPECT_TRUE(window->runSession()->remoteOn());
    // Called without request(), since no reply comes when the connection fails; the message is
    // already listed when doRun returns.
    window->doRun();
    EXPECT_EQ(itemTexts(window->messageList()), QStringList{QStringLiteral("Could not connect to debugger.")});
    window->close();
    EXPECT_FALSE(window->runSession()->remoteOn());
}

TEST_F(WindowRun, RemoteControlsStayHiddenWithoutTargets)
{
    openProgram();
    // The remote button needs both a host and a port: first the host list is empty, then the port
    // is 0, and either one keeps it hidden.
    window->setRemoteTargets(QStringLiteral("remote"), {}, 4000);
    EXPECT_TRUE(window->findChild<QToolButton *>(QStringLiteral("remoteButton"))->isHidden());
    window->setRemoteTargets(QStringLiteral("remote"), {QStringLiteral("127.0.0.1")}, 0);
    EXPECT_TRUE(window->findChild<QToolButton *>(QStringLiteral("remoteButton"))->isHidden());
}

TEST_F(WindowRun, RunTimeErrorsAreListed)
{
    // The divisor is a variable set to 0, so the text compiles and the division fails only when
    // the program runs.
    open(QStringLiteral("program p; var a, b: int; begin b := 0; a := 7 div b; writeln(a) end."));
    ASSERT_TRUE(request([this] { window->doRun(); }));
    // An error ends the run instead of pausing it, so pc is -1 here, unlike a stop at the
    // instruction limit.
    EXPECT_EQ(window->pc(), -1);
    EXPECT_TRUE(window->errorText().contains(QStringLiteral("division by zero"))) << window->errorText().toStdString();
    ASSERT_GE(window->messageList()->count(), 1);
    EXPECT_TRUE(itemTexts(window->messageList()).join('\n').contains(QStringLiteral("division by zero")));
}

TEST(TwoScriptWindows, EachRunsItsOwnProgram)
{
    ScriptCompiler compiler;
    WindowScript one(&compiler, 0, QStringLiteral("program a; begin writeln(1) end."), QStringLiteral("a"));
    WindowScript two(&compiler, 0, QStringLiteral("program b; begin writeln(2) end."), QStringLiteral("b"));
    // Declared after the scripts and the compiler, so both windows are destroyed before the
    // objects they point to.
    ExpressionDialog first(false);
    ExpressionDialog second(false);
    // Both windows are opened on the one compiler before either runs. The first must still print
    // 1, although the second was opened on that compiler after it.
    for (auto [window, script] : {std::make_pair(&first, &one), std::make_pair(&second, &two)}) {
        window->setCompiler(&compiler);
        window->setScriptInterface(script);
        window->execFor();
    }
    for (auto [window, expected] : {std::make_pair(&first, "1 \n"), std::make_pair(&second, "2 \n")}) {
        // The spy is created before doRun so that a reply cannot be missed. This is a plain TEST
        // without the fixture, so the steps of request() are written out.
        QSignalSpy replies(window, &ExpressionDialog::updateOutputsSig);
        window->doRun();
        ASSERT_TRUE(waitUntil([&] { return replies.count() > 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(window->outputText(), QString::fromLatin1(expected));
    }
}
