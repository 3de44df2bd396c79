/*
 * Measures indentation by scanning from the line's start to the first other character.
 */
#include "script/editor/code/indentation.h"

namespace Indentation {

int leadingWhitespace(const QString &line)
{
    int n = 0;
    while (n < line.size() && line.at(n).isSpace())
        ++n;
    return n;
}

// A tab adds its full width wherever it stands: space and tab at width 4 give 5.
int leadingColumns(const QString &line, int tabWidth)
{
    int columns = 0;
    for (QChar c : line) {
        if (c == QLatin1Char(' '))
            columns += 1;
        else if (c == QLatin1Char('\t'))
            columns += tabWidth;
        else
            break;
    }
    return columns;
}

} // namespace Indentation
