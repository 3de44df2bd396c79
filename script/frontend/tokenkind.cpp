/*
 * Maps token kinds to the names shown in syntax errors. The compile-time checks pin the enum's
 * implicitly numbered runs to their fixed anchors, and tokenKindName() then uses a kind directly
 * as an index into the name table. The checks cover the numbers only, so the order of the names
 * has to be kept in step with the enum by hand.
 */
#include "script/frontend/tokenkind.h"

namespace PascalLike {

// Runs of implicitly numbered kinds must land on their fixed numbers.
static_assert(Tok::BEGIN == 16 && Tok::END_ == 30 && Tok::IDENT == 43 && Tok::VAR == 89, "keyword kinds moved");
// Only WRITELN carries an explicit 97, so a keyword added to the run pushes WRITE from 96 to 97
// and this stops the build.
static_assert(Tok::WRITE + 1 == Tok::WRITELN, "keyword run does not end at 97");
static_assert(Tok::LETAND == 109 && Tok::C_NEQ + 1 == Tok::CIRCUM, "operator kinds moved");
static_assert(Tok::END_CLASS + 1 == Tok::RETAIN && Tok::M_MUL + 1 == Tok::M_MUX, "Structured-Text kinds moved");
// CLOSE_BRACE has to come out as 164 and AT_SIGN as 168, just below the fixed 165 and 169.
static_assert(Tok::CLOSE_BRACE + 1 == Tok::LEFT_BRACKET && Tok::AT_SIGN + 1 == Tok::COMMA, "bracket kinds moved");

namespace {

// In the order of Tok::Kind.
const char* const kindNames[Tok::maxKind + 1] = {
    "EOF", "ident", "string", "character", "intcon", "realcon", "bincon", "octcon", "hexcon", "semicol", "colon",
    "dotdot", "dot", "ABSTRACT", "AND", "ARRAY", "BEGIN", "BREAK", "CASE", "CLASS", "CONST", "CONSTANT",
    "CONSTRUCTOR", "CONTINUE", "DEC", "DESTRUCTOR", "DIV", "DO", "DOWNTO", "ELSE", "END_", "EXCEPT", "EXTERNAL",
    "EXIT", "FALSE", "FAR", "FILE", "FINALIZATION", "FINALLY", "FOR", "FORWARD", "FUNCTION", "GOTO", "IDENT", "IF_",
    "INC", "INHERITED", "HALT", "HIGH", "IMPLEMENTATION", "INTERFACE", "INITIALIZATION", "IN", "LABEL", "LOOPHOLE",
    "LOW", "MOD", "NOT", "OBJECT", "OF", "ON", "OR", "ORIGIN", "OTHERWISE", "OVERLOAD", "OVERRIDE", "PACKED",
    "PRIVATE", "PROCEDURE", "PROGRAM", "PROTECTED", "PUBLIC", "RAISE_", "RECORD", "REPEAT", "RETURN", "SET", "SHL",
    "SHR", "STATIC", "STR", "THEN", "TO_", "TRUE", "TRY", "TYPE", "UNTIL", "UNIT", "USES", "VAR", "VIRTUAL", "WHILE",
    "WITH", "XOR", "READ", "READLN", "WRITE", "WRITELN", "PLUS", "MINUS", "MUL", "DIVR", "LET", "LETADD", "LETSUB",
    "LETDIV", "LETMUL", "LETSHL", "LETSHR", "LETAND", "LETOR", "GT", "LT", "GE", "LE", "EQ", "NE", "C_NOT", "C_OR",
    "C_AND", "C_ORBIN", "C_ANDBIN", "C_SHL", "C_SHR", "C_MOD", "C_EQ", "C_NEQ", "CIRCUM", "FUNCTION_BLOCK",
    "END_FUNCTION_BLOCK", "VAR_INPUT", "VAR_OUTPUT", "VAR_IN_OUT", "VAR_EXTERNAL", "VAR_CONST", "END_VAR",
    "END_FUNCTION", "END_IF", "END_FOR", "END_WHILE", "END_REPEAT", "END_CASE", "END_PROGRAM", "END_TYPE",
    "END_RECORD", "END_CLASS", "RETAIN", "M_ADD", "M_CONCAT", "M_EQ", "M_NE", "M_GE", "M_GT", "M_LE", "M_LT", "M_MAX",
    "M_MIN", "M_MUL", "M_MUX", "OPENPAR", "CLOSEPAR", "OPEN_ANNO", "CLOSE_ANNO", "OPEN_BRACE", "CLOSE_BRACE", "\"[\"",
    "\"]\"", "\"~\"", "\"@\"", "\",\"", "???",
};

} // namespace

const char* tokenKindName(int kind)
{
    return kind >= 0 && kind <= Tok::maxKind ? kindNames[kind] : nullptr;
}

} // namespace PascalLike
