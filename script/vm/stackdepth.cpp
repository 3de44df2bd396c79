#include "script/vm/stackdepth.h"

#include "script/vm/opcode.h"

#include <algorithm>
#include <exception>
#include <map>
#include <utility>

namespace {

// What the search reads of an instruction, taken once: the module's code
// may be packed, and is then read only in order.
struct Step
{
    std::int8_t opcode = 0;
    // An operand that cannot be read as a number: the search gives up
    // where it reaches the instruction.
    bool unreadable = false;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
};

Step stepOf(const ScriptInstruction &in)
{
    Step step;
    step.opcode = static_cast<std::int8_t>(in.opcode);
    try {
        step.a = in.opcode == PUSH ? 0 : in.operandInt(0);
        step.b = in.operandInt(1);
        step.c = in.operandInt(2);
    } catch (const std::exception &) {
        step.unreadable = true;
    }
    return step;
}

// One search over a module: each routine's code walked once from its entry
// with the height of the stack above the slots it was entered with.
class DeepestStackSearch
{
public:
    DeepestStackSearch(const std::vector<Step> &code, std::int64_t limit)
        : code_(code), limit_(limit), height_(code.size(), 0), owner_(code.size(), -1),
          budget_(4 * static_cast<std::int64_t>(code.size()) + 4096)
    {
    }

    // The most slots above its entry's top that the routine at `entry` and
    // the routines it calls hold; unknown when no bound is found.
    std::int64_t routine(std::int32_t entry)
    {
        const auto known = routines_.find(entry);
        if (known != routines_.end())
            return known->second; // unknown too while it is searched: it calls itself
        // A chain of calls this deep is no module the generator writes.
        if (nesting_ >= maxNesting)
            return StackDepth::unknown;
        routines_.emplace(entry, StackDepth::unknown);
        const std::int32_t id = static_cast<std::int32_t>(routines_.size());
        ++nesting_;
        std::int64_t need = 0;
        try {
            need = walk(entry, id);
        } catch (const std::exception &) {
            need = StackDepth::unknown; // no room for the search
        }
        --nesting_;
        routines_[entry] = need;
        return need;
    }

private:
    static constexpr int maxNesting = 256;

    std::int64_t walk(std::int32_t entry, std::int32_t id)
    {
        const auto n = static_cast<std::int64_t>(code_.size());
        std::int64_t need = 0;
        std::vector<std::pair<std::int64_t, std::int64_t>> todo{{entry, 0}}; // pc, height
        while (!todo.empty()) {
            auto [pc, h] = todo.back();
            todo.pop_back();
            for (;;) {
                if (pc < 0 || pc > n)
                    return StackDepth::unknown;
                if (pc == n)
                    break; // the end of the code ends the run
                // Generated routines do not share code, so each instruction
                // is read about once; a module whose routines run into each
                // other's code is not searched on at the square of its size.
                if (--budget_ < 0)
                    return StackDepth::unknown;
                const auto at = static_cast<std::size_t>(pc);
                if (owner_[at] == id) {
                    if (height_[at] != static_cast<std::int32_t>(h))
                        return StackDepth::unknown;
                    break;
                }
                owner_[at] = id;
                height_[at] = static_cast<std::int32_t>(h); // within the limit, an int32
                const Step &in = code_[at];
                if (in.unreadable)
                    return StackDepth::unknown;
                const std::int64_t a = in.a;
                const std::int64_t b = in.b;
                const std::int64_t c = in.c;
                std::int64_t pops = 0;
                std::int64_t pushes = 0;
                std::int64_t next = pc + 1;
                bool ends = false;
                if (!StackDepth::straightEffect(in.opcode, a, b, c, pops, pushes)) {
                    switch (in.opcode) {
                    case CALL:
                    case CALLX:
                        if (b < 0 || c < 0 || h < b + c)
                            return StackDepth::unknown;
                        if (in.opcode == CALL) {
                            const std::int64_t callee = routine(static_cast<std::int32_t>(a));
                            if (callee == StackDepth::unknown)
                                return StackDepth::unknown;
                            need = std::max(need, h + callee);
                        }
                        pops = b;
                        break;
                    case JMP: next = pc + a; break;
                    case FJMP:
                    case TJMP:
                        pops = 1;
                        todo.emplace_back(pc + a, h - 1);
                        break;
                    default: ends = true; break; // RET, EXIT and what the machine does not run
                    }
                }
                if (ends)
                    break;
                if (pops < 0 || pushes < 0 || pops > h)
                    return StackDepth::unknown;
                h += pushes - pops;
                need = std::max(need, h);
                if (need > limit_)
                    return StackDepth::unknown;
                pc = next;
            }
        }
        return need;
    }

    const std::vector<Step> &code_;
    const std::int64_t limit_;
    std::vector<std::int32_t> height_;
    std::vector<std::int32_t> owner_; // the routine that reached each instruction
    std::map<std::int32_t, std::int64_t> routines_;
    int nesting_ = 0;
    std::int64_t budget_; // instructions read before the search gives up
};

} // namespace

std::int64_t StackDepth::deepest(const std::vector<ScriptInstruction> &code, std::int32_t entry, std::int64_t limit)
{
    std::vector<Step> steps;
    steps.reserve(code.size());
    for (const ScriptInstruction &in : code)
        steps.push_back(stepOf(in));
    return DeepestStackSearch(steps, limit).routine(entry);
}

std::int64_t StackDepth::deepest(const ModuleCode &code, std::int32_t entry, std::int64_t limit)
{
    std::vector<Step> steps;
    steps.reserve(code.size());
    code.forEach([&steps](const ScriptInstruction &in) { steps.push_back(stepOf(in)); }, false);
    return DeepestStackSearch(steps, limit).routine(entry);
}

bool StackDepth::straightEffect(std::int32_t opcode, std::int64_t a, std::int64_t b, std::int64_t c,
                                std::int64_t &pops, std::int64_t &pushes)
{
    pops = 0;
    pushes = 0;
    switch (opcode) {
    case BINOP: case IDX: case IDX_ST: case WRITE: pops = 1; return true;
    case UNOP: case ADDRF: case DEREF: case CVRT: return true;
    case MULTO: pops = c > 0 ? c - 1 : c; return true;
    case MOVS:
    case CMPS:
        pops = ((a & 1) ? 1 : b) + ((a & 2) ? 1 : b);
        pushes = opcode == CMPS ? 1 : 0;
        return true;
    case REF: case REFEX: pushes = 1; return true;
    case POP: pops = a; return true;
    case PUSH: pushes = b; return true;
    default: return false;
    }
}
