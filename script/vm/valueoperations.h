#pragma once

#include <cstdint>

class ScriptVariant;

// The typed arithmetic behind BINOP, UNOP, MULTO and CMPS. The instruction
// names the operation type (a ScriptVariant tag); operands are read as that
// type whatever their own tag, integers wrap in their width, floats follow
// IEEE. Nothing here has undefined behaviour for any input: integer division
// and remainder by zero throw std::domain_error "division by zero", which
// the machine reports as a run-time error.
class ValueOperations
{
public:
    // out = left (op) right. out may be one of the operands: both are read
    // before it is written.
    static void binary(std::int32_t op, std::int32_t type, const ScriptVariant &left,
                       const ScriptVariant &right, ScriptVariant &out);
    // Applies op to slot in place.
    static void unary(std::int32_t op, std::int32_t type, ScriptVariant &slot);
    // Folds op over values[0 .. n-1] (n >= 1) into out, which may be
    // values[0].
    static void fold(std::int32_t op, std::int32_t type, const ScriptVariant *values, std::int32_t n,
                     ScriptVariant &out);
    // The element equality of CMPS, typed by the left value.
    static bool elementsEqual(const ScriptVariant &left, const ScriptVariant &right);

    // |a - b| <= eps * min(|a|, |b|): 1e-5 in single, 1e-12 in double
    // precision.
    static bool approximatelyEqual(float a, float b);
    static bool approximatelyEqual(double a, double b);
};
