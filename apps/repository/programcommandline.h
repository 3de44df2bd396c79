#pragma once

#include <QString>

class QCommandLineParser;

// Reads a package program's command line the Qt way, after the application
// object took its own options (-platform, -style, ...): --help and
// --version print to standard output, a wrong option or an argument the
// program does not take prints the usage to standard error. The caller adds
// its own options to parser first. The version is the build time of the
// program's newest part.
//
// Returns -1 when the program is to run, else the exit code: 0 after
// --help or --version, 2 for a wrong command line.
int readProgramCommandLine(QCommandLineParser &parser, const QString &description);
