#pragma once

#include <QString>

// The single-expression form lets host variable names carry "#" (read as
// "_") and, in a text without "(", "," as the decimal separator. Both
// rewrites stop at literals: a quoted string, a based number such as 16#ff
// and a character code such as #13 reach the scanner as written.
class ExpressionRewrite
{
public:
    static QString apply(const QString& text);
};
