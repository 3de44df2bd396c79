#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The process-wide option map from log context path to level (the empty path
// stands for the top context), filled by the "--log-" options and read
// whenever a context's level is refreshed.

// map[path] := level; with `refresh` the whole context tree follows at once.
void setLogOptionLevel(int32_t level, const std::string &path, bool refresh);
// True and the level when `path` has an entry.
bool logOptionLevel(const std::string &path, int32_t &level);
// Appends "--log-<path>=<c>" per entry in key order, where c is the
// character '0' + level; the empty path gives the character alone.
void logOptionArguments(std::vector<std::string> &arguments);
// Empties the option map (for programs that re-read their options).
void clearLogOptions();

// Reads one command-line argument. "0" to "7" set the top context's level;
// "--log-<path>" sets that path to 4, "--log-<path>=<c>" to c - '0' when the
// value is one character (else 4); both refresh the tree and give false.
// Anything else gives true and, with `collect`, is kept as another option:
// the name before the first "=" and the value after it.
bool parseLogOption(const std::string &argument, bool collect);

// The arguments that were not log options, in order.
std::vector<std::string> otherOptionNames();
std::vector<std::string> otherOptionValues();
