/*
 * Tests how code is assembled into blocks before it becomes a module. Emitting creates an
 * instruction with tagged operands and stamps it with the block's current position and scope;
 * appending, prepending, offset merging and jump patching then rearrange or rewrite what was
 * emitted. The tests read the result back through operand tags, listing texts and, once, the hex
 * stream. They also check that position, scope and label texts stay independent within an
 * instruction, and that appending by move gives the same code as appending by copy.
 */
#include "script/tests/vmvalues.h"
#include "script/vm/codeblock.h"
#include "script/vm/opcode.h"
#include "script/vm/scriptmachine.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// "tag:text" of each operand, joined by blanks.
std::string operandsOf(const ScriptInstruction &in)
{
    std::string out;
    for (std::size_t i = 0; i < in.operands.size(); ++i) {
        // The tag is printed beside the text because values of different types can read alike:
        // int32 4 gives "7:4" and uint32 4 gives "8:4".
        const ScriptVariant v = in.operands[i];
        out += (out.empty() ? "" : " ") + std::to_string(v.type()) + ":" + v.toText();
    }
    return out;
}

TEST(CodeBlock, EmitOperandTags)
{
    CodeBlock b;
    struct Row
    {
        // Held by value: the later emits in the same table add to the block and may move its
        // storage, which would invalidate a reference.
        ScriptInstruction in;
        std::int32_t opcode;
        const char *operands;
    };
    // emit tags its operands as int32 (7), emitUnsigned as uint32 (8) and emitPushInt64 its value
    // as int64 (9), while the repeat count stays int32. Type numbers without a default of their
    // own, such as 40, 255 or -1, fall back to the undefined value with tag 16.
    const Row rows[] = {
        {b.emit(RET), RET, ""},
        {b.emit(POP, 2), POP, "7:2"},
        {b.emit(IDX, 1, -1), IDX, "7:1 7:-1"},
        {b.emit(BINOP, 0, 7, 0), BINOP, "7:0 7:7 7:0"},
        {b.emitUnsigned(REFEX, 4), REFEX, "8:4"},
        {b.emitPushDefault(12, 2), PUSH, "12:0 7:2"},
        {b.emitPushDefault(0, 1), PUSH, "0:false 7:1"},
        {b.emitPushDefault(2, 1), PUSH, "2:0 7:1"},
        {b.emitPushDefault(16, 1), PUSH, "16:UNDEFINED 7:1"},
        {b.emitPushDefault(40, 1), PUSH, "16:UNDEFINED 7:1"},
        {b.emitPushDefault(255, 1), PUSH, "16:UNDEFINED 7:1"},
        {b.emitPushDefault(-1, 1), PUSH, "16:UNDEFINED 7:1"},
        {b.emitPushValue(vmValue<std::uint16_t>(9, SVT_UINT16)), PUSH, "6:9 7:1"},
        {b.emitPushInt64(-5, 3), PUSH, "9:-5 7:3"},
        {b.emitTyped(CVRT, 8), CVRT, "7:1 8:0"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(r.in.opcode, r.opcode);
        EXPECT_EQ(operandsOf(r.in), r.operands) << r.in.toText(true);
    }
    // The tags travel in the stream: a PUSH default of a string and an
    // unsigned REFEX have these bytes.
    ScriptMachine m;
    CodeBlock c;
    c.emitPushDefault(12, 2);
    c.emitUnsigned(REFEX, 0);
    m.instructions = c.instructions;
    m.addVariable("v", 1, 3);
    // Skips 24 digits, the three header words, and takes 42, which is 21 bytes: 14 for PUSH and 7
    // for REFEX. The string default is "0", so its length with terminator is 2 and its bytes are
    // 3000.
    EXPECT_EQ(m.toHexText().substr(24, 42), "0d02" "0c00000002" "3000" "0700000002" "0901" "0800000000");
}

TEST(CodeBlock, StampsPositionAndScope)
{
    CodeBlock b;
    // Only an address to compare with; the test never reads a Scope through it.
    const auto *scope = reinterpret_cast<const Scope *>(&b);
    struct Pos
    {
        int block, line, column;
    } pos{2, 14, 5};
    // Any struct with block, line and column will do here, as this local one shows; the
    // three-number form is used further down.
    b.setPosition(pos);
    b.setScope(scope);
    b.emit(POP, 1);
    b.setPosition(0, 1, 1);
    b.setScope(nullptr);
    // Prepending shifts the POP to index 1 but must leave its stamp alone. The JMP takes the
    // position and scope set just before, not those of its neighbour.
    b.prepend(JMP, 2);
    EXPECT_EQ(b.size(), 2);
    const ScriptInstruction &pop = b.instruction(1);
    EXPECT_EQ(pop.block, 2);
    EXPECT_EQ(pop.line, 14);
    EXPECT_EQ(pop.column, 5);
    EXPECT_EQ(pop.scope(), scope);
    EXPECT_EQ(b.instruction(0).opcode, JMP);
    EXPECT_EQ(b.instruction(0).line, 1);
    EXPECT_EQ(b.instruction(0).scope(), nullptr);

    CodeBlock outer;
    outer.setPosition(7, 7, 7);
    outer.emit(RET);
    outer.append(b);
    ASSERT_EQ(outer.size(), 3);
    EXPECT_EQ(outer.instruction(2).line, 14) << "appended code keeps its own position";
    EXPECT_EQ(outer.instruction(2).scope(), scope);
    // Appending a block to itself has to read its instructions while the same list grows; 3 become
    // 6.
    outer.append(outer);
    EXPECT_EQ(outer.size(), 6);
}

// The position is packed beside the opcode: each part reads back as set
// within its field, -1 below it and the field's largest above it, never a
// wrapped value.
TEST(CodeBlock, PositionPastItsFieldKeepsTheLargest)
{
    constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
    struct Row
    {
        std::int32_t block, line, column;
        std::int32_t wantBlock, wantLine, wantColumn;
    };
    // The largest values kept are 2^11-1 for the block, 2^23-1 for the line and 2^19-1 for the
    // column. One more than that must give the same maximum, and anything under -1 gives -1.
    const Row rows[] = {
        {0, 1, 1, 0, 1, 1},
        {-1, -1, -1, -1, -1, -1},
        {2047, 8388607, 524287, 2047, 8388607, 524287},
        {2048, 8388608, 524288, ScriptInstruction::maxBlock, ScriptInstruction::maxLine, ScriptInstruction::maxColumn},
        {big, big, big, ScriptInstruction::maxBlock, ScriptInstruction::maxLine, ScriptInstruction::maxColumn},
        {-2, least, -7, -1, -1, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.block) + ":" + std::to_string(row.line) + ":" + std::to_string(row.column));
        CodeBlock b;
        b.setPosition(row.block, row.line, row.column);
        const ScriptInstruction &in = b.emit(BINOP, 1, 2, 0);
        EXPECT_EQ(in.opcode, BINOP);
        EXPECT_EQ(in.block, row.wantBlock);
        EXPECT_EQ(in.line, row.wantLine);
        EXPECT_EQ(in.column, row.wantColumn);
        // Opcode and operand are checked too, since a position that spilled out of its bits could
        // damage its neighbours.
        EXPECT_EQ(in.operandInt(1), 2);
    }
}

// The scope and the two texts share one word of the instruction: whichever
// is set first, in whatever order, each reads back what was set last, and
// copies and moves carry all three.
TEST(CodeBlock, InstructionScopeAndTextsKeepEachOther)
{
    const int places[2] = {};
    const auto *first = reinterpret_cast<const Scope *>(&places[0]);
    const auto *second = reinterpret_cast<const Scope *>(&places[1]);
    using Step = void (*)(ScriptInstruction &, const Scope *, const Scope *);
    struct Row
    {
        const char *name;
        Step steps;
        // Points to one of the two scope variables; null stands for an instruction that should end
        // up without a scope.
        const Scope *const *scope;
        const char *label;
        const char *target;
    };
    // The steps are lambdas without captures so that they convert to plain function pointers,
    // which is why both scopes arrive as arguments.
    const Row rows[] = {
        {"scope, then label", [](ScriptInstruction &in, const Scope *a, const Scope *) { in.setScope(a); in.setLabel("L"); },
         &first, "L", ""},
        {"label, then scope", [](ScriptInstruction &in, const Scope *a, const Scope *) { in.setLabel("L"); in.setScope(a); },
         &first, "L", ""},
        {"scope, target, other scope",
         [](ScriptInstruction &in, const Scope *a, const Scope *b) { in.setScope(a); in.setCallTarget("F"); in.setScope(b); },
         &second, "", "F"},
        {"empty label keeps the scope alone",
         [](ScriptInstruction &in, const Scope *a, const Scope *) { in.setScope(a); in.setLabel(""); in.setCallTarget(""); },
         &first, "", ""},
        {"texts, then no scope",
         [](ScriptInstruction &in, const Scope *a, const Scope *) { in.setScope(a); in.setLabel("L"); in.setCallTarget("F"); in.setScope(nullptr); },
         nullptr, "L", "F"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Scope *const expected = row.scope ? *row.scope : nullptr;
        ScriptInstruction in(PUSH);
        row.steps(in, first, second);
        EXPECT_EQ(in.scope(), expected);
        EXPECT_EQ(in.label(), row.label);
        EXPECT_EQ(in.callTarget(), row.target);

        ScriptInstruction copy(in);
        // Gives the copy a scope that differs from the expected one, so storage shared with the
        // original would be noticed below.
        copy.setScope(expected == first ? second : first);
        copy.setLabel("changed");
        EXPECT_EQ(in.scope(), expected) << "a copy is independent";
        EXPECT_EQ(in.label(), row.label);

        // From here on the source is moved from and is not read again; the checks go on with the
        // target.
        ScriptInstruction moved(std::move(in));
        EXPECT_EQ(moved.scope(), expected);
        EXPECT_EQ(moved.label(), row.label);
        EXPECT_EQ(moved.callTarget(), row.target);

        // Assigned over an instruction with texts of its own.
        copy = std::move(moved);
        EXPECT_EQ(copy.scope(), expected);
        EXPECT_EQ(copy.label(), row.label);
        EXPECT_EQ(copy.callTarget(), row.target);
        // Copies the instruction into a temporary and assigns that back, so the old texts are
        // replaced by equal ones held elsewhere.
        copy = ScriptInstruction(copy);
        EXPECT_EQ(copy.scope(), expected);
        EXPECT_EQ(copy.callTarget(), row.target);
    }
}

// A block of n instructions whose operands, lines and labels tell them apart.
CodeBlock numbered(int first, int n)
{
    CodeBlock b;
    for (int i = first; i < first + n; ++i) {
        b.setPosition(1, i, i % 7);
        b.emit(PUSH, i, 1).setLabel(i % 3 == 0 ? "L" + std::to_string(i) : std::string());
    }
    return b;
}

// One text per instruction with label, line and column, so that comparing two lists reveals
// reordered code as well as lost stamps or labels.
std::vector<std::string> listing(const CodeBlock &b)
{
    std::vector<std::string> out;
    for (const ScriptInstruction &in : b.instructions)
        out.push_back(in.toText(true) + " @" + std::to_string(in.line) + ":" + std::to_string(in.column));
    return out;
}

// Appending a block that is not needed any more gives what the copying
// append gives, whichever side is longer and however much room it has.
TEST(CodeBlock, MovingAppendMatchesCopyingAppend)
{
    struct Case
    {
        const char *name;
        // tailRoom is spare capacity beyond the tail's own length, so the moved block may or may
        // not have space for the head's instructions.
        int head, tail, tailRoom;
    };
    const Case cases[] = {
        {"EmptyHead", 0, 5, 0}, {"EmptyTail", 4, 0, 0},   {"LongHead", 9, 3, 0},
        {"LongTailNoRoom", 2, 8, 0}, {"LongTailWithRoom", 2, 8, 16}, {"Equal", 4, 4, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CodeBlock copied = numbered(0, c.head);
        const CodeBlock tailCopy = numbered(100, c.tail);
        copied.append(tailCopy);
        CodeBlock head = numbered(0, c.head);
        CodeBlock tail = numbered(100, c.tail);
        tail.instructions.reserve(tail.instructions.size() + static_cast<std::size_t>(c.tailRoom));
        // Set after the head was filled, so its instructions keep their stamps. If the append took
        // over the tail's members wholesale, the 9 would be lost.
        head.setPosition(9, 9, 9);
        head.append(std::move(tail));
        EXPECT_EQ(listing(head), listing(copied));
        EXPECT_EQ(head.line, 9) << "the block keeps its own position";
    }
    // Room made ahead for both is used: the long tail moves into it.
    CodeBlock roomy;
    // 6 and 2 instructions fill the 8 places exactly. An unchanged data pointer proves that
    // neither append swapped in the other block's storage or allocated anew, even though the first
    // one meets an empty block.
    roomy.instructions.reserve(8);
    const ScriptInstruction *room = roomy.instructions.data();
    roomy.append(numbered(100, 6));
    roomy.append(numbered(0, 2));
    CodeBlock copiedInto;
    copiedInto.append(numbered(100, 6));
    copiedInto.append(numbered(0, 2));
    EXPECT_EQ(listing(roomy), listing(copiedInto));
    EXPECT_EQ(roomy.instructions.data(), room);
    CodeBlock self = numbered(0, 3);
    // Moving a block onto itself must double it rather than empty it: index 4 of the result is
    // index 1 of the original three.
    self.append(std::move(self));
    EXPECT_EQ(self.size(), 6);
    EXPECT_EQ(listing(self)[4], listing(numbered(0, 3))[1]);
}

// A negative offset adds nothing. Otherwise an ADDRF is emitted, unless the block already ends in
// one, whose operand then grows: 2 and 5 after a REF leave a single ADDRF of 7.
TEST(CodeBlock, AddFieldOffsetMerges)
{
    CodeBlock b;
    b.addFieldOffset(-1);
    EXPECT_EQ(b.size(), 0);
    b.addFieldOffset(3);
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b.instruction(0).toText(false), "ADDRF  [+3]");

    CodeBlock r;
    r.emit(REF, 0, 0, 1);
    r.addFieldOffset(2);
    r.addFieldOffset(5);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(operandsOf(r.instruction(1)), "7:7");
    r.addFieldOffset(-1);
    EXPECT_EQ(r.size(), 2);

    CodeBlock z;
    z.emit(REF, 0, 0, 1);
    // Zero is not skipped as a negative offset is: an ADDRF of 0 still follows the REF.
    z.addFieldOffset(0);
    ASSERT_EQ(z.size(), 2);
    EXPECT_EQ(operandsOf(z.instruction(1)), "7:0");
}

TEST(CodeBlock, PatchMarkers)
{
    CodeBlock b;
    // emit returns a reference into the block, so the label lands on the stored jump. It marks the
    // jump as unresolved until the matching patch call.
    b.emit(JMP, 0).setLabel("__break");
    b.emit(POP, 1);
    b.emit(JMP, 0).setLabel("__continue");
    b.emit(JMP, 0).setLabel("__break");
    // The target is an index in the block, and the operand becomes target minus the jump's own
    // index: 4 - 0 = +4 and 4 - 3 = +1. The expected texts carry no label, so patching also
    // removes the marker.
    b.patchBreaks(4);
    EXPECT_EQ(b.instruction(0).toText(true), "JMP   +4");
    EXPECT_EQ(b.instruction(3).toText(true), "JMP   +1");
    EXPECT_EQ(b.instruction(2).label(), "__continue") << "the other kind survives";
    b.patchContinues(0);
    // The continue jump at index 2 goes back to 0, hence -2.
    EXPECT_EQ(b.instruction(2).toText(true), "JMP   -2");
    EXPECT_EQ(operandsOf(b.instruction(2)), "7:-2");
    // Repeating the patch with another target must change nothing, because the jumps lost their
    // markers the first time. Nested loops can therefore be patched in turn on the same block.
    b.patchBreaks(9);
    EXPECT_EQ(b.instruction(0).toText(true), "JMP   +4") << "resolved jumps are no longer markers";
}

} // namespace
