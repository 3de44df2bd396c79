#pragma once

namespace PascalLike {
namespace Tok {

// The scanner's token kinds. The numbers are part of the language's
// interfaces (the parser's lookahead sets, the editor's token classes), so
// never renumber; tokenKindName() and the scanner's keyword list follow this
// order.
enum Kind : int {
    EOF_ = 0, // named "EOF"; the C library owns that identifier
    ident = 1,
    string = 2,
    character = 3,
    intcon = 4,
    realcon = 5,
    bincon = 6,
    octcon = 7,
    hexcon = 8,
    semicol = 9,
    colon = 10,
    dotdot = 11,
    dot = 12,
    // Keywords, in the order of the keyword list.
    ABSTRACT = 13, AND, ARRAY, BEGIN, BREAK, CASE, CLASS, CONST, CONSTANT, CONSTRUCTOR, CONTINUE, DEC, DESTRUCTOR,
    DIV, DO, DOWNTO, ELSE, END_, EXCEPT, EXTERNAL, EXIT, FALSE, FAR, FILE, FINALIZATION, FINALLY, FOR, FORWARD,
    FUNCTION, GOTO, IDENT, IF_, INC, INHERITED, HALT, HIGH, IMPLEMENTATION, INTERFACE, INITIALIZATION, IN, LABEL,
    LOOPHOLE, LOW, MOD, NOT, OBJECT, OF, ON, OR, ORIGIN, OTHERWISE, OVERLOAD, OVERRIDE, PACKED, PRIVATE, PROCEDURE,
    PROGRAM, PROTECTED, PUBLIC, RAISE_, RECORD, REPEAT, RETURN, SET, SHL, SHR, STATIC, STR, THEN, TO_, TRUE, TRY,
    TYPE, UNTIL, UNIT, USES, VAR, VIRTUAL, WHILE, WITH, XOR, READ, READLN, WRITE, WRITELN = 97,
    // Operators.
    PLUS = 98, MINUS, MUL, DIVR, LET, LETADD, LETSUB, LETDIV, LETMUL,
    LETSHL = 107, // ">>=": the reverse of C_SHL and C_SHR, as the language has it
    LETSHR = 108, // "<<="
    LETAND, LETOR, GT, LT, GE, LE, EQ, NE, C_NOT, C_OR, C_AND, C_ORBIN, C_ANDBIN, C_SHL, C_SHR, C_MOD, C_EQ,
    C_NEQ, CIRCUM = 127,
    // Structured-Text keywords.
    FUNCTION_BLOCK = 128, END_FUNCTION_BLOCK, VAR_INPUT, VAR_OUTPUT, VAR_IN_OUT, VAR_EXTERNAL, VAR_CONST, END_VAR,
    END_FUNCTION, END_IF, END_FOR, END_WHILE, END_REPEAT, END_CASE, END_PROGRAM, END_TYPE, END_RECORD, END_CLASS,
    RETAIN = 146, M_ADD, M_CONCAT, M_EQ, M_NE, M_GE, M_GT, M_LE, M_LT, M_MAX, M_MIN, M_MUL, M_MUX = 158,
    // Brackets and the rest.
    OPENPAR = 159, CLOSEPAR, OPEN_ANNO, CLOSE_ANNO, OPEN_BRACE, CLOSE_BRACE,
    LEFT_BRACKET = 165, // named "\"[\"", like the four after it
    RIGHT_BRACKET, TILDE, AT_SIGN, COMMA = 169,
    UNKNOWN = 170, // a character that starts no token, or an unfinished token; named "???"
};

constexpr int maxKind = UNKNOWN;

} // namespace Tok

// The name of a kind as the parser's syntax errors write it ("EOF", "ident",
// "BEGIN", "\"[\"", "???"); null outside 0..Tok::maxKind.
const char* tokenKindName(int kind);

} // namespace PascalLike
