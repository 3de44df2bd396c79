/*
 * Defines the interface's destructor and the empty default of libraries().
 */
#include "config/script/scripttextinterface.h"

ScriptTextInterface::~ScriptTextInterface() = default;

QList<ScriptTextInterface*> ScriptTextInterface::libraries()
{
    return QList<ScriptTextInterface*>();
}
