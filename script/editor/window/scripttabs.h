#pragma once

#include "script/editor/window/scriptinfo.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QTabWidget>

class ScriptCompiler;
class ScriptRedactor;
class ScriptTextInterface;

// The editor tabs of the script editor window: the main script in tab 0 and
// its library scripts after it, each in a code editor with its find bar, and
// the per-script debugging tables (line to instructions, breakpoints, the
// current pc line) that a compile fills.
//
// GUI thread only. The scripts are not owned; the window drops every tab
// (clearTabs) when one of their objects is destroyed.
class ScriptTabs : public QTabWidget
{
    Q_OBJECT
public:
    // Instruction index -> (one-based line, script).
    using PcMap = QMap<int, QPair<int, ScriptTextInterface *>>;

    explicit ScriptTabs(QWidget *parent = nullptr);
    ~ScriptTabs() override;

    void setCompiler(ScriptCompiler *compiler) { m_compiler = compiler; }
    ScriptCompiler *compiler() const { return m_compiler; }

    // False, changing nothing, when the main tab already shows script.
    bool setScript(ScriptTextInterface *script);
    // Removes every tab and forgets the scripts and their tables.
    void clearTabs();
    void addScriptTab(ScriptTextInterface *script);

    bool anyUncompiled() const;
    bool anyModified() const;

    void clearDebugInfo();
    void setPc(int pc);
    int pc() const { return m_pc; }
    void refreshLines(bool focus);

    ScriptRedactor *currentEditor() const;
    ScriptRedactor *mainEditor() const;
    ScriptRedactor *editor(int tab) const { return m_editors.value(tab); }
    const QList<ScriptRedactor *> &editors() const { return m_editors; }
    ScriptTextInterface *scriptAt(int tab) const;
    int mainIndex() const { return m_mainIndex; }

    // Created empty on first access.
    ScriptInfo &info(ScriptTextInterface *script) { return m_infos[script]; }
    const QMap<ScriptTextInterface *, ScriptInfo> &infos() const { return m_infos; }
    PcMap &pcMap() { return m_pcMap; }
    const PcMap &pcMap() const { return m_pcMap; }

public slots:
    void saveAll();
    void resetUncompiled();
    void editorTextChanged();
    void breakToggle(int line);
    void breakClear();

private:
    static QString captionOf(ScriptTextInterface *script);
    void showLines(int tab);

    ScriptCompiler *m_compiler = nullptr;
    QList<ScriptRedactor *> m_editors;
    QList<QWidget *> m_pages;
    const int m_mainIndex = 0;
    QMap<ScriptTextInterface *, ScriptInfo> m_infos;
    PcMap m_pcMap;
    int m_pc = -1;
};
