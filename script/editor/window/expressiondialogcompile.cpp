// Compiling all tabs into the window's machine, the message list and the
// tables that connect instructions with editor lines.

#include "script/editor/window/expressiondialog.h"

#include "config/document/datatree.h"
#include "config/script/scripttextinterface.h"
#include "script/editor/code/scriptredactor.h"
#include "script/editor/window/scripttabs.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/vm/debugger/runtimenode.h"
#include "script/vm/debugger/runtimenodemodel.h"
#include "script/vm/scriptmachine.h"
#include "script/vm/standardlibrary.h"

#include <QDebug>
#include <QDockWidget>
#include <QListWidget>
#include <QRegularExpression>

#include <algorithm>
#include <sstream>

namespace {

// What the editor puts in front of an expression; messages on its line are
// moved back by its length.
const QString resultPrefix = QStringLiteral("_Result:=");

constexpr int instructionLimit = 1000000;
// A message item carries a zero-based character offset into its editor's text and, beside it, the
// tab index; a negative offset means there is nowhere to jump.
constexpr int positionRole = Qt::UserRole;
constexpr int tabRole = Qt::UserRole + 1;

} // namespace

// Returns true only when neither the compile nor the link listed an error; warnings do not count.
// A compile that finds errors still replaces the machine and clears the line tables.
bool ExpressionDialog::compile()
{
    if (m_tabs->count() == 0 || !m_compiler)
        return false;
    if (runBusy()) {
        // The debugger's thread runs this machine right now.
        auto *item = new QListWidgetItem(m_warningIcon, tr("The program is running: compile again when it has stopped."));
        m_messages->insertItem(0, item);
        m_messagesDock->raise();
        return false;
    }

    DataTree sources;
    sources.setKind(DataTree::List);
    QList<ScriptTextInterface *> order;
    // Walking backwards puts the libraries first and the main script, tab 0, last: with three
    // tabs, tab 2 becomes entry 0 and tab 0 becomes entry 2. The order list runs parallel to
    // sources and showMessages undoes the same reversal, so these must change together.
    for (int tab = m_tabs->count() - 1; tab >= 0; --tab) {
        // Taken from the editors and not from the stored scripts, so unsaved edits are compiled
        // too.
        QString text = m_tabs->editor(tab)->toPlainText();
        if (m_expressionMode)
            text.prepend(resultPrefix);
        DataTree entry;
        entry.setKind(DataTree::Map);
        entry[QStringLiteral("text")] = DataTree(text);
        sources.append(entry);
        order.append(m_tabs->scriptAt(tab));
    }
    // The list cannot be empty, because a window without tabs has returned above, but its last
    // element may be null.
    if (ScriptTextInterface *main = order.last())
        main->prepareCompiler();
    m_compiler->compile(sources);
    m_compiledSources = sources;
    m_blockEntries.clear();
    // The position in m_blockEntries is the block and the value is its source entry. If entry 1 of
    // three is blank, the list holds 0 and 2, so block 1 leads to entry 2. In expression mode
    // blank entries are counted as well.
    for (int entry = 0; entry < sources.size(); ++entry) {
        const QString text = sources.at(entry).value(QStringLiteral("text")).scalar().toString();
        if (m_compiler->mode() == ScriptCompiler::ExpressionMode || !m_compiler->preprocess(text).trimmed().isEmpty())
            m_blockEntries.append(entry);
    }

    {
        // Assigned in place, so a pointer to the window's machine stays valid across compiles.
        const auto locked = lockMachine();
        *m_machine = *m_compiler->machine();
    }
    m_runnable = m_compiler->machineRunnable();
    qDebug() << "vm size:" << m_machine->instructions.size();

    m_messages->clear();
    bool result = false;
    // Negative means there is no current instruction, so the next doRun clears the old output
    // first.
    m_pc = -1;
    // The breakpoints live in the same records and are dropped with them.
    m_tabs->clearDebugInfo();
    m_scopes.clear();
    m_stackModel->setRoot(RuntimeNode());

    if (showMessages(0)) {
        std::ostringstream errors;
        {
            const auto locked = lockMachine();
            StandardLibrary::registerBuiltins(m_machine.get());
            StandardLibrary::registerApiShim(*m_machine);
            RuntimeNode globals;
            m_compiler->fillGlobalVariables(&globals);
            // The model needs the new globals before bindExternals can bind its leaves, and the
            // externals need their storage before link runs, so these steps must keep this order.
            m_variablesModel->setRoot(globals);
            bindExternals();
            // The stream is a local object. The machine's pointer to it has to be reset after
            // linking, or it would dangle once this block is left.
            m_machine->errorStream = &errors;
            m_machine->link();
            m_machine->errorStream = nullptr;
            m_machine->allocateStatics();
            m_machine->instructionLimit = instructionLimit;
        }
        m_errorText = QString::fromStdString(errors.str());
        buildLineTables(order);
        // Without link errors this leaves the list of the first call standing, with its warnings
        // or the line that all is correct.
        if (showMessages(1))
            result = true;
    }

    // The marks go even after errors, so doRun compiles again only once a tab has been marked
    // anew.
    m_tabs->resetUncompiled();
    m_tabs->setPc(m_pc);
    m_tabs->refreshLines(true);
    return result;
}

// Call with the machine locked and the Variables pane already filled with this program's globals.
void ExpressionDialog::bindExternals()
{
    // Every external variable gets storage of the window, then those the
    // Variables pane shows are bound to its leaves, so a script that reads
    // host variables links here too.
    m_machine->allocateExternals(m_externalValues);
    m_variablesModel->bindToMachine(*m_machine);
}

// Builds both directions between instructions and one-based lines, the pc map and each script's
// linePcs, and keeps the scopes together with the compile generation they belong to. The order
// list must match the sources of the last compile entry by entry.
void ExpressionDialog::buildLineTables(const QList<ScriptTextInterface *> &order)
{
    const int count = static_cast<int>(m_machine->instructions.size());
    m_scopes.assign(static_cast<std::size_t>(count), nullptr);
    m_scopesGeneration = m_compiler->compileGeneration();
    // The start value -2 stands for nothing seen yet, as distinct from the -1 of an instruction
    // without a line.
    int prevLine = -2;
    int prevBlock = -2;
    ScriptTabs::PcMap &pcMap = m_tabs->pcMap();
    for (int i = 0; i < count; ++i) {
        const ScriptInstruction &instruction = m_machine->instructions[static_cast<std::size_t>(i)];
        int line = instruction.line;
        const int block = instruction.block;
        // An instruction without a block borrows that of its direct predecessor. If that has none
        // either, it is counted to the main script, which is the last entry.
        const int b = block >= 0 ? block : prevBlock;
        int entry = b >= 0 ? entryOfBlock(b) : order.size() - 1;
        if (entry < 0 || entry >= order.size())
            entry = order.size() - 1;
        ScriptTextInterface *script = order.value(entry);
        ScriptInfo &info = m_tabs->info(script);
        if (line != prevLine && line >= 0 && block == prevBlock)
            prevLine = line;
        if (line == -1)
            line = prevLine;
        prevBlock = block;
        pcMap[i] = qMakePair(line, script);
        info.linePcs.insert(line, i);
        m_scopes[static_cast<std::size_t>(i)] = instruction.scope();
    }
    // Each line without code between two code lines points at the next code
    // line (all zero-based). Taken from the finished table rather than from
    // the instruction order: a loop's code goes back to its head line, and
    // the jump forward after it must not move the body's lines.
    for (ScriptTextInterface *script : order) {
        ScriptInfo &info = m_tabs->info(script);
        QList<int> codeLines = info.linePcs.uniqueKeys();
        // The keys arrive in ascending order; those below 1 are no source lines and would distort
        // the gaps filled next.
        codeLines.erase(std::remove_if(codeLines.begin(), codeLines.end(), [](int l) { return l < 1; }),
                        codeLines.end());
        for (int k = 1; k < codeLines.size(); ++k) {
            for (int j = codeLines[k - 1] + 1; j < codeLines[k]; ++j)
                info.lineMap[j - 1] = codeLines[k] - 1;
        }
    }
}

// A block that is not in the list is returned unchanged and may lie outside the entries, which
// buildLineTables checks for.
int ExpressionDialog::entryOfBlock(int block) const
{
    return m_blockEntries.value(block, block);
}

bool ExpressionDialog::showMessages(int kind)
{
    int errorCount = 0;
    int warningCount = 0;
    if (kind == 0) {
        m_messages->clear();
        QList<QList<int>> lineStarts;
        for (int tab = 0; tab < m_tabs->count(); ++tab) {
            const QString text = m_tabs->editor(tab)->toPlainText();
            // Offsets at which the lines begin: lines of one and two characters, each ended by a
            // line break, give 0, 2, 5.
            QList<int> starts{0};
            for (int p = text.indexOf(QLatin1Char('\n')); p >= 0; p = text.indexOf(QLatin1Char('\n'), p + 1))
                starts.append(p + 1);
            lineStarts.append(starts);
        }
        const bool expression = m_compiler && m_compiler->mode() == ScriptCompiler::ExpressionMode;
        const CompilerMessages messages = m_compiler ? m_compiler->messages() : CompilerMessages();
        for (const CompilerMessage &message : messages.messages) {
            auto *item = new QListWidgetItem(message.toString(false), m_messages);
            if (message.kind == CompilerMessage::Error) {
                item->setIcon(m_errorIcon);
                ++errorCount;
            } else if (message.kind == CompilerMessage::Warning) {
                item->setIcon(m_warningIcon);
                ++warningCount;
            } else {
                item->setIcon(m_goodIcon);
            }
            // With three tabs, entry 2 is tab 0 again. A message without a block is shown in the
            // main script.
            const int tab = message.pos.block < 0 ? 0 : m_tabs->count() - 1 - entryOfBlock(message.pos.block);
            const int line = message.pos.line;
            int position = line >= 1 ? lineStarts.value(tab).value(line - 1, -1) : -1;
            if (position >= 0)
                position += std::max(message.pos.column - 1, 0);
            // Only the first line carries the prefix the editor added.
            if (expression && line == 1)
                position -= resultPrefix.size();
            item->setData(positionRole, position);
            item->setData(tabRole, tab);
        }
        if (errorCount == 0 && warningCount == 0)
            m_messages->insertItem(0, new QListWidgetItem(m_goodIcon, tr("All correct.")));
    } else {
        static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
        const QStringList lines = m_errorText.split(lineBreaks, Qt::SkipEmptyParts);
        if (!lines.isEmpty()) {
            m_messages->clear();
            for (const QString &line : lines) {
                // Built with the list as its parent, the item adds itself and is owned by the
                // list.
                new QListWidgetItem(m_errorIcon, line, m_messages);
                ++errorCount;
            }
        }
    }
    if (errorCount > 0)
        m_messagesDock->raise();
    return errorCount == 0;
}

void ExpressionDialog::goToError(QListWidgetItem *item)
{
    if (!item)
        return;
    const int position = item->data(positionRole).toInt();
    const int tab = item->data(tabRole).toInt();
    qDebug() << "ExpressionDialog::goToError" << position;
    ScriptRedactor *editor = m_tabs->editor(tab);
    if (position < 0 || !editor)
        return;
    m_tabs->setCurrentIndex(tab);
    QTextCursor cursor = editor->textCursor();
    // The text may have become shorter since the compile. characterCount includes the closing
    // paragraph separator, so one less is the last position a cursor can take.
    cursor.setPosition(std::min(position, editor->document()->characterCount() - 1));
    editor->setTextCursor(cursor);
    editor->setFocus();
}
