#pragma once

#include <string>
#include <vector>

// Whole-file reads and writes, running a program for its output, and small
// path helpers. Paths are narrow UTF-8 strings used as they are: separators
// are never rewritten on this platform.

// Every "/" replaced by a backslash (for texts meant for Windows peers).
std::string toBackslashes(const std::string &path);

// Reads the whole file into `bytes` (resized to the file's size, plus a zero
// byte after the data when `addTerminator` is set). An empty file gives true
// and leaves `bytes` untouched. False when it cannot be opened or read.
bool readFile(const std::string &path, std::vector<char> &bytes, bool addTerminator);

// Writes all `bytes` as raw bytes, appending or replacing the file. False
// when the file cannot be opened or written. An append is one write call, so
// lines appended by several threads or processes do not interleave.
bool writeFile(const std::string &path, const std::vector<char> &bytes, bool append);
bool writeFile(const std::string &path, const char *data, std::size_t size, bool append);

// Starts `program` (searched in PATH) with `argumentText` split at every
// blank (two blanks give an empty argument; an empty text gives none), waits
// for it to end and stores its standard output in `output`. The program is
// executed directly, never through a shell. False, with `output` unchanged,
// when it cannot be started; its exit code and error output are not looked at.
bool runProcess(const std::string &program, const std::string &argumentText, std::string &output);

// Whether the file can be opened for reading.
bool canRead(const std::string &path);
// Whether the file could be written: an existing file is opened for writing
// without truncation, a missing one is judged by its folder. Never creates
// or empties the file.
bool canWrite(const std::string &path);

// folder + "/" + name, without a second separator when the folder already
// ends in "/" or a backslash; just `name` for an empty folder.
std::string joinPath(const std::string &folder, const std::string &name);
// The last component, ignoring one trailing separator ("/" or backslash);
// empty when the path has no separator.
std::string baseName(const std::string &path);
// The path exists and is a folder.
bool isDirectory(const std::string &path);
// Creates one folder (no parents). False when the path already is a folder
// or the folder could not be created.
bool makeDir(const std::string &path);
