/*
 * Turns a syntax error number into its message. Token kinds come first and take their text from
 * tokenKindName; the numbers after them index a table of production names, and the rest are
 * printed as plain numbers.
 */
#include "script/frontend/parsererrors.h"

#include "script/frontend/tokenkind.h"

#include <cstdio>

namespace PascalLike {

namespace {

// The productions behind the numbers from 171 on, in number order.
const char *const productionErrors[] = {
    "IdentRW",       "Ident",        "Constant",       "CString",          "ExprList",   "ExprList",
    "RelOp",         "AddOp",        "MulOp",          "SimpleExpr",       "BinaryOp",   "PrimaryExpr",
    "Internalexpr",  "Primary_accessor", "Switchst",   "Ifst",             "Forst",      "Forst",
    "Whilest",       "Readst",       "Writest",        "Internalfst",      "Type",       "Function_type",
    "Decl_part",     "Decl_part_common", "Proc_def",   "Decl_part_forward", "Proc_decl", "Formal_params",
    "Formal_param",  "Pascal",       "StVarDecl",      "StParamDecl",      "StType",     "StProc_def",
    "StDecl_part",
};

// Follows the last token kind, so 202 is entry 202 - 171 = 31, "Pascal". The parser passes these
// numbers as literals: a new token kind shifts them all.
constexpr int firstProductionError = Tok::maxKind + 1;
constexpr int productionErrorCount = int(sizeof(productionErrors) / sizeof(productionErrors[0]));

} // namespace

QString syntaxErrorText(int n)
{
    if (n >= 0 && n <= Tok::maxKind)
        return QString::fromLatin1(tokenKindName(n)) + QStringLiteral(" expected");
    if (n >= firstProductionError && n < firstProductionError + productionErrorCount)
        return QStringLiteral("invalid ") + QString::fromLatin1(productionErrors[n - firstProductionError]);
    char buffer[20];
    // The longest result, "error -2147483648", takes 18 bytes with its terminator.
    std::snprintf(buffer, sizeof buffer, "error %d", n);
    return QString::fromLatin1(buffer);
}

} // namespace PascalLike
