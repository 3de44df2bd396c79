#pragma once

#include "core/values/scriptvariant.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace AST {
struct expr;
} // namespace AST

// Computes constant expressions at compile time: literals, parenthesised
// lists, unary minus and + - * / (integer division in double) of constants.
// Array bounds and static initial values use it. Reports nothing: every
// operation returns false, leaving its output untouched, when the
// expression is not constant; callers word the message.
class ConstantEvaluator
{
public:
    static bool evaluate(std::vector<ScriptVariant> &values, const AST::expr &e);
    static bool evaluateInt64(const AST::expr &e, std::int64_t &out);
    static bool evaluateDouble(const AST::expr &e, double &out);
    static bool evaluateString(const AST::expr &e, QString &out);
    static bool evaluateValue(const AST::expr &e, ScriptVariant &out);
    static bool evaluateList(const AST::expr &e, std::vector<ScriptVariant> &out);
};
