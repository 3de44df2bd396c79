#pragma once

#include <QString>

// Path texts typed into the path inputs. Settings written on Windows carry
// texts such as "C:\data" or "\\host\share"; only those are rewritten to
// forward slashes. Any other text is a path of this system and stays as
// typed: a POSIX name may hold "\" and may start with "//".
namespace PathText {

// A drive letter and colon, or a leading "\\".
bool isWindowsStyle(const QString& text);

// Windows-style texts with "\" turned into "/", a leading "\\" kept;
// every other text unchanged.
QString normalised(const QString& text);

} // namespace PathText
