/*
 * Builds the script window, a palette of insertable texts beside the script tabs with docks below,
 * and steers it from opening to closing. The compiler and script are set first; execFor() then
 * loads both into the palette, variable tree and tabs and shows the window. In expression mode it
 * blocks in an event loop until the window closes, while the other mode also creates a run
 * session. Machine, session and variable tree share the bound leaves, so loading takes the
 * machine's lock and teardown ends the session first.
 */
#include "script/editor/window/expressiondialog.h"

#include "config/script/scripttextinterface.h"
#include "script/editor/code/scriptredactor.h"
#include "script/editor/run/scriptrunsession.h"
#include "script/editor/window/scripttabs.h"
#include "script/editor/window/variableview.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/vm/debugger/runtimenode.h"
#include "script/vm/debugger/runtimenodemodel.h"
#include "script/vm/scriptmachine.h"
#include "widgets/splitter/customsplitter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A run of the instruction limit takes well under this.
constexpr int closeWaitMs = 60000;

// An absent image leaves the button without an icon.
QIcon resourceIcon(const QString &name)
{
    const QPixmap pixmap(QStringLiteral(":/ExpressionEditor/icons/") + name);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QToolButton *toolButton(QWidget *parent, const QString &icon, QSize iconSize, const QString &toolTip)
{
    auto *button = new QToolButton(parent);
    button->setFixedSize(40, 40);
    button->setIcon(resourceIcon(icon));
    button->setIconSize(iconSize);
    button->setToolTip(toolTip);
    return button;
}

// The list shows insertion and description, but the user role holds the bare insertion, which
// insertText() reads back. Passing the list to the constructor appends the item and gives the list
// ownership.
QListWidgetItem *paletteItem(QListWidget *list, const QString &insertion, const QString &description)
{
    auto *item = new QListWidgetItem(insertion + QStringLiteral(" - ") + description, list);
    item->setData(Qt::UserRole, insertion);
    return item;
}

} // namespace

ExpressionDialog::ExpressionDialog(bool expressionMode, QWidget *parent)
    : QMainWindow(parent)
    , m_expressionMode(expressionMode)
{
    // Queued, so the slot runs later from the event loop of the window's thread, even if the
    // signal is emitted on another thread.
    connect(this, &ExpressionDialog::updateOutputsSig, this, &ExpressionDialog::updateOutputs,
            Qt::QueuedConnection);
    m_machine = std::make_unique<ScriptMachine>();
    if (!m_expressionMode) {
        // Only this mode has a session. In expression mode m_session stays null, so code that uses
        // it must check first, as closeEvent() does.
        m_session = std::make_unique<ScriptRunSession>(*m_machine);
        m_programLock = m_session->lockProgram();
        connect(m_session.get(), &ScriptRunSession::replied, this,
                [this](const ScriptRunReply &reply) { debuggerResult(reply); });
    }
    m_errorIcon = resourceIcon(QStringLiteral("error.png"));
    m_warningIcon = resourceIcon(QStringLiteral("warning-icon.png"));
    m_goodIcon = resourceIcon(QStringLiteral("good.png"));
    // Must come before the lines below, as it creates the variable model and the buttons they use.
    buildUi();
    // The service's thread writes the bound leaves while it runs.
    m_variablesModel->setRunLock(m_programLock);
    readSamples();
    m_runButton->setVisible(!m_expressionMode);
    m_stepButton->setVisible(!m_expressionMode);
    m_skipButton->setVisible(!m_expressionMode);
}

// The order matters. Child widgets such as the tabs are deleted by the QWidget destructor, which
// runs after this class's members, the machine among them, are gone; so the tabs are emptied here
// by hand.
ExpressionDialog::~ExpressionDialog()
{
    // Waits for a run that still uses the machine and the bound leaves.
    m_session.reset();
    // The tabs' editors hold the scripts; drop them before the members go.
    m_tabs->clearTabs();
}

void ExpressionDialog::buildUi()
{
    setWindowTitle(tr("Expression redactor"));
    // Has to precede the splitter, whose first sizes are taken from width(): 800 gives 280 for the
    // palette and 520 for the code.
    resize(800, 500);

    auto *central = new QWidget(this);
    m_undoButton = toolButton(central, QStringLiteral("Undo.png"), QSize(43, 30), tr("Undo"));
    m_redoButton = toolButton(central, QStringLiteral("Redo.png"), QSize(40, 28), tr("Redo"));
    m_checkButton = toolButton(central, QStringLiteral("build-icon.png"), QSize(32, 28), tr("Check syntax"));
    m_wordListButton = toolButton(central, QStringLiteral("varList.png"), QSize(32, 28), tr("Show word list"));
    m_wordListButton->setCheckable(true);
    // Set before toggled is connected to the palette, which starts out visible, so button and
    // palette agree from the beginning.
    m_wordListButton->setChecked(true);
    m_wordListButton->setAutoRaise(true);
    m_runButton = toolButton(central, QStringLiteral("start-icon.png"), QSize(32, 32), tr("Run"));
    m_runButton->setShortcut(QKeySequence(Qt::Key_F9));
    m_stepButton = toolButton(central, QStringLiteral("rightIcon.png"), QSize(32, 32), tr("Do step"));
    m_stepButton->setShortcut(QKeySequence(Qt::Key_F5));
    m_skipButton = toolButton(central, QStringLiteral("debug-step-over.png"), QSize(32, 32), tr("Skip over calls"));
    m_skipButton->setCheckable(true);
    m_remoteButton = toolButton(central, QStringLiteral("debug.png"), QSize(32, 32), tr("Remote debug"));
    m_remoteButton->setCheckable(true);
    m_remoteButton->hide();
    m_remoteCombo = new QComboBox(central);
    m_remoteCombo->hide();
    m_saveButton = new QPushButton(tr("Save"), central);
    m_okButton = new QPushButton(tr("Ok"), central);
    m_cancelButton = new QPushButton(tr("Cancel"), central);
    m_undoButton->setObjectName(QStringLiteral("undoButton"));
    m_redoButton->setObjectName(QStringLiteral("redoButton"));
    m_checkButton->setObjectName(QStringLiteral("checkButton"));
    m_wordListButton->setObjectName(QStringLiteral("wordListButton"));
    m_runButton->setObjectName(QStringLiteral("runButton"));
    m_stepButton->setObjectName(QStringLiteral("stepButton"));
    m_skipButton->setObjectName(QStringLiteral("skipButton"));
    m_remoteButton->setObjectName(QStringLiteral("remoteButton"));
    m_remoteCombo->setObjectName(QStringLiteral("remoteCombo"));
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));

    connect(m_undoButton, &QToolButton::clicked, this, &ExpressionDialog::undo);
    connect(m_redoButton, &QToolButton::clicked, this, &ExpressionDialog::redo);
    connect(m_checkButton, &QToolButton::clicked, this, &ExpressionDialog::compile);
    connect(m_runButton, &QToolButton::clicked, this, QOverload<>::of(&ExpressionDialog::doRun));
    connect(m_stepButton, &QToolButton::clicked, this, &ExpressionDialog::doDebugStep);
    // toggled also fires for setChecked(), so unchecking the button in closeEvent() runs this slot
    // as a click would.
    connect(m_remoteButton, &QToolButton::toggled, this, &ExpressionDialog::connectRemote);
    connect(m_saveButton, &QPushButton::clicked, this, &ExpressionDialog::savebtnClicked);
    connect(m_okButton, &QPushButton::clicked, this, &ExpressionDialog::okClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &ExpressionDialog::cancelClicked);

    // Creates the message list and the variable view, which the last connections of this method
    // need.
    buildDocks();

    m_palette = new QTabWidget(central);
    m_palette->setObjectName(QStringLiteral("palette"));
    m_operatorsList = new QListWidget(m_palette);
    m_functionsList = new QListWidget(m_palette);
    m_classesList = new QListWidget(m_palette);
    m_variablesList = new QListWidget(m_palette);
    m_samplesList = new QListWidget(m_palette);
    m_palette->addTab(m_operatorsList, tr("operators"));
    m_palette->addTab(m_functionsList, tr("functions"));
    // All five lists exist in both modes, so loops over them need no null checks. Those without a
    // tab are still children of the palette and are hidden so that they do not appear on top of
    // it.
    if (m_expressionMode) {
        m_palette->addTab(m_variablesList, tr("variables"));
        m_classesList->hide();
        m_samplesList->hide();
    } else {
        m_palette->addTab(m_classesList, tr("classes"));
        m_palette->addTab(m_samplesList, tr("samples"));
        m_variablesList->hide();
    }
    // Every tab stays in sight: a narrow palette shortens the tab texts
    // (their tool tips keep the whole name) instead of hiding tabs behind
    // scroll arrows.
    m_palette->setUsesScrollButtons(false);
    m_palette->setElideMode(Qt::ElideRight);
    for (int tab = 0; tab < m_palette->count(); ++tab)
        m_palette->setTabToolTip(tab, m_palette->tabText(tab));
    connect(m_wordListButton, &QToolButton::toggled, m_palette, &QWidget::setVisible);

    m_tabs = new ScriptTabs(central);
    m_tabs->setObjectName(QStringLiteral("scriptTabs"));

    auto *tools = new QHBoxLayout;
    tools->setSpacing(25);
    tools->addWidget(m_wordListButton);
    auto *editing = new QHBoxLayout;
    editing->setSpacing(6);
    editing->addWidget(m_undoButton);
    editing->addWidget(m_redoButton);
    tools->addLayout(editing);
    auto *running = new QHBoxLayout;
    running->setSpacing(6);
    running->addWidget(m_checkButton);
    running->addWidget(m_runButton);
    running->addWidget(m_stepButton);
    running->addWidget(m_skipButton);
    running->addSpacing(15);
    running->addWidget(m_remoteButton);
    running->addWidget(m_remoteCombo);
    tools->addLayout(running);
    tools->addStretch();

    auto *splitter = new CustomSplitter(central, true);
    splitter->addWidget(m_palette);
    splitter->addWidget(m_tabs);
    // When the window grows, the extra width goes to the tabs, not to the palette.
    splitter->setStretchFactor(1, 1);
    // The code gets most of the width from the start.
    splitter->setSizes({width() * 7 / 20, width() * 13 / 20});

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(central);
    layout->addLayout(tools);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    setCentralWidget(central);

    // One slot serves all the lists because their items keep the text to insert in the user role.
    for (QListWidget *list : {m_operatorsList, m_functionsList, m_classesList, m_variablesList, m_samplesList})
        connect(list, &QListWidget::itemDoubleClicked, this, &ExpressionDialog::insertText);
    connect(m_messages, &QListWidget::itemDoubleClicked, this, &ExpressionDialog::goToError);
    connect(m_variablesView, &QAbstractItemView::doubleClicked, this, &ExpressionDialog::tableViewClick);
}

void ExpressionDialog::buildDocks()
{
    m_messages = new QListWidget(this);
    m_messages->setObjectName(QStringLiteral("messages"));
    m_messages->setFont(QFont(QStringLiteral("Courier"), 10));
    m_output = new QTextEdit(this);
    m_output->setObjectName(QStringLiteral("output"));
    m_output->setReadOnly(true);
    m_variablesModel = new RuntimeNodeModel(this);
    m_stackModel = new RuntimeNodeModel(this);
    m_variablesView = new VariableView(this);
    m_variablesView->setObjectName(QStringLiteral("variablesView"));
    m_variablesView->setModel(m_variablesModel);
    m_stackView = new VariableView(this);
    m_stackView->setObjectName(QStringLiteral("stackView"));
    m_stackView->setModel(m_stackModel);

    // Docks dropped in the same area become tabs instead of being placed side by side.
    setDockOptions(dockOptions() | QMainWindow::ForceTabbedDocks);
    const auto makeDock = [this](const QString &title, const char *name, QWidget *content) {
        auto *dock = new QDockWidget(title, this);
        // QMainWindow::saveState() and restoreState() identify a dock by its object name, so
        // changing one loses its place in a stored layout.
        dock->setObjectName(QLatin1String(name));
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
        dock->setWidget(content);
        addDockWidget(Qt::BottomDockWidgetArea, dock);
        // This list decides which docks execFor() shows and closeEvent() hides. Expression mode
        // replaces it below with the message dock alone, so the other three stay hidden there.
        m_firstOpenDocks.append(dock);
        return dock;
    };
    m_messagesDock = makeDock(tr("Messages"), "_errosWidget", m_messages);
    m_outputDock = makeDock(tr("Program output"), "_standardOutput", m_output);
    m_variablesDock = makeDock(tr("Variables"), "_variableView", m_variablesView);
    m_stackDock = makeDock(tr("Stack"), "_stackView", m_stackView);
    if (m_expressionMode) {
        m_firstOpenDocks = {m_messagesDock};
        m_variablesDock->hide();
        m_outputDock->hide();
        m_stackDock->hide();
    }
    // Tabs the other docks onto the message dock, which must not be tabbed onto itself.
    for (QDockWidget *dock : qAsConst(m_firstOpenDocks)) {
        if (dock != m_messagesDock)
            tabifyDockWidget(m_messagesDock, dock);
    }
    // The editor keeps most of the height; the messages come first, three
    // of them in sight.
    const int threeLines = 3 * QFontMetrics(m_messages->font()).lineSpacing() + 2 * m_messages->frameWidth();
    // With a line spacing of 15 and a frame of 1, the height is 3 * 15 + 2 * 1 = 47 pixels.
    for (QDockWidget *dock : {m_messagesDock, m_outputDock, m_variablesDock, m_stackDock})
        dock->widget()->setMinimumHeight(threeLines);
    resizeDocks({m_messagesDock}, {threeLines}, Qt::Vertical);
    // Tabbing can leave another dock in front, so the messages are brought forward last.
    m_messagesDock->raise();
}

// Collects the samples that name themselves in their first line; files that cannot be opened or
// lack that header are skipped. From "/// ST: Loop" the first cut leaves "ST: Loop" and the second
// the title "Loop". The header is not part of the stored text.
void ExpressionDialog::readSamples()
{
    const QDir folder(QStringLiteral(":/ExpressionEditor/samples/"));
    const QStringList names =
        folder.entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Only CR LF separates lines here, so a sample has to use it for its header to be a line
        // of its own.
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        const QString first = lines.value(0).trimmed();
        if (!first.startsWith(QLatin1String("///")))
            continue;
        const QString rest = first.mid(3).trimmed();
        if (!rest.startsWith(QLatin1String("ST:")))
            continue;
        lines.removeFirst();
        m_samples.append({rest.mid(3).trimmed(), lines.join(QStringLiteral("\r\n"))});
    }
}

// The palette keeps its entries until fillPalette() runs again, which loadScript() does.
void ExpressionDialog::setCompiler(ScriptCompiler *compiler)
{
    m_compiler = compiler;
    m_tabs->setCompiler(compiler);
}

void ExpressionDialog::setScriptInterface(ScriptTextInterface *script)
{
    m_script = script;
}

// Rebuilds all the lists from nothing, so repeated loads add no duplicates. Without a compiler
// only the operators are filled in, and the samples stay empty too.
void ExpressionDialog::fillPalette()
{
    for (QListWidget *list : {m_operatorsList, m_functionsList, m_classesList, m_variablesList, m_samplesList})
        list->clear();
    // Taken from the compiler, not from the window's own mode; it decides whether "&&" and "||"
    // are offered.
    const bool expression = m_compiler && m_compiler->mode() == ScriptCompiler::ExpressionMode;
    struct Operator
    {
        const char *text;
        QString tip;
        bool expressionOnly;
    };
    const Operator operators[] = {
        {"+", tr("addition"), false},
        {"-", tr("subtraction"), false},
        {"*", tr("multiplication"), false},
        {"/", tr("division"), false},
        {"<", tr("less"), false},
        {">", tr("greater"), false},
        {"<=", tr("less or equal"), false},
        {">=", tr("greater or equal"), false},
        {"=", tr("equal"), false},
        {"<>", tr("not equal"), false},
        {"&&", tr("logycal and"), true},
        {"||", tr("logycal or"), true},
        {"and", tr("and"), false},
        {"or", tr("or"), false},
        {"shr", tr("Bitwise right shift"), false},
        {"shl", tr("Bitwise left shift"), false},
        {"~", tr("inversion"), false},
    };
    for (const Operator &op : operators)
        if (expression || !op.expressionOnly)
            paletteItem(m_operatorsList, QString::fromLatin1(op.text), op.tip);
    if (!m_compiler)
        return;
    const auto fill = [](QListWidget *list, const DataTree &entries) {
        const QStringList keys = entries.keys();
        for (const QString &name : keys)
            paletteItem(list, name, entries.value(name).scalar().toString());
    };
    fill(m_functionsList, m_compiler->signatures());
    fill(m_classesList, m_compiler->classDescriptions());
    fill(m_variablesList, m_compiler->externalVariableDescriptions());
    // These items show only the title, while the user role carries the whole sample, so a double
    // click inserts the full text.
    for (const auto &sample : qAsConst(m_samples)) {
        auto *item = new QListWidgetItem(sample.first, m_samplesList);
        item->setData(Qt::UserRole, sample.second);
    }
}

void ExpressionDialog::loadScript()
{
    fillPalette();
    // While a run owns the bound leaves the tree stays; the next compile
    // replaces it.
    if (!runBusy()) {
        // Filled in a local node before the lock is taken. Without a compiler it stays empty and
        // replaces the old tree all the same.
        RuntimeNode globals;
        if (m_compiler)
            m_compiler->fillGlobalVariables(&globals);
        // Held to the end of this block, so that replacing the tree and binding its leaves happen
        // under one lock.
        const auto locked = lockMachine();
        m_variablesModel->setRoot(globals);
        // A new tree has new leaves: the machine must not keep the old ones.
        m_variablesModel->bindToMachine(*m_machine);
    }
    if (m_tabs->setScript(m_script))
        m_messages->clear();
    // loadScript() runs on each opening; without the unique connection scriptDeleted() would be
    // called once per earlier load. Qt supports this flag for member functions but not for
    // lambdas.
    for (ScriptRedactor *editor : m_tabs->editors()) {
        ScriptTextInterface *script = editor->script();
        if (QObject *object = script ? script->object() : nullptr)
            connect(object, &QObject::destroyed, this, &ExpressionDialog::scriptDeleted, Qt::UniqueConnection);
    }
    m_tabs->clearDebugInfo();
    m_tabs->setPc(-1);
}

bool ExpressionDialog::execFor()
{
    // closeEvent() hid these docks, so a window that is opened again has to show them itself.
    if (isHidden()) {
        for (QDockWidget *dock : qAsConst(m_firstOpenDocks))
            dock->show();
    }
    loadScript();
    // Must be set before show(), as Qt ignores a change of modality on a window that is already
    // visible.
    if (m_expressionMode)
        setAttribute(Qt::WA_ShowModal, true);
    show();
    if (isMinimized())
        showNormal();
    if (m_expressionMode) {
        // Entered once; a second execFor while the loop runs only raises the
        // window.
        if (m_modalLoop.isRunning()) {
            raise();
            return m_saved;
        }
        // Blocks until closeEvent() or reject() ends the loop. In this mode the compile below
        // therefore comes after the user has finished, in the other mode right after the window is
        // shown.
        m_modalLoop.exec();
    }
    compile();
    return m_saved;
}

void ExpressionDialog::undo()
{
    if (ScriptRedactor *editor = m_tabs->currentEditor())
        editor->undo();
}

void ExpressionDialog::redo()
{
    if (ScriptRedactor *editor = m_tabs->currentEditor())
        editor->redo();
}

void ExpressionDialog::showLog()
{
    m_messagesDock->setVisible(!m_messagesDock->isVisible());
}

void ExpressionDialog::errorClear()
{
}

void ExpressionDialog::clearLog()
{
    m_messages->clear();
}

// Inserts the text in place of any selection. The first "|||" marks where the cursor goes, and all
// such marks are removed. For "Copy(|||)" inserted at 10 the mark is at 5, so "Copy()" goes in and
// the cursor lands at 15, between the parentheses.
void ExpressionDialog::insertAtCursor(const QString &text)
{
    ScriptRedactor *editor = m_tabs->currentEditor();
    if (!editor)
        return;
    const int marker = text.indexOf(QLatin1String("|||"));
    QString plain = text;
    plain.remove(QStringLiteral("|||"));
    QTextCursor cursor = editor->textCursor();
    // Read before the insertion, which moves the cursor to the end of the new text.
    const int start = cursor.selectionStart();
    cursor.insertText(plain);
    if (marker >= 0) {
        cursor.setPosition(start + marker);
        editor->setTextCursor(cursor);
    } else {
        editor->setTextCursor(cursor);
    }
    editor->setFocus();
}

void ExpressionDialog::insertText(QListWidgetItem *item)
{
    if (item)
        insertAtCursor(item->data(Qt::UserRole).toString());
}

void ExpressionDialog::tableViewClick(const QModelIndex &index)
{
    // Only column 1 reacts, and the node's full name is inserted, not the text shown in the cell.
    if (index.isValid() && index.column() == 1)
        insertAtCursor(index.data(RuntimeNodeModel::FullNameRole).toString());
}

void ExpressionDialog::savebtnClicked()
{
    m_saved = true;
    m_tabs->saveAll();
}

void ExpressionDialog::okClicked()
{
    // Saving comes first because close() leads to closeEvent(), which asks about tabs that are
    // still modified.
    savebtnClicked();
    close();
}

void ExpressionDialog::cancelClicked()
{
    close();
}

void ExpressionDialog::reject()
{
    // Cleared before the loop ends, because execFor() reads it as its result afterwards.
    m_saved = false;
    if (m_expressionMode)
        m_modalLoop.exit();
}

void ExpressionDialog::scriptDeleted()
{
    // Set before close(), so that closeEvent() neither asks about changes nor saves into a script
    // that is being destroyed.
    m_scriptGone = true;
    // The editors must not reach the destroyed script again, and a new
    // script at the same address must get fresh tabs.
    m_script = nullptr;
    close();
    m_tabs->clearTabs();
}

void ExpressionDialog::keyPressEvent(QKeyEvent *event)
{
    // Serves keys that the focused widget did not handle, so undo and redo also work from outside
    // the editor. The modifiers must be exactly Ctrl; Ctrl+Shift+Z does nothing here.
    if (event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_Z)
            undo();
        else if (event->key() == Qt::Key_Y)
            redo();
    }
    QMainWindow::keyPressEvent(event);
}

void ExpressionDialog::closeEvent(QCloseEvent *event)
{
    // Either answer lets the window close; "No" just skips the saving.
    if (!m_scriptGone && m_tabs->anyModified()) {
        const auto answer = QMessageBox::question(this, tr("Saving changes"), tr("Save script changes?"),
                                                  QMessageBox::Save | QMessageBox::No, QMessageBox::Save);
        if (answer == QMessageBox::Save)
            m_tabs->saveAll();
    }
    // Reset here so that the question is asked again when the window is next used with another
    // script.
    m_scriptGone = false;
    // Only tells the loop to end. execFor() goes on after this handler has returned, so the steps
    // below are done by then.
    m_modalLoop.exit();
    QMainWindow::closeEvent(event);
    for (QDockWidget *dock : qAsConst(m_firstOpenDocks))
        dock->hide();
    m_remoteButton->setChecked(false);
    // A local run ends by itself (the instruction limit bounds it); the
    // owner may free the window and its machine right after closing.
    if (m_session && !m_session->waitIdle(closeWaitMs))
        qWarning() << "ExpressionDialog: the debugger did not answer before closing";
    // Keep this last: a directly connected receiver may delete the window, after which no member
    // can be touched.
    emit windowClosed();
}
