// Running and stepping through the debugger, and showing what a reply
// brought back.

#include "script/editor/window/expressiondialog.h"

#include "config/script/scripttextinterface.h"
#include "script/editor/run/scriptrunsession.h"
#include "script/editor/window/scripttabs.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/vm/debugger/runtimenode.h"
#include "script/vm/debugger/runtimenodemodel.h"
#include "script/vm/scriptmachine.h"

#include <QComboBox>
#include <QDebug>
#include <QDockWidget>
#include <QListWidget>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace {

// The array is sized to zero first, so an empty list of values still gives an array, and the
// elements are typed explicitly as 32-bit integers.
ScriptVariant int32Array(const QList<int> &values)
{
    ScriptVariant array;
    array.resizeArray(0);
    for (int value : values) {
        ScriptVariant element;
        element.setValue(static_cast<std::int32_t>(value), SVT_INT32);
        array.appendElement(element);
    }
    return array;
}

} // namespace

// Common path of running and stepping. It only hands the request to the session; the outcome
// arrives later through debuggerResult and updateOutputs. Without a session, as in expression
// mode, it does nothing.
void ExpressionDialog::doRun(TRunMode mode)
{
    if (!m_session)
        return;
    if (runBusy()) {
        // One request at a time: the first still owns the machine.
        m_messages->insertItem(0, new QListWidgetItem(m_warningIcon, tr("The program is still running.")));
        return;
    }
    // This has to come before the breakpoints and steps are gathered, because a compile rebuilds
    // the line tables they are read from and resets m_pc.
    if (m_tabs->anyUncompiled() && !compile())
        return;
    // The local machine must be runnable; with the remote debugger on, that condition does not
    // apply.
    const bool remote = m_session->remoteOn();
    if (!remote && !m_runnable)
        return;

    m_messages->clear();
    // Continuing from a stop keeps the earlier output, and updateOutputs appends to it.
    if (m_pc < 0) {
        m_outputText.clear();
        m_errorText.clear();
    }
    const bool skip = m_skipButton->isChecked();
    const ScriptVariant breakpoints = breakpointArray();

    // The values held by the Variables pane travel with the request, and updateOutputs puts the
    // returned ones back.
    m_variablesModel->collectStruct(m_externals);
    ScriptRunSession::Send sent;
    if (mode == RunToBreak) {
        sent = m_session->run(m_externals, breakpoints);
    } else {
        // A step sends every instruction index of the current line, so that the whole line counts
        // as one step. A line may own scattered indexes, such as 5, 6 and 12 for a loop head.
        // Without a current instruction the list stays empty.
        const auto found = m_tabs->pcMap().constFind(m_pc);
        const int line = found != m_tabs->pcMap().constEnd() ? found->first : 0;
        ScriptTextInterface *script = found != m_tabs->pcMap().constEnd() ? found->second : nullptr;
        QList<int> steps;
        if (script)
            steps = m_tabs->info(script).linePcs.values(line);
        // A multimap returns the values of one key with the latest inserted first, so they are put
        // in ascending order here.
        std::sort(steps.begin(), steps.end());
        qDebug() << "clientRunStep: _pc=" << m_pc << "curLine=" << line
                 << "breakpoints=" << QString::fromStdString(breakpoints.toText(false));
        sent = m_session->runStep(m_externals, breakpoints, int32Array(steps), skip);
    }
    // The session can still refuse after the check above, so its answer is looked at as well.
    if (sent == ScriptRunSession::Send::NotConnected) {
        m_errorText = tr("Could not connect to debugger.");
        showMessages(1);
    } else if (sent == ScriptRunSession::Send::Busy) {
        m_messages->insertItem(0, new QListWidgetItem(m_warningIcon, tr("The program is still running.")));
    }
}

void ExpressionDialog::doRun()
{
    doRun(RunToBreak);
}

void ExpressionDialog::doDebugStep()
{
    doRun(SingleStep);
}

ScriptVariant ExpressionDialog::breakpointArray()
{
    QList<int> pcs;
    for (int tab = 0; tab < m_tabs->count(); ++tab) {
        const ScriptInfo &info = m_tabs->info(m_tabs->scriptAt(tab));
        QList<int> lines = info.breakpoints.values();
        std::sort(lines.begin(), lines.end());
        for (int line : qAsConst(lines)) {
            QList<int> at = info.linePcs.values(line + 1);
            if (at.isEmpty())
                continue;
            pcs.append(*std::min_element(at.begin(), at.end()));
        }
    }
    return int32Array(pcs);
}

// Touches neither widgets nor members; the work on the reply is left to updateOutputs.
void ExpressionDialog::debuggerResult(const ScriptRunReply &reply)
{
    emit updateOutputsSig(reply);
}

// Output and errors are appended to what earlier replies brought, while variables, statics, stack
// and pc replace the former state.
void ExpressionDialog::updateOutputs(ScriptRunReply reply)
{
    m_outputText += reply.output;
    m_errorText += reply.errors;
    m_externals = reply.externals;
    m_statics = reply.statics;
    m_stack = reply.stack;
    m_pc = reply.pc;

    m_output->setPlainText(m_outputText);
    showMessages(1);
    if (!m_outputText.isEmpty())
        m_outputDock->raise();
    m_variablesModel->updateFromStruct(m_externals);
    m_tabs->setPc(m_pc);
    RuntimeNode frame;
    if (m_compiler)
        m_compiler->fillScopeVariables(&frame, scopeAt(m_pc));
    // The frame built from the scope supplies the rows, so it must be set before the stack values
    // are filled in.
    m_stackModel->setRoot(frame);
    m_stackModel->updateFromArray(m_stack);
}

// Returns null for a pc outside the table, which includes the negative pc of a program that is not
// stopped anywhere.
const Scope *ExpressionDialog::scopeAt(int pc)
{
    if (!m_compiler || pc < 0 || static_cast<std::size_t>(pc) >= m_scopes.size())
        return nullptr;
    if (m_compiler->compileGeneration() != m_scopesGeneration) {
        // The scopes were freed with the symbol table they came from: take
        // them again from a compile of the same sources, or show none.
        std::fill(m_scopes.begin(), m_scopes.end(), nullptr);
        if (ScriptTextInterface *main = m_tabs->scriptAt(m_tabs->mainIndex()))
            main->prepareCompiler();
        m_compiler->compile(m_compiledSources);
        const ScriptMachine *compiled = m_compiler->machine();
        // An equal instruction count is the test that the new compile matches the old one.
        // Otherwise the entries stay null and no stale pointer is handed out.
        if (compiled->instructions.size() == m_scopes.size()) {
            for (std::size_t i = 0; i < m_scopes.size(); ++i)
                m_scopes[i] = compiled->instructions[i].scope();
        }
        // Recorded even when the counts differ, so the compile is not repeated for each later
        // reply.
        m_scopesGeneration = m_compiler->compileGeneration();
    }
    return m_scopes[static_cast<std::size_t>(pc)];
}

bool ExpressionDialog::runBusy() const
{
    return m_session && m_session->busy();
}

// The caller must keep the result in a named variable for as long as it uses the machine, since a
// discarded temporary unlocks at once.
std::unique_lock<std::recursive_mutex> ExpressionDialog::lockMachine()
{
    if (!m_programLock)
        return std::unique_lock<std::recursive_mutex>();
    return std::unique_lock<std::recursive_mutex>(*m_programLock);
}

void ExpressionDialog::setRemoteTargets(const QString &name, const QStringList &hosts, int port)
{
    m_remoteName = name;
    m_remoteCombo->clear();
    m_remoteCombo->addItems(hosts);
    const bool visible = port != 0 && !hosts.isEmpty();
    m_remoteCombo->setVisible(visible);
    m_remoteButton->setVisible(visible);
    m_remoteButton->setChecked(false);
    m_remotePort = port;
}

void ExpressionDialog::connectRemote(bool on)
{
    if (!m_session)
        return;
    // The host is read when connecting, so another choice in the combo box takes effect with the
    // next connection.
    if (on)
        m_session->connectRemote(m_remoteName, m_remoteCombo->currentText(), m_remotePort);
    else
        m_session->disconnectRemote();
}
