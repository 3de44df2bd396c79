#pragma once

#include <QString>

namespace PascalLike {

// The text of syntax error n: 0 to 170 "<token name> expected", 171 to 207
// the production whose alternatives all failed ("invalid Ident"), any other
// number "error <n>".
QString syntaxErrorText(int n);

} // namespace PascalLike
