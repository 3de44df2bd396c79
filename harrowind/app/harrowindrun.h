#pragma once

#include <QString>
#include <QStringList>

// The whole batch run in the current directory: settings, retention, every
// selected relay, the log file. arguments are the command-line arguments
// without the program's name. Returns the exit code. Progress goes to
// standard output.
int runHarrowind(const QStringList &arguments);

// The usage text that --help prints.
QString harrowindUsage();
