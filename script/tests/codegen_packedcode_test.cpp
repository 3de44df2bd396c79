// Finished code packed while the rest of a program compiles must come back
// exactly as it went in: opcode, position, scope, every operand's tag and
// bits, labels, call targets and operands held whole.
#include "script/frontend/scope.h"
#include "script/tests/vmvalues.h"
#include "script/vm/codegen/packedcode.h"
#include "script/vm/opcode.h"
#include "script/vm/scriptmachine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Everything an instruction carries, as text.
std::string described(const ScriptInstruction &in)
{
    std::string out = in.toText(true) + " @" + std::to_string(in.block) + ":" + std::to_string(in.line) + ":" +
                      std::to_string(in.column) + " scope " + std::to_string(reinterpret_cast<std::uintptr_t>(in.scope()));
    for (std::size_t i = 0; i < in.operands.size(); ++i) {
        const ScriptVariant v = in.operands[i];
        out += " " + std::to_string(v.type()) + (v.changed() ? "*" : "") + ":" + v.toText();
    }
    return out;
}

std::vector<std::string> described(const std::vector<ScriptInstruction> &code)
{
    std::vector<std::string> out;
    for (const ScriptInstruction &in : code)
        out.push_back(described(in));
    return out;
}

std::string hexText(const std::vector<ScriptInstruction> &code)
{
    ScriptMachine m;
    m.instructions = code;
    return m.toHexText();
}

// Blocks of every kind of instruction the generator makes, and some it
// does not, in changing positions and scopes.
std::vector<CodeBlock> variedBlocks(const Scope *outer, const Scope *inner)
{
    std::vector<CodeBlock> blocks(4);
    CodeBlock &a = blocks[0];
    a.setPosition(0, 1, 0);
    a.setScope(outer);
    a.emit(RET);
    a.emit(POP, 2).setLabel("f1");
    a.emit(IDX, 1, -1);
    a.emit(BINOP, 0, 7, 0);
    a.emitUnsigned(REFEX, 0xffffffffu);
    a.setPosition(0, 2, 14);
    a.emitPushDefault(SVT_STRING, 2);
    a.emitPushInt64(std::numeric_limits<std::int64_t>::min(), 3);
    a.emitPushValue(vmValue(-0.0, SVT_FLOAT64));
    a.emitPushValue(vmValue(std::nan("7"), SVT_FLOAT64));
    a.emitPushValue(vmValue(std::uint16_t(9), SVT_UINT16));
    a.emitPushValue(vmText("held"));
    ScriptVariant changed = vmInt(5);
    changed.setChanged(true);
    a.emitPushValue(changed);
    CodeBlock &b = blocks[1];
    b.setPosition(3, 100000, 2);
    b.setScope(inner);
    ScriptInstruction &call = b.emit(CALL, 0, 2, 1);
    call.operands.push_back(vmInt(1));
    call.setCallTarget("f1");
    ScriptInstruction &many = b.emit(BINOP, 1, 2, 3);
    many.operands.push_back(vmInt(4));
    many.operands.push_back(vmInt(5));
    b.emit(-7, 1);
    b.setPosition(-1, -1, -1);
    b.emit(JMP, -40);
    b.setScope(nullptr);
    b.emit(JMP, std::numeric_limits<std::int32_t>::max());
    b.setPosition(0, 1, 0);
    b.emit(JMP, std::numeric_limits<std::int32_t>::min());
    // blocks[2] stays empty; blocks[3] fills several chunks, with texts
    // long enough to need a chunk of their own or to be kept whole.
    CodeBlock &d = blocks[3];
    d.setScope(inner);
    for (int i = 0; i < 3000; ++i) {
        d.setPosition(1, 200 + i / 3, i % 50);
        d.emit(i % 2 ? REF : PUSH, i, -i, i * 1000);
    }
    d.emit(NOP).setLabel(std::string(300, 'a'));
    d.emit(NOP).setCallTarget(std::string(40000, 'b'));
    d.emit(NOP, 1).setLabel("c");
    return blocks;
}

// take leaves the block empty with its room, which the next code fills:
// the same block packed again gives only its new instructions.
TEST(PackedCode, TakeKeepsTheRoomForTheNextCode)
{
    const Scope outer;
    const Scope inner;
    std::vector<ScriptInstruction> expected;
    for (const CodeBlock &block : variedBlocks(&outer, &inner))
        expected.insert(expected.end(), block.instructions.begin(), block.instructions.end());

    PackedCode packed;
    CodeBlock reused;
    for (CodeBlock &block : variedBlocks(&outer, &inner)) {
        reused.append(std::move(block));
        const std::size_t room = reused.instructions.capacity();
        packed.take(reused);
        EXPECT_TRUE(reused.instructions.empty());
        EXPECT_EQ(reused.instructions.capacity(), room) << "the room stays with the block";
    }
    std::vector<ScriptInstruction> code;
    packed.unpackInto(code);
    EXPECT_EQ(described(code), described(expected));
    EXPECT_EQ(hexText(code), hexText(expected));
}

TEST(PackedCode, UnpacksExactlyWhatWasPacked)
{
    const Scope outer;
    const Scope inner;
    std::vector<ScriptInstruction> expected;
    expected.emplace_back(NOP);
    for (const CodeBlock &block : variedBlocks(&outer, &inner))
        expected.insert(expected.end(), block.instructions.begin(), block.instructions.end());
    ASSERT_GT(expected.size(), 3000u);
    // One operand read whole, as the machine reads a PUSH value.
    expected[8].operands.whole(0);

    std::vector<CodeBlock> blocks = variedBlocks(&outer, &inner);
    const ScriptVariant *held = &blocks[0].instructions[7].operands.whole(0);
    PackedCode packed;
    for (CodeBlock &block : blocks) {
        packed.append(std::move(block));
        EXPECT_EQ(block.instructions.capacity(), 0u) << "a packed block's storage is freed";
    }
    ASSERT_EQ(packed.size(), expected.size() - 1);
    std::vector<ScriptInstruction> code;
    code.emplace_back(NOP);
    packed.unpackInto(code);
    EXPECT_EQ(described(code), described(expected));
    EXPECT_EQ(hexText(code), hexText(expected));
    EXPECT_EQ(packed.size(), 0u);
    // A held operand stays held: the machine may keep its address.
    EXPECT_EQ(&code[8].operands.whole(0), held);
}

} // namespace
