#pragma once

#include <string>

// Process-wide names the logger uses: the program name (put in front of the
// top context's lines on standard error) and the logging folder (where
// "crash.log" lies; empty means the working directory). Both are empty until
// the logging start-up sets them.

std::string programName();
std::string loggingFolder();
void setProgramName(const std::string &name);
void setLoggingFolder(const std::string &folder);

// The path of "crash.log" in the logging folder.
std::string crashLogPath();
