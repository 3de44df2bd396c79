/*
 * Turns an instruction number into its fixed-width listing name by direct table lookup.
 */
#include "script/vm/opcode.h"

const char *opcodeMnemonic(std::int32_t opcode)
{
    // ORDER OPCODE
    static const char *const names[opcodeCount] = {
        "NOP   ", "BINOP ", "UNOP  ", "MULTO ", "MOVS  ", "CMPS  ", "ADDRF ", "IDX   ",
        "REF   ", "REFEX ", "REFST ", "DEREF ", "POP   ", "PUSH  ", "CALL  ", "CALLX ",
        "RET   ", "JMP   ", "FJMP  ", "TJMP  ", "CVRT  ", "WRITE ", "EXIT  ", "IDX_ST"};
    // Both ends are checked before indexing: 23 gives IDX_ST, 24 the fallback.
    if (opcode < 0 || opcode >= opcodeCount)
        return "?";
    return names[opcode];
}
