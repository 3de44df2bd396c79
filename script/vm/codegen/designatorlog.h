#pragma once

// The debug channel that names every designator the generator compiles
// ("processBlock objectName: <name>"). Off unless a logging rule turns it
// on (QT_LOGGING_RULES="korvex.script.designators.debug=true"): the line
// per identifier would otherwise cost a large part of every compile.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(designatorLog)
