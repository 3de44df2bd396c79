#pragma once

#include "core/values/scriptvariant.h"

#include <QMetaType>
#include <QString>

// What one "run" or "runStep" reply brought back, carried by value from the
// debugger client's thread to the GUI thread. pc is the instruction the
// program is paused at, -1 when it is not paused (ended, failed, or the
// reply was malformed).
struct ScriptRunReply
{
    QString output;
    QString errors;
    ScriptVariant externals;
    ScriptVariant statics;
    ScriptVariant stack;
    int pc = -1;
};

Q_DECLARE_METATYPE(ScriptRunReply)
