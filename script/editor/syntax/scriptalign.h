#pragma once

#include <QObject>
#include <QStringList>

class ScriptRedactor;

// Re-indents the whole script, or the selected lines, from the block marks of
// the compiler's tokens: four spaces per open block ("Auto indent").
class ScriptAlign : public QObject
{
    Q_OBJECT
public:
    ScriptAlign(ScriptRedactor *editor, QObject *parent = nullptr);

    // The texts of lines first, first + 1, ... rewritten for the levels of
    // all lines; lines holds the whole text.
    static QStringList rewrite(const QStringList &lines, const QList<int> &levels, int first, const QStringList &texts);

public slots:
    void align();

private:
    ScriptRedactor *m_editor;
};
