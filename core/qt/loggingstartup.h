#pragma once

#include <QString>

#include <string>

// Start-up of the logging for console programs built on the library, and the
// pieces of it that need Qt. The program name, the logging folder, the
// "--log-" options and the collected other options live in the Qt-free core
// (core/log/logsettings.h, core/log/logoptions.h); the termination-signal
// handlers and their flags in core/log/terminationsignals.h and
// core/util/terminating.h.

// Run once, first thing in main():
//  - names the program (from `programName`, else from the first argument),
//  - creates the Qt application object from argc/argv (`argc` must outlive
//    it) unless one already exists,
//  - when "<program>.log" (every ".exe" removed) exists in the working
//    directory: truncates it, routes Qt's debug output into it and writes
//    "Starting logging!" and the argument list,
//  - points crash.log at the program's folder,
//  - reads every further argument with parseLogOption (collecting others).
void startLogging(int &argc, char **argv, const std::string &programName = std::string());

// Destroys the application object made by startLogging, then closes the log
// file; Qt's debug output goes back where it went before.
void stopLogging();

// The program name as startLogging derives it from the first argument: after
// the last "/" when there is one (extension kept); else after the last
// backslash with the extension cut at the last ".".
std::string programNameFromArgument(const std::string &argument);

// Writes the text and "\r\n" to the log file and flushes, when it is open.
void writeLogFileLine(const QString &text);

// Processes all pending events of the Qt application once.
void processApplicationEvents();

// The application's folder followed by "/".
std::string applicationFolder();
