#pragma once

#include "script/vm/modulecode.h"
#include "script/vm/scriptinstruction.h"

#include <cstddef>
#include <string>
#include <vector>

// Checks a module before it runs: bytecode travels in configuration files,
// so a damaged or hand-made stream must not reach the machine with opcodes
// outside the set, variable or function indices past their tables, jumps or
// calls outside the program, negative counts, or operands that cannot be
// read as numbers. It accepts what the generator emits: a jump or call to
// the instruction count (the end of the program), extra operands, and
// missing ones (read as 0).
class BytecodeVerifier
{
public:
    // Largest count an instruction may carry (copies pushed, values
    // written); the machine's stack cap bounds them again at run time.
    static constexpr std::int64_t maxCount = 1 << 20;
    // A CALL's level (the callee's nesting) as the machine holds it, in a
    // byte; the parser's nesting bound keeps real ones far inside.
    static constexpr std::int64_t minCallLevel = -128;
    static constexpr std::int64_t maxCallLevel = 127;

    // True when the module is sound; otherwise `error` says where and why.
    static bool check(const std::vector<ScriptInstruction> &code, std::size_t variableCount,
                      std::size_t functionCount, std::string &error);
    // The same for a module's code, read where it is: packed code is not
    // unpacked.
    static bool check(const ModuleCode &code, std::size_t variableCount, std::size_t functionCount,
                      std::string &error);
};
