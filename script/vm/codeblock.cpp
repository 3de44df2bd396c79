/*
 * Grows a run of instructions and joins finished runs. The emit forms differ in the tags and
 * number of the operands they build; each new instruction then gets the block's current position
 * and scope, so those must be set before the emits they should cover. Jump operands are distances,
 * which is why joining moves instructions without touching them. Loop exits start as labelled
 * placeholders and become distances once the target index in the same block is known.
 */
#include "script/vm/codeblock.h"

#include "script/vm/opcode.h"

#include <exception>
#include <iterator>
#include <utility>

namespace {

ScriptVariant int32Value(std::int32_t v)
{
    ScriptVariant x;
    x.setValue(v, SVT_INT32);
    return x;
}

} // namespace

void CodeBlock::setPosition(std::int32_t blockIndex, std::int32_t lineNumber, std::int32_t columnNumber)
{
    block = blockIndex;
    line = lineNumber;
    column = columnNumber;
}

ScriptVariant CodeBlock::defaultValue(std::int32_t typeCode)
{
    ScriptVariant v;
    // Checked before the cast to uint8 below, which would otherwise wrap: code 256 would pass as
    // 0. A code out of range yields the variant as constructed.
    if (typeCode < 0 || typeCode >= SVT_UNDEFINED)
        return v;
    try {
        v.setValue(std::int32_t(0), static_cast<std::uint8_t>(typeCode));
    } catch (const std::exception &) {
        // A pointer has no target to take the value: it stays a pointer.
    }
    return v;
}

ScriptInstruction &CodeBlock::stamped(ScriptInstruction &in) const
{
    in.setPosition(block, line, column);
    in.setScope(scope);
    return in;
}

ScriptInstruction &CodeBlock::add(std::int32_t opcode, InstructionOperands operands)
{
    return stamped(instructions.emplace_back(opcode, std::move(operands)));
}

ScriptInstruction &CodeBlock::emit(std::int32_t opcode)
{
    return add(opcode, InstructionOperands());
}

ScriptInstruction &CodeBlock::emit(std::int32_t opcode, std::int32_t a)
{
    InstructionOperands operands;
    operands.pushInt32(a);
    return add(opcode, std::move(operands));
}

ScriptInstruction &CodeBlock::emit(std::int32_t opcode, std::int32_t a, std::int32_t b)
{
    InstructionOperands operands;
    operands.pushInt32(a);
    operands.pushInt32(b);
    return add(opcode, std::move(operands));
}

ScriptInstruction &CodeBlock::emit(std::int32_t opcode, std::int32_t a, std::int32_t b, std::int32_t c)
{
    InstructionOperands operands;
    operands.pushInt32(a);
    operands.pushInt32(b);
    operands.pushInt32(c);
    return add(opcode, std::move(operands));
}

ScriptInstruction &CodeBlock::emitUnsigned(std::int32_t opcode, std::uint32_t a)
{
    ScriptVariant v;
    v.setValue(a, SVT_UINT32);
    return add(opcode, {v});
}

ScriptInstruction &CodeBlock::emitPushDefault(std::int32_t typeCode, std::int32_t count)
{
    return add(PUSH, {defaultValue(typeCode), int32Value(count)});
}

ScriptInstruction &CodeBlock::emitPushValue(const ScriptVariant &value)
{
    return add(PUSH, {value, int32Value(1)});
}

ScriptInstruction &CodeBlock::emitPushInt64(std::int64_t value, std::int32_t count)
{
    ScriptVariant v;
    v.setValue(value, SVT_INT64);
    return add(PUSH, {v, int32Value(count)});
}

ScriptInstruction &CodeBlock::emitTyped(std::int32_t opcode, std::int32_t typeCode)
{
    return add(opcode, {int32Value(1), defaultValue(typeCode)});
}

// Shifts every instruction by one index. Jumps inside the block keep working since both ends move:
// one from 2 to 5 becomes 3 to 6, still 3. An index taken before the call, such as a target for
// patchBreaks, is one short afterwards.
ScriptInstruction &CodeBlock::prepend(std::int32_t opcode, std::int32_t a)
{
    return stamped(*instructions.emplace(instructions.begin(), opcode, InstructionOperands{int32Value(a)}));
}

void CodeBlock::addFieldOffset(std::int32_t n)
{
    if (n < 0)
        return;
    // The fourth operand of REF is read after the size test, as shorter REFs exist in principle.
    // Without such a REF, an n of 0 still appends an ADDRF or merges into one.
    if (n == 0 && !instructions.empty() && instructions.back().opcode == REF &&
        instructions.back().operands.size() > 3 && instructions.back().operands[3].toBool())
        return;
    // ADDRF 4 followed by an offset of 3 becomes ADDRF 7. The merged instruction keeps the
    // position and scope it was first stamped with.
    if (!instructions.empty() && instructions.back().opcode == ADDRF && !instructions.back().operands.empty()) {
        InstructionOperands &operands = instructions.back().operands;
        ScriptVariant offset = operands[0];
        // Summed in 32 bits; the operand keeps its tag.
        offset.setValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(offset.toInt32()) +
                                                  static_cast<std::uint32_t>(n)),
                        SVT_KEEP);
        operands.set(0, offset);
        return;
    }
    emit(ADDRF, n);
}

// With size 3 and bounds 1 to 10, an index of 4 becomes the offset (4 - 1) * 3 = 9. Each refusal
// comes before anything is added, so the caller can still emit the general index code.
bool CodeBlock::addConstantIndex(const CodeBlock &index, std::int32_t size, std::int32_t low, std::int64_t high)
{
    if (index.instructions.size() != 1 || size <= 0)
        return false;
    const ScriptInstruction &push = index.instructions.front();
    // The second operand is the number of slots pushed; a count other than 1 is not a single index
    // value.
    if (push.opcode != PUSH || push.operands.size() != 2 || push.operands[1].toInt32() != 1)
        return false;
    const ScriptVariant &value = push.operands[0];
    // Relies on the integer tags standing together in the enumeration, from SVT_INT8 to
    // SVT_UINT64.
    if (value.type() < SVT_INT8 || value.type() > SVT_UINT64)
        return false;
    const std::int64_t k = value.type() == SVT_UINT64 && value.toUInt64() > INT64_MAX ? -1 : value.toInt64();
    // Also keeps the product below within 64 bits: k - low stays under 2^32 and size under 2^31.
    // As k is not below low, the offset cannot be negative, which addFieldOffset would drop
    // silently.
    if (k < low || k > high || k > INT32_MAX)
        return false;
    const std::int64_t offset = (k - low) * size;
    if (offset > INT32_MAX)
        return false;
    addFieldOffset(static_cast<std::int32_t>(offset));
    return true;
}

// The operand becomes the target minus the marker's own index: a marker at 3 with target 10 gets
// 7, with target 0 it gets -3. The opcode stays as emitted.
void CodeBlock::patchMarkers(const char *marker, std::int32_t target)
{
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        ScriptInstruction &in = instructions[i];
        if (in.label() != marker)
            continue;
        // With its label gone, a resolved jump of an inner loop is not matched again when the
        // enclosing loop patches its own markers.
        in.setLabel(std::string());
        in.operands.clear();
        in.operands.push_back(int32Value(target - static_cast<std::int32_t>(i)));
    }
}

void CodeBlock::patchBreaks(std::int32_t target)
{
    patchMarkers("__break", target);
}

void CodeBlock::patchContinues(std::int32_t target)
{
    patchMarkers("__continue", target);
}

void CodeBlock::append(const CodeBlock &other)
{
    if (&other == this) {
        // Inserting a vector's own range into itself is not allowed, since growth would invalidate
        // the source iterators; hence the separate copy.
        const std::vector<ScriptInstruction> copy = instructions;
        instructions.insert(instructions.end(), copy.begin(), copy.end());
        return;
    }
    instructions.insert(instructions.end(), other.instructions.begin(), other.instructions.end());
}

void CodeBlock::append(CodeBlock &&other)
{
    // Moving from itself would leave the first half emptied, so this case takes the copying form.
    if (&other == this) {
        append(static_cast<const CodeBlock &>(other));
        return;
    }
    std::vector<ScriptInstruction> &theirs = other.instructions;
    const std::size_t total = theirs.size() + instructions.size();
    // With 2 instructions here and 100 in a tail of capacity 128, the total of 102 fits the tail,
    // which is then used. Had this block already reserved 102, the last test would fail and the
    // tail would move here.
    if (theirs.size() > instructions.size() && theirs.capacity() >= total && instructions.capacity() < total) {
        // A short head before a long tail: the tail's storage takes the
        // head, so the long run is neither copied nor reallocated. Room
        // made ahead here is used instead.
        theirs.insert(theirs.begin(), std::make_move_iterator(instructions.begin()),
                      std::make_move_iterator(instructions.end()));
        instructions.swap(theirs);
        // After the swap the other block holds the old head, whose instructions have been moved
        // from; they are dropped.
        theirs.clear();
        return;
    }
    // On this path the other block keeps its count of moved-from instructions, so its size says
    // nothing afterwards.
    instructions.insert(instructions.end(), std::make_move_iterator(theirs.begin()),
                        std::make_move_iterator(theirs.end()));
}

void CodeBlock::appendAll(std::vector<CodeBlock> &parts)
{
    std::size_t total = instructions.size();
    for (const CodeBlock &part : parts)
        total += part.instructions.size();
    // One allocation for the whole sum, made before the first move, so no insert below
    // reallocates.
    instructions.reserve(total);
    for (CodeBlock &part : parts) {
        instructions.insert(instructions.end(), std::make_move_iterator(part.instructions.begin()),
                            std::make_move_iterator(part.instructions.end()));
        // Swapping with a temporary releases the storage at once, where clear would keep the
        // capacity.
        std::vector<ScriptInstruction>().swap(part.instructions);
    }
}
