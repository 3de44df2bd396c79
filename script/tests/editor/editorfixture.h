#pragma once

#include "config/script/scripttextinterface.h"

#include <QObject>
#include <QString>

// A script held in memory, as the editor window hands one to a tab.
class MemoryScript : public QObject, public ScriptTextInterface
{
public:
    explicit MemoryScript(const QString &text = QString())
        : m_text(text)
        , m_saved(text)
    {
    }
    QString savedText() const override { return m_saved; }
    QString text() const override { return m_text; }
    QString title() const override { return QStringLiteral("test"); }
    void setText(const QString &text) override { m_text = text; }
    void prepareCompiler() override {}
    QObject *object() override { return this; }

private:
    QString m_text;
    QString m_saved;
};
