#pragma once

#include <cstddef>

// Where finished log lines go. Internal to the logger and the termination
// signal handlers: every function here is async-signal-safe, so a handler
// writes its line through the same code as any thread.
namespace LogSink {

// Writes the bytes to standard error in one write call (repeated only for
// what a partial write left), so lines of concurrent threads never mix.
void writeStandardError(const char *data, std::size_t size);

// Appends the bytes to "crash.log" in one write call; failures are ignored.
void appendCrashLog(const char *data, std::size_t size);

// NUL-terminated copies of the program name and the crash.log path, kept in
// static storage whenever they change so that a signal handler can read them
// without allocating.
const char *programNameText();
const char *crashLogPathText();

} // namespace LogSink
