#pragma once

#include <string>

// The optional trace file of the connection library: only when a file
// "AEMessage.lg" could be read in the current directory at the first call
// of the process, each call appends "<UTC time>: Debug: <text>" to
// "AEMessage.log". The answer of that first probe holds until the process
// ends, so creating the probe file later changes nothing.
void writeDebugTrace(const std::string &text);

// The current time in UTC as "YYYY-MM-DD hh:mm:ss.mmm".
std::string formatTraceTime();
// The same for a time in microseconds since 1970 (before 1970 too).
std::string formatTraceTime(long long microseconds);
