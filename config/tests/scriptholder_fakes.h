/*
 * Provides a script compiler and a script environment that a test can steer and inspect. A test
 * sets the answers first, lets the code under test compile, and then reads the recorded calls. The
 * environment owns the one compiler it hands out, so settings made for one script are still there
 * when the next is compiled. Library scripts are made on request and belong to the environment.
 */
#pragma once

#include "config/script/scriptcompilerseam.h"
#include "config/script/scriptenvironment.h"
#include "config/script/scripttextinterface.h"

#include <QMap>
#include <QObject>

// Stand-ins for the host's script compiler and environment. The compiler
// answers what a test tells it to and records what the holder asked.
namespace scripttest {

class FakeCompiler : public ScriptCompilerSeam
{
public:
    // What the next compiles answer.
    bool result = true;
    CompilerMessages answerMessages;
    DataTree globals;
    DataTree classes;
    QByteArray hex = "0a1b";
    bool runnable = true;
    DataTree libraryEntries;

    // What the holder did.
    int mode = PascalMode;
    int options = 0;
    int compiles = 0;
    QList<int> modesAtCompile;
    QList<int> optionsAtCompile;
    DataTree lastEntries;

    void setMode(int m) override { mode = m; }
    void tokenize(const QString&, QList<TokenInfo>&) override {}
    // The bits are a mask, so one call can switch several options and leaves the others alone:
    // options 5 with bits 4 switched off becomes 1.
    void setCodeGeneratorOption(int bits, bool on) override { options = on ? options | bits : options & ~bits; }
    DataTree libraries() const override { return libraryEntries; }
    bool compile(const DataTree& entries) override
    {
        ++compiles;
        // Mode and options are copied at this moment because the compiler is shared and later
        // calls may change them.
        modesAtCompile.append(mode);
        optionsAtCompile.append(options);
        lastEntries = entries;
        return result;
    }
    CompilerMessages messages() const override { return answerMessages; }
    DataTree exportGlobalVariables() const override { return globals; }
    DataTree exportClassTypes() const override { return classes; }
    QByteArray machineHexText() const override { return hex; }
    // A failed result overrides runnable, so a test that makes the compile fail need not clear
    // both.
    bool machineRunnable() const override { return result && runnable; }

    void addMessage(int kind, int line, int column, const QString& text)
    {
        answerMessages.add(CompilerMessage(kind, line, column, text));
    }
};

// A library script as the environment hands it out.
class LibraryScript : public QObject, public ScriptTextInterface
{
public:
    explicit LibraryScript(const QString& name) : m_name(name) {}
    QString savedText() const override { return m_text; }
    QString text() const override { return m_text; }
    QString title() const override { return m_name; }
    void setText(const QString& text) override { m_text = text; }
    void prepareCompiler() override {}
    QObject* object() override { return this; }

private:
    QString m_name;
    QString m_text;
};

class FakeEnvironment : public ScriptEnvironment
{
public:
    FakeCompiler shared;
    QMap<QString, QString> deviceScripts;
    QMap<QString, LibraryScript*> libraryObjects;

    int prepares = 0;
    ConfigurationItem* preparedNode = nullptr;
    QStringList preparedLibraries;
    QStringList askedLibraries;

    ~FakeEnvironment() override { qDeleteAll(libraryObjects); }

    ScriptCompilerSeam* compiler() override { return &shared; }
    // The call is recorded even when it is refused; it succeeds only for the compiler this
    // environment owns.
    bool prepareCompiler(ScriptCompilerSeam* compiler, ConfigurationItem* node, QStringList libraries) override
    {
        ++prepares;
        preparedNode = node;
        preparedLibraries = libraries;
        return compiler == &shared;
    }
    DataTree hostTypes() override { return DataTree(); }
    QString deviceScriptText(QString name) override { return deviceScripts.value(name); }
    QList<ScriptTextInterface*> libraryScripts(QStringList libraries) override
    {
        askedLibraries = libraries;
        QList<ScriptTextInterface*> scripts;
        for (const QString& name : libraries) {
            // The reference points into the map, so assigning through it stores the new object
            // there. Asking for the same name again gives the same object, which stays valid until
            // the environment is destroyed.
            LibraryScript*& script = libraryObjects[name];
            if (!script)
                script = new LibraryScript(name);
            scripts.append(script);
        }
        return scripts;
    }
};

} // namespace scripttest
