#pragma once

#include <cstdint>

// The machine's instruction set. The numbers travel in the bytecode stream
// and must not change; the mnemonic table in opcode.cpp and the operand
// minimums follow this order (grep ORDER OPCODE when adding one).
enum Opcode : std::int32_t {
    NOP = 0,
    BINOP = 1,
    UNOP = 2,
    MULTO = 3,
    MOVS = 4,
    CMPS = 5,
    ADDRF = 6,
    IDX = 7,
    REF = 8,
    REFEX = 9,
    REFST = 10,
    DEREF = 11,
    POP = 12,
    PUSH = 13,
    CALL = 14,
    CALLX = 15,
    RET = 16,
    JMP = 17,
    FJMP = 18,
    TJMP = 19,
    CVRT = 20,
    WRITE = 21,
    EXIT = 22,
    IDX_ST = 23
};

constexpr std::int32_t opcodeCount = 24;

// The six-character listing text ("BINOP ", "IDX_ST"); "?" for a negative
// code and for codes past the table.
const char *opcodeMnemonic(std::int32_t opcode);
