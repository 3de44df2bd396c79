#pragma once

#include <cstdint>

// Operator codes of BINOP and MULTO. The numbers travel in the bytecode
// stream; binaryOperatorText's table follows this order.
enum BinaryOperator : std::int32_t {
    OpAdd = 0,
    OpSub = 1,
    OpMod = 2,
    OpMul = 3,
    OpIntDiv = 4,
    OpDiv = 5,
    OpBitAnd = 6,
    OpShl = 7,
    OpShr = 8,
    OpBitOr = 9,
    OpBitXor = 10,
    OpAnd = 11,        // `and` before the generator picks 6 or 12
    OpLogicalAnd = 12,
    OpOr = 13,         // `or` before the generator picks 9 or 14
    OpLogicalOr = 14,
    OpLogicalXor = 15,
    OpLess = 16,
    OpGreater = 17,
    OpLessEqual = 18,
    OpGreaterEqual = 19,
    OpEqual = 20,
    OpNotEqual = 21,
    OpIn = 22,
    OpMin = 23,
    OpMax = 24,
    OpMux = 25
};

// Operator codes of UNOP; unaryOperatorText follows this order.
enum UnaryOperator : std::int32_t {
    UnPlus = 0,
    UnMinus = 1,
    UnNot = 2,
    UnBitNot = 3,
    UnIncrement = 4,
    UnDecrement = 5
};

// Listing and trace texts; "?" outside the tables.
const char *binaryOperatorText(std::int32_t code);
const char *unaryOperatorText(std::int32_t code);
