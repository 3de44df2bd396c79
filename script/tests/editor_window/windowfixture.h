#pragma once

#include "config/script/scripttextinterface.h"
#include "script/editor/code/scriptredactor.h"
#include "script/editor/window/expressiondialog.h"
#include "script/editor/window/scripttabs.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/vm/standardlibrary.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A script as a configuration holder hands it to the window: it stores what
// the window saves, and sets the compiler's mode and declarations (the
// built-ins and its host variables) before a compile.
class WindowScript : public QObject, public ScriptTextInterface
{
public:
    WindowScript(ScriptCompiler *compiler, int mode, const QString &text, const QString &title = QStringLiteral("main"))
        : m_compiler(compiler)
        , m_mode(mode)
        , m_text(text)
        , m_title(title)
    {
    }
    QString savedText() const override { return m_text; }
    QString text() const override { return m_text; }
    QString title() const override { return m_title; }
    void setText(const QString &text) override { m_text = text; }
    void prepareCompiler() override
    {
        m_compiler->setMode(m_mode);
        m_compiler->clearDeclarations();
        QStringList signatures;
        for (const std::string &s : StandardLibrary::signatures())
            signatures << QString::fromStdString(s);
        m_compiler->addFunctionDeclarations(signatures);
        m_compiler->addExternalVariablePairs(externals);
    }
    QList<ScriptTextInterface *> libraries() override { return m_libraries; }
    QObject *object() override { return this; }

    void addLibrary(ScriptTextInterface *library) { m_libraries.append(library); }
    // name, type name, ...
    QStringList externals;

private:
    ScriptCompiler *m_compiler;
    int m_mode;
    QString m_text;
    QString m_title;
    QList<ScriptTextInterface *> m_libraries;
};

// A program with a host variable, an empty line and a loop; one-based line
// numbers on the right.
inline QString loopProgram()
{
    return QStringLiteral("program p;\n"           // 1
                          "var i, s: int;\n"       // 2
                          "begin\n"                // 3
                          "  s := 0;\n"            // 4
                          "\n"                     // 5
                          "  s := s + 5;\n"        // 6
                          "  for i := 1 to 3 do\n" // 7
                          "    s := s + i;\n"      // 8
                          "  writeln(s);\n"        // 9
                          "  level := level + s\n" // 10
                          "end.\n");               // 11
}

// True once condition holds, processing events meanwhile; false after a
// generous deadline.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Answers every message box that opens with the given button and counts
// them.
class MessageBoxAnswer : public QObject
{
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton answer)
        : m_answer(answer)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (box && box->isVisible()) {
                    ++asked;
                    title = box->windowTitle();
                    text = box->text();
                    box->button(m_answer)->click();
                }
            }
        });
        m_timer.start();
    }
    int asked = 0;
    QString title;
    QString text;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

inline QStringList itemTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A script-mode window on a real compiler, opened on one Pascal-like script.
struct ScriptWindow : testing::Test
{
    ScriptCompiler compiler;
    std::unique_ptr<WindowScript> script;
    std::unique_ptr<ExpressionDialog> window;

    void open(const QString &text, const QStringList &externals = {})
    {
        script = std::make_unique<WindowScript>(&compiler, 0, text);
        script->externals = externals;
        openWindow();
    }
    // A script-mode window over the script already made.
    void openWindow()
    {
        window = std::make_unique<ExpressionDialog>(false);
        window->setCompiler(&compiler);
        window->setScriptInterface(script.get());
        window->execFor();
    }
    void TearDown() override
    {
        if (window)
            window->hide();
        window.reset();
    }
    ScriptRedactor *editor(int tab = 0) const { return window->tabs()->editor(tab); }
    // Sends the request and waits until the window has shown its reply.
    bool request(const std::function<void()> &send)
    {
        QSignalSpy replies(window.get(), &ExpressionDialog::updateOutputsSig);
        send();
        if (!waitUntil([&] { return replies.count() > 0; }))
            return false;
        // updateOutputs is queued behind the signal.
        QCoreApplication::processEvents();
        return true;
    }
    void toggleBreakpoint(int zeroBasedLine, int tab = 0)
    {
        QTextCursor c(editor(tab)->document()->findBlockByNumber(zeroBasedLine));
        editor(tab)->setTextCursor(c);
        editor(tab)->toggleBreakpoint();
    }
};
