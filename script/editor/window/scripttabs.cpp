/*
 * Shows one code editor per script in a tab widget, the main script first and its libraries after
 * it, and marks breakpoints and the current line in them. The page and editor lists run parallel
 * to the tab indexes, so they are filled and emptied together with the tabs. The debugging records
 * and the pc map are filled from outside after a compile; breakToggle and setPc then read them and
 * pass the result to the editors. Clearing the records does not repaint an editor, so setPc or
 * refreshLines has to follow.
 */
#include "script/editor/window/scripttabs.h"

#include "config/script/scripttextinterface.h"
#include "script/editor/code/scriptredactor.h"
#include "script/editor/search/searchwidgetpascal.h"

#include <QVBoxLayout>

ScriptTabs::ScriptTabs(QWidget *parent)
    : QTabWidget(parent)
{
}

ScriptTabs::~ScriptTabs() = default;

QString ScriptTabs::captionOf(ScriptTextInterface *script)
{
    const QString title = script ? script->title() : QString();
    return title.isEmpty() ? tr("Expression") : title;
}

// Returns false if the script is already shown, which leaves its editors and their unsaved text
// alone. A null script just empties the widget.
bool ScriptTabs::setScript(ScriptTextInterface *script)
{
    if (!m_editors.isEmpty() && m_editors.first()->script() == script)
        return false;
    clearTabs();
    if (!script)
        return true;
    addScriptTab(script);
    const QList<ScriptTextInterface *> libraries = script->libraries();
    for (ScriptTextInterface *library : libraries) {
        if (library)
            addScriptTab(library);
    }
    return true;
}

void ScriptTabs::clearTabs()
{
    // Removing a tab does not delete its page, so the pages are deleted separately below.
    while (count() > 0)
        removeTab(0);
    // The page owns its editor.
    qDeleteAll(m_pages);
    m_pages.clear();
    m_editors.clear();
    m_infos.clear();
    m_pcMap.clear();
    m_pc = -1;
}

// The main script must be added first, because compile takes tab 0 for it.
void ScriptTabs::addScriptTab(ScriptTextInterface *script)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *editor = new ScriptRedactor(m_compiler, script, page);
    layout->addWidget(editor);
    layout->addWidget(editor->searchBar());
    connect(editor, &ScriptRedactor::save, this, &ScriptTabs::saveAll);
    connect(editor, &ScriptRedactor::breakToggle, this, &ScriptTabs::breakToggle);
    connect(editor, &ScriptRedactor::breakClear, this, &ScriptTabs::breakClear);
    // Listed before addTab, because adding the first tab changes the current index and
    // currentEditor should already find the editor then.
    m_pages.append(page);
    m_editors.append(editor);
    addTab(page, captionOf(script));
    editor->loadText();
    // A freshly loaded script counts as uncompiled, so the first run compiles it.
    editor->setNeedsCompile(true);
    // Connected only now, so loading the text does not mark the tab.
    connect(editor, &QPlainTextEdit::textChanged, this, &ScriptTabs::editorTextChanged);
}

ScriptTextInterface *ScriptTabs::scriptAt(int tab) const
{
    ScriptRedactor *e = m_editors.value(tab);
    return e ? e->script() : nullptr;
}

// Finds the tab through sender(), so it works only as a slot called by an editor's signal.
void ScriptTabs::editorTextChanged()
{
    auto *editor = qobject_cast<ScriptRedactor *>(sender());
    const int tab = m_editors.indexOf(editor);
    if (tab < 0)
        return;
    setTabText(tab, captionOf(editor->script()) + QStringLiteral(" *"));
    editor->setNeedsCompile(true);
}

// Writes the text of each tab back to its script, whichever editor asked for it, and takes the
// star off the caption. The need to compile is not affected.
void ScriptTabs::saveAll()
{
    for (int tab = 0; tab < m_editors.size(); ++tab) {
        ScriptRedactor *editor = m_editors[tab];
        ScriptTextInterface *script = editor->script();
        if (!script)
            continue;
        setTabText(tab, captionOf(script));
        script->setText(editor->toPlainText());
    }
}

void ScriptTabs::resetUncompiled()
{
    for (ScriptRedactor *editor : qAsConst(m_editors))
        editor->setNeedsCompile(false);
}

bool ScriptTabs::anyUncompiled() const
{
    for (ScriptRedactor *editor : m_editors) {
        if (editor->needsCompile())
            return true;
    }
    return false;
}

bool ScriptTabs::anyModified() const
{
    for (ScriptRedactor *editor : m_editors) {
        if (editor->isModified())
            return true;
    }
    return false;
}

void ScriptTabs::breakToggle(int line)
{
    auto *editor = qobject_cast<ScriptRedactor *>(sender());
    if (!editor || !m_editors.contains(editor))
        return;
    ScriptInfo &i = info(editor->script());
    line = i.lineMap.value(line, line);
    if (i.breakpoints.contains(line))
        i.breakpoints.remove(line);
    else
        i.breakpoints.insert(line);
    editor->setLines(i.pcLine, i.breakpoints);
}

void ScriptTabs::breakClear()
{
    auto *editor = qobject_cast<ScriptRedactor *>(sender());
    if (!editor || !m_editors.contains(editor))
        return;
    ScriptInfo &i = info(editor->script());
    i.breakpoints.clear();
    editor->setLines(i.pcLine, i.breakpoints);
}

void ScriptTabs::clearDebugInfo()
{
    m_infos.clear();
    m_pcMap.clear();
}

// The index is not checked, so the tab must exist.
void ScriptTabs::showLines(int tab)
{
    ScriptRedactor *editor = m_editors[tab];
    const ScriptInfo &i = info(editor->script());
    editor->setLines(i.pcLine, i.breakpoints);
}

void ScriptTabs::setPc(int pc)
{
    m_pc = pc;
    const auto found = m_pcMap.constFind(pc);
    const int line = found != m_pcMap.constEnd() ? found->first : -1;
    ScriptTextInterface *script = found != m_pcMap.constEnd() ? found->second : nullptr;
    for (int tab = 0; tab < m_editors.size(); ++tab) {
        ScriptRedactor *editor = m_editors[tab];
        // With a known script, the tabs of other scripts are passed over.
        if (script && editor->script() != script)
            continue;
        ScriptInfo &i = info(editor->script());
        i.pcLine = line - 1;
        editor->setLines(i.pcLine, i.breakpoints);
        if (i.pcLine >= 0) {
            setCurrentIndex(tab);
            editor->setFocus();
            break;
        }
    }
}

void ScriptTabs::refreshLines(bool focus)
{
    for (int tab = 0; tab < m_editors.size(); ++tab)
        showLines(tab);
    if (focus && mainEditor())
        mainEditor()->setFocus();
}

// Null when there are no tabs, since the current index is then -1.
ScriptRedactor *ScriptTabs::currentEditor() const
{
    return m_editors.value(currentIndex());
}

ScriptRedactor *ScriptTabs::mainEditor() const
{
    return m_editors.value(m_mainIndex);
}
