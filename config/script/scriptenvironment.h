#pragma once

#include "config/document/datatree.h"

#include <QList>
#include <QString>
#include <QStringList>

class ConfigurationItem;
class ScriptCompilerSeam;
class ScriptTextInterface;

// How a configuration tree reaches its host: the owner of the shared script
// compiler, of the host's own class types, device scripts and library
// scripts. The host creates it and hands it to CommonTreeModel; every node
// reaches it through its tree model. The library holds no implementation.
class ScriptEnvironment
{
public:
    virtual ~ScriptEnvironment();

    // The compiler with which every node's script is compiled; it stays
    // owned by the environment.
    virtual ScriptCompilerSeam* compiler() = 0;
    // The last step of a script holder's preparation of the compiler, with
    // the script's library names. The library does not use the result.
    virtual bool prepareCompiler(ScriptCompilerSeam* compiler, ConfigurationItem* node, QStringList libraries) = 0;
    // Class types the host declares, in the form of a node's class tree.
    virtual DataTree hostTypes() = 0;
    // The Structured-Text source of the named device script.
    virtual QString deviceScriptText(QString name) = 0;
    // One script per library name to show beside a node's script; the
    // environment owns them.
    virtual QList<ScriptTextInterface*> libraryScripts(QStringList libraries) = 0;

protected:
    ScriptEnvironment() = default;
    ScriptEnvironment(const ScriptEnvironment&) = default;
    ScriptEnvironment& operator=(const ScriptEnvironment&) = default;
};
