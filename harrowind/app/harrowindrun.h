#pragma once

#include <QString>

// The whole batch run in the current directory: settings, retention, every
// selected relay, the log file. argument is the first command-line argument
// (empty when none). Returns the exit code.
int runHarrowind(const QString &argument);
