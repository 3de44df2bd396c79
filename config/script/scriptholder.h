#pragma once

#include "config/document/datatree.h"
#include "config/script/scripttextinterface.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class ConfigurationItem;
class ScriptCompilerSeam;
class ScriptEnvironment;

// The script of one configuration node: its document (text, type,
// interrogation period, library names) and what its last compile produced.
// It compiles with the tree's shared compiler whenever the text changes and
// tells its node afterwards. It keeps no pointer to the compiler: each use
// asks node -> tree model -> script environment, so the holder never
// outlives a compiler it remembered.
class ScriptHolder : public QObject, public ScriptTextInterface
{
    Q_OBJECT

public:
    explicit ScriptHolder(ConfigurationItem* node);
    ~ScriptHolder() override;

    // Takes type, text, interrogation period and libraries from document
    // {"text", "type", "interrogationMS", "libraries"}; compiles when the
    // text changed. Missing keys read as empty, 0 and no libraries.
    bool load(DataTree document);
    // Loads the environment's named device script as Structured Text;
    // nothing for an empty name.
    void loadDeviceScript(const QString& name);
    // The script document, keys in the order "text", "type",
    // "interrogationMS", "libraries".
    DataTree toTree() const;
    void compile();

    // ScriptTextInterface.
    QString savedText() const override { return m_text; }
    QString text() const override { return m_text; }
    // The node's title, or its full id path when the title is empty.
    QString title() const override;
    void setText(const QString& text) override;
    void prepareCompiler() override;
    QList<ScriptTextInterface*> libraries() override;
    QObject* object() override { return this; }

    QString type() const { return m_type; }
    void setType(const QString& type) { m_type = type; }
    // Of the settings only "forbidExternal" is read.
    const DataTree& settings() const { return m_settings; }
    void setSettings(const DataTree& settings) { m_settings = settings; }
    int interrogationMS() const { return m_interrogationMS; }
    QStringList libraryNames() const { return m_libraries; }
    ConfigurationItem* node() const { return m_node; }

    // Outcome of the last compile; kept until the next one.
    const DataTree& globalVariables() const { return m_globalVariables; }
    const DataTree& classTypes() const { return m_classTypes; }
    const DataTree& lastDocument() const { return m_lastDocument; }
    // Empty after a failed compile.
    const QByteArray& bytecodeHex() const { return m_bytecodeHex; }
    bool isRunnable() const { return m_runnable; }
    bool isCompiled() const { return m_compiled; }
    // The first message of the last failed compile, with its kind prefix.
    const QString& errorText() const { return m_errorText; }

private:
    ScriptEnvironment* environment() const;
    ScriptCompilerSeam* compiler() const;

    QString m_type;
    QString m_text;
    DataTree m_settings;
    DataTree m_globalVariables;
    DataTree m_classTypes;
    DataTree m_lastDocument;
    QByteArray m_bytecodeHex;
    bool m_runnable = false;
    bool m_compiled = false;
    QString m_errorText;
    ConfigurationItem* m_node; // owns the holder
    int m_interrogationMS = 0;
    QStringList m_libraries;
};
