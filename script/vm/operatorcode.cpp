/*
 * Maps operator numbers to display texts through two separate tables indexed by code.
 */
#include "script/vm/operatorcode.h"

const char *binaryOperatorText(std::int32_t code)
{
    // Codes 11 and 12 share a text, as do 13 and 14.
    static const char *const texts[] = {"+",  "-",  "%",  "*",  "/",  "//", "&",  "<<", ">>",
                                        "|",  "^",  "&&", "&&", "||", "||", "^^", "<",  ">",
                                        "<=", ">=", "==", "!=", "in", "min", "max", "mux"};
    // The limit follows the table's own length, here 26, so 25 passes.
    if (code < 0 || code >= static_cast<std::int32_t>(sizeof texts / sizeof texts[0]))
        return "?";
    return texts[code];
}

const char *unaryOperatorText(std::int32_t code)
{
    static const char *const texts[] = {"+", "-", "!", "~", "++", "--"};
    if (code < 0 || code >= static_cast<std::int32_t>(sizeof texts / sizeof texts[0]))
        return "?";
    return texts[code];
}
