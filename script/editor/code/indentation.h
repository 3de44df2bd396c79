#pragma once

#include <QString>

// Leading indentation of a line, counted the ways the editor needs.
namespace Indentation {

// Whitespace characters before the first other one, each counting 1.
int leadingWhitespace(const QString &line);
// Columns of the leading spaces and tabs, a tab counting tabWidth.
// Return's auto-indent uses 4, block completion 7.
int leadingColumns(const QString &line, int tabWidth);

} // namespace Indentation
