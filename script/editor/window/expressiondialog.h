#pragma once

#include "core/values/scriptvariant.h"
#include "config/document/datatree.h"
#include "script/editor/run/scriptrunreply.h"

#include <QEventLoop>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

class QCloseEvent;
class QComboBox;
class QDockWidget;
class QKeyEvent;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
class RuntimeNodeModel;
class Scope;
class ScriptCompiler;
class ScriptMachine;
class ScriptRunSession;
class ScriptTabs;
class ScriptTextInterface;
class VariableView;

// How far a request lets the program go: to a breakpoint or the end, or
// off the current line.
enum TRunMode : int { RunToBreak = 0, SingleStep = 1 };

// The script editor window. It edits one script and its library scripts in
// code editor tabs, compiles them into its own machine, lists the messages
// and, in script mode, runs and steps the program through the debugger and
// shows output, variables and stack.
//
// Expression mode (the window of an expression field): execFor is modal and
// returns when the window closes; nothing runs. Script mode: an ordinary
// window that stays open.
//
// GUI thread only. The compiler and the scripts are not owned. A run or
// step executes on the debugger service's thread with the window's machine;
// while such a request is outstanding the window neither replaces nor
// re-binds that machine, and a reply's values reach the window inside a
// queued signal only.
class ExpressionDialog : public QMainWindow
{
    Q_OBJECT
public:
    ExpressionDialog(bool expressionMode, QWidget *parent = nullptr);
    ~ExpressionDialog() override;

    bool expressionMode() const { return m_expressionMode; }
    void setCompiler(ScriptCompiler *compiler);
    ScriptCompiler *compiler() const { return m_compiler; }
    void setScriptInterface(ScriptTextInterface *script);
    ScriptTextInterface *scriptInterface() const { return m_script; }

    // Opens the window on the stored script. In expression mode it returns
    // once the window was closed (or rejected); the result tells whether the
    // user saved.
    bool execFor();
    bool isSaved() const { return m_saved; }

    // Program name, host names and port of a remote debugger; without a port
    // or hosts the remote controls stay hidden.
    void setRemoteTargets(const QString &name, const QStringList &hosts, int port);

    // Kind 0 lists the compiler's messages, kind 1 the lines of the error
    // text; true when no error was listed.
    bool showMessages(int kind);

    // --- Parts the tests and the expression field reach ---------------------
    ScriptTabs *tabs() const { return m_tabs; }
    QListWidget *messageList() const { return m_messages; }
    QTextEdit *outputView() const { return m_output; }
    QTabWidget *paletteTabs() const { return m_palette; }
    VariableView *variablesView() const { return m_variablesView; }
    VariableView *stackView() const { return m_stackView; }
    RuntimeNodeModel *variablesModel() const { return m_variablesModel; }
    RuntimeNodeModel *stackModel() const { return m_stackModel; }
    QDockWidget *messagesDock() const { return m_messagesDock; }
    QDockWidget *outputDock() const { return m_outputDock; }
    QDockWidget *variablesDock() const { return m_variablesDock; }
    QDockWidget *stackDock() const { return m_stackDock; }
    const QList<QPair<QString, QString>> &samples() const { return m_samples; }
    ScriptRunSession *runSession() const { return m_session.get(); }
    int pc() const { return m_pc; }
    QString errorText() const { return m_errorText; }
    QString outputText() const { return m_outputText; }

signals:
    void windowClosed();
    // Queued to updateOutputs: the reply's values travel inside it.
    void updateOutputsSig(ScriptRunReply reply);

public slots:
    void undo();
    void redo();
    bool compile();
    void doRun(TRunMode mode);
    void doRun();
    void doDebugStep();
    void showLog();
    void errorClear();
    void goToError(QListWidgetItem *item);
    void clearLog();
    void insertText(QListWidgetItem *item);
    void savebtnClicked();
    void okClicked();
    void cancelClicked();
    void reject();
    void tableViewClick(const QModelIndex &index);
    void updateOutputs(ScriptRunReply reply);
    void connectRemote(bool on);
    void scriptDeleted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void buildDocks();
    void readSamples();
    void loadScript();
    void fillPalette();
    void insertAtCursor(const QString &text);

    // Compiling (expressiondialogcompile.cpp).
    void bindExternals();
    void buildLineTables(const QList<ScriptTextInterface *> &order);
    // The source entry a compiled block came from: the compiler gives blank
    // entries no block index.
    int entryOfBlock(int block) const;
    // The scope of instruction pc, taken again from an identical compile
    // when the compiler has compiled since; null when none.
    const Scope *scopeAt(int pc);

    // Running (expressiondialogrun.cpp).
    void debuggerResult(const ScriptRunReply &reply);
    // A run or step request has not been answered yet: the debugger's
    // thread owns the machine.
    bool runBusy() const;
    // Held while the machine is replaced, re-bound or linked; empty in
    // expression mode, where nothing else uses the machine.
    std::unique_lock<std::recursive_mutex> lockMachine();
    ScriptVariant breakpointArray();

    // --- Fixed at construction ------------------------------------------------
    const bool m_expressionMode;
    ScriptCompiler *m_compiler = nullptr;
    ScriptTextInterface *m_script = nullptr;

    // --- Widgets ------------------------------------------------------------------
    ScriptTabs *m_tabs = nullptr;
    QTabWidget *m_palette = nullptr;
    QListWidget *m_operatorsList = nullptr;
    QListWidget *m_functionsList = nullptr;
    QListWidget *m_classesList = nullptr;
    QListWidget *m_variablesList = nullptr;
    QListWidget *m_samplesList = nullptr;
    QListWidget *m_messages = nullptr;
    QTextEdit *m_output = nullptr;
    VariableView *m_variablesView = nullptr;
    VariableView *m_stackView = nullptr;
    RuntimeNodeModel *m_variablesModel = nullptr;
    RuntimeNodeModel *m_stackModel = nullptr;
    QDockWidget *m_messagesDock = nullptr;
    QDockWidget *m_outputDock = nullptr;
    QDockWidget *m_variablesDock = nullptr;
    QDockWidget *m_stackDock = nullptr;
    QList<QDockWidget *> m_firstOpenDocks;
    QToolButton *m_undoButton = nullptr;
    QToolButton *m_redoButton = nullptr;
    QToolButton *m_checkButton = nullptr;
    QToolButton *m_wordListButton = nullptr;
    QToolButton *m_runButton = nullptr;
    QToolButton *m_stepButton = nullptr;
    QToolButton *m_skipButton = nullptr;
    QToolButton *m_remoteButton = nullptr;
    QComboBox *m_remoteCombo = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QIcon m_errorIcon;
    QIcon m_warningIcon;
    QIcon m_goodIcon;

    // --- Opening and closing ------------------------------------------------------
    QEventLoop m_modalLoop;
    bool m_saved = false;
    bool m_scriptGone = false;
    QList<QPair<QString, QString>> m_samples;

    // --- Compiling and running ------------------------------------------------------
    QString m_remoteName;
    int m_remotePort = 0;
    QString m_outputText;
    QString m_errorText;
    ScriptVariant m_externals;
    ScriptVariant m_statics;
    ScriptVariant m_stack;
    int m_pc = -1;
    bool m_runnable = false;
    std::unique_ptr<ScriptMachine> m_machine;
    // Storage of the external variables the Variables pane does not show.
    std::vector<ScriptVariant> m_externalValues;
    // The sources of the last compile, to rebuild stale scopes.
    DataTree m_compiledSources;
    QList<int> m_blockEntries;
    // Scope of each instruction, read only while the compiler has not
    // compiled since (the scopes live in its symbol table).
    std::vector<const Scope *> m_scopes;
    quint64 m_scopesGeneration = 0;
    // Script mode only; declared after the machine so it goes first: its
    // destruction waits for a run that still uses the machine.
    std::shared_ptr<std::recursive_mutex> m_programLock;
    std::unique_ptr<ScriptRunSession> m_session;
};
