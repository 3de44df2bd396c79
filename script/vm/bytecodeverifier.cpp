/*
 * Decides whether bytecode may run by checking each instruction on its own, with its position and
 * the table sizes as context. Both entry points feed a Checker, which counts positions and keeps
 * the first failure; the rules per opcode sit in one switch. Control flow is not followed, so
 * unreachable instructions are checked as well.
 */
#include "script/vm/bytecodeverifier.h"

#include "script/vm/opcode.h"

#include <exception>

namespace {

// Returns true without touching `why`; on failure `why` holds the reason, to which the caller adds
// the position.
bool checkInstruction(const ScriptInstruction &in, std::int64_t pc, std::int64_t n, std::size_t variables,
                      std::size_t functions, std::string &why)
{
    if (in.opcode < 0 || in.opcode >= opcodeCount) {
        why = "opcode " + std::to_string(in.opcode) + " is not in the instruction set";
        return false;
    }
    // Every operand but PUSH's value is read as a number.
    std::int64_t op[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < in.operands.size() && i < 4; ++i) {
        // The pushed value may be a text, so it is not converted.
        if (in.opcode == PUSH && i == 0)
            continue;
        try {
            // Kept in 64 bits, so that adding a jump distance to the position cannot overflow.
            op[i] = in.operands[i].toInt32();
        } catch (const std::exception &e) {
            why = "operand " + std::to_string(i) + " is not a number (" + e.what() + ")";
            return false;
        }
    }
    auto count = [&](int i, const char *what) {
        if (op[i] < 0 || op[i] > BytecodeVerifier::maxCount) {
            why = std::string(what) + " " + std::to_string(op[i]) + " is out of range";
            return false;
        }
        return true;
    };
    auto target = [&](std::int64_t t) {
        // The end itself is allowed: with 10 instructions, target 10 passes and 11 does not.
        if (t < 0 || t > n) {
            why = "target " + std::to_string(t) + " lies outside the program";
            return false;
        }
        return true;
    };
    switch (in.opcode) {
    case MULTO: return count(2, "operand count");
    case MOVS:
    case CMPS: return count(1, "slot count");
    case IDX: return count(0, "element size");
    case POP: return count(0, "slot count");
    case PUSH: return count(1, "copy count");
    case WRITE: return count(0, "value count");
    case CVRT:
        if (op[0] < 0 || op[0] > 16) {
            why = "conversion to unknown type " + std::to_string(op[0]);
            return false;
        }
        return true;
    case REFEX:
        if (op[0] < 0 || static_cast<std::uint64_t>(op[0]) >= variables) {
            why = "variable index " + std::to_string(op[0]) + " is past the variable table";
            return false;
        }
        return true;
    case CALL:
        if (op[3] < BytecodeVerifier::minCallLevel || op[3] > BytecodeVerifier::maxCallLevel) {
            why = "call level " + std::to_string(op[3]) + " is out of range";
            return false;
        }
        // A call's target is absolute, unlike a jump's. The chain stops at the first failure, so
        // `why` describes that one.
        return target(op[0]) && count(1, "argument count") && count(2, "result count");
    case CALLX:
        if (op[0] < 0 || static_cast<std::uint64_t>(op[0]) >= functions) {
            why = "function index " + std::to_string(op[0]) + " is past the function table";
            return false;
        }
        return count(1, "argument count") && count(2, "result count");
    case JMP:
    case FJMP:
    // Jumps are relative to their own position: -2 at instruction 5 leads to 3.
    case TJMP: return target(pc + op[0]);
    // Other opcodes have no bounds to check here, though their operands had to convert to numbers
    // above.
    default: return true;
    }
}

} // namespace

namespace {

// Checks instructions given one after another; after the first unsound
// one, those that follow are passed over.
class Checker
{
public:
    Checker(std::int64_t n, std::size_t variables, std::size_t functions, std::string &error)
        : n_(n), variables_(variables), functions_(functions), error_(error)
    {
    }
    // Passing over the rest keeps the first error from being overwritten when the caller cannot
    // stop its iteration.
    void operator()(const ScriptInstruction &in)
    {
        if (!sound_)
            return;
        std::string why;
        if (!checkInstruction(in, pc_, n_, variables_, functions_, why)) {
            error_ = "instruction " + std::to_string(pc_) + ": " + why;
            sound_ = false;
        }
        ++pc_;
    }
    bool sound() const { return sound_; }

private:
    const std::int64_t n_;
    const std::size_t variables_;
    const std::size_t functions_;
    // The caller's string, written only on failure; it must outlive the checker.
    std::string &error_;
    std::int64_t pc_ = 0;
    bool sound_ = true;
};

} // namespace

bool BytecodeVerifier::check(const std::vector<ScriptInstruction> &code, std::size_t variableCount,
                             std::size_t functionCount, std::string &error)
{
    Checker checker(static_cast<std::int64_t>(code.size()), variableCount, functionCount, error);
    for (const ScriptInstruction &in : code) {
        checker(in);
        if (!checker.sound())
            return false;
    }
    return true;
}

bool BytecodeVerifier::check(const ModuleCode &code, std::size_t variableCount, std::size_t functionCount,
                             std::string &error)
{
    Checker checker(static_cast<std::int64_t>(code.size()), variableCount, functionCount, error);
    // The lambda refers to the checker instead of handing it over, so position and verdict build
    // up in the object that is asked afterwards.
    code.forEach([&checker](const ScriptInstruction &in) { checker(in); }, false);
    return checker.sound();
}
