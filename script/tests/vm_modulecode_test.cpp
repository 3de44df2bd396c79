// A module's instructions held packed while the machine runs: every
// instruction reads back exactly as it was (operands, tags, position, scope,
// texts), so the listing and the byte form do not change, and code changed
// after a run is read again, not taken from the entries of the packed code.
#include "script/tests/vmvalues.h"
#include "script/vm/bytecodeverifier.h"
#include "script/vm/opcode.h"
#include "script/vm/scriptmachine.h"
#include "testsupport/heapwatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using V = std::vector<ScriptVariant>;

const Scope *fakeScope(std::uintptr_t address)
{
    return reinterpret_cast<const Scope *>(address);
}

// Everything an instruction holds, as text.
std::string described(const ScriptInstruction &in)
{
    return in.toText(true) + " @" + std::to_string(in.block) + ":" + std::to_string(in.line) + ":" +
           std::to_string(in.column) + " scope " + std::to_string(reinterpret_cast<std::uintptr_t>(in.scope()));
}

std::vector<std::string> describedAll(const ModuleCode &code)
{
    std::vector<std::string> out;
    code.forEach([&](const ScriptInstruction &in) { out.push_back(described(in)); });
    return out;
}

ScriptInstruction made(std::int32_t opcode, const V &operands, std::int32_t line, std::int32_t column,
                       std::int32_t block, const Scope *scope)
{
    ScriptInstruction in(opcode, operands);
    in.setPosition(block, line, column);
    in.setScope(scope);
    return in;
}

// Instructions of every kind the packing tells apart: operands of many
// tags, held whole or more than four, positions at their ends, texts.
std::vector<ScriptInstruction> variedCode()
{
    const Scope *a = fakeScope(0x7f12345670);
    const Scope *b = fakeScope(0x10);
    std::vector<ScriptInstruction> code = {
        made(PUSH, V{vmInt(-1), vmInt(1)}, 1, 2, 0, a),
        // The same position and scope as the one before, then each part anew.
        made(REF, V{vmInt(3), vmInt(0), vmInt(1), ScriptVariant(true)}, 1, 2, 0, a),
        made(PUSH, V{vmValue<std::int64_t>(-5000000000LL, SVT_INT64), vmInt(1)}, 1, 9, 0, a),
        made(PUSH, V{vmValue<double>(2.5, SVT_FLOAT64), vmInt(3)}, 7, 9, 0, a),
        made(PUSH, V{vmValue<std::uint64_t>(~0ull, SVT_UINT64), vmInt(1)}, 7, 9, 2, b),
        made(PUSH, V{vmValue<std::uint8_t>(200, SVT_UINT8), vmValue<float>(-0.5f, SVT_FLOAT32)}, 7, 9, 2, nullptr),
        // Positions at their fields' largest, and none.
        made(POP, V{vmInt(1)}, ScriptInstruction::maxLine, ScriptInstruction::maxColumn, ScriptInstruction::maxBlock,
             a),
        made(RET, V{}, -1, -1, -1, nullptr),
        // Held whole: a text, more than four operands.
        made(PUSH, V{vmText("hi"), vmInt(2)}, 3, 1, 0, b),
        made(CALLX, V{vmInt(0), vmInt(1), vmInt(0), vmInt(4), vmInt(5)}, 3, 1, 0, b),
        made(-3, V{vmInt(1)}, 4, 1, 0, b),
        // Texts on packed instructions: both, a label alone with no
        // operands, a call target alone.
        made(CALL, V{vmInt(12)}, 5, 1, 0, b),
        made(RET, V{}, 5, 1, 0, b),
        made(CALL, V{vmInt(2)}, 5, 3, 0, b),
        // The REF's tags again (kept as the instruction before of its
        // count had them), then other tags of that count; signed numbers
        // at their ends.
        made(REF, V{vmInt(-2), vmInt(1), vmInt(-1), ScriptVariant(false)}, 6, 1, 0, b),
        made(REF, V{vmInt(INT32_MIN), vmInt(INT32_MAX), vmValue<std::int16_t>(-32768, SVT_INT16),
                    vmValue<std::int8_t>(-128, SVT_INT8)},
             6, 1, 0, b),
        made(REF, V{vmInt(0), vmInt(-7), vmInt(-1), ScriptVariant(true)}, 6, 1, 0, b),
        made(PUSH, V{vmValue<std::int64_t>(INT64_MIN, SVT_INT64), vmValue<std::int64_t>(INT64_MAX, SVT_INT64)}, 6, 1,
             0, b),
        made(PUSH, V{vmValue<std::int8_t>(-1, SVT_INT8), vmValue<std::uint32_t>(~0u, SVT_UINT32)}, 6, 1, 0, b),
        made(EXIT, V{}, 4, 1, 0, b),
    };
    code[1].setLabel("__start");
    code[9].setCallTarget("Twice");
    code[11].setLabel("Outer.Inner");
    code[11].setCallTarget("Half");
    code[12].setLabel("__end");
    code[13].setCallTarget(std::string(200, 'n'));
    return code;
}

TEST(ModuleCode, PackedInstructionsReadBackExactly)
{
    const std::vector<ScriptInstruction> code = variedCode();
    ScriptMachine m;
    m.instructions = code;
    std::vector<std::string> before;
    for (const ScriptInstruction &in : code)
        before.push_back(described(in));
    const std::string hex = m.toHexText();
    m.instructions.pack();
    ASSERT_TRUE(m.instructions.packed());
    EXPECT_EQ(m.instructions.size(), code.size());
    EXPECT_EQ(describedAll(m.instructions), before); // read in place
    EXPECT_TRUE(m.instructions.packed());
    const ModuleCode copy = m.instructions; // a copy of packed code
    EXPECT_EQ(describedAll(copy), before);
    EXPECT_EQ(m.toHexText(), hex); // unpacks
    EXPECT_FALSE(m.instructions.packed());
    EXPECT_EQ(describedAll(m.instructions), before);
    EXPECT_EQ(m.instructions.capacity(), code.size());
}

// Packed code takes a few bytes an instruction, a label or call target
// included: its characters, not a whole instruction and a block of texts
// kept beside the packed bytes.
TEST(ModuleCode, PackedCodeIsCompact)
{
    if (!HeapWatch::available)
        GTEST_SKIP() << "needs the address sanitizer's allocator";
    std::vector<ScriptInstruction> code;
    for (std::int32_t i = 0; i < 100; ++i) {
        code.push_back(made(REF, V{vmInt(i % 5), vmInt(1), vmInt(-1), ScriptVariant(true)}, i, 3, 0, nullptr));
        code.push_back(made(JMP, V{vmInt(-2 * i - 1)}, i, 3, 0, nullptr));
        code.push_back(made(CALL, V{vmInt(400)}, i, 3, 0, nullptr));
        code.back().setCallTarget("Step");
        if (i % 10 == 0)
            code.back().setLabel("L" + std::to_string(i));
    }
    std::unique_ptr<ModuleCode> packed;
    long long held = 0;
    {
        HeapWatch watch;
        packed = std::make_unique<ModuleCode>(code);
        packed->pack();
        held = watch.liveBytes();
    }
    // Some 8 bytes an instruction, a line's position included; 45 with
    // the texts kept in whole instructions, tags written out each time and
    // negative numbers in ten bytes.
    std::printf("packed: %lld bytes for %zu instructions\n", held, code.size());
    EXPECT_LT(held, 9 * static_cast<long long>(code.size()));
    std::vector<std::string> before;
    for (const ScriptInstruction &in : code)
        before.push_back(described(in));
    EXPECT_EQ(describedAll(*packed), before);
}

// A source that gives the operands of a table of instructions as int32
// numbers, every second instruction none and every fourth its numbers off
// by one: those it gives as packed are left out of the bytes, the others
// kept.
struct TableSource final : InstructionPack::Source
{
    explicit TableSource(const std::vector<ScriptInstruction> *code) : code(code) {}
    const std::vector<ScriptInstruction> *code = nullptr;
    std::size_t instructionAt(std::size_t i, std::int32_t &opcode, std::uint8_t *tags,
                              std::uint64_t *bits) const override
    {
        const auto &in = (*code)[i];
        if (i % 2)
            return 0;
        opcode = in.opcode;
        for (std::size_t k = 0; k < InstructionOperands::inlineCount; ++k) {
            tags[k] = SVT_INT32;
            bits[k] = k < in.operands.size() ? static_cast<std::uint32_t>(in.operands[k].toInt32()) : 0;
            bits[k] += i % 4 == 2 ? 1 : 0;
        }
        return InstructionOperands::inlineCount;
    }
};

// Thinned code reads back exactly, whichever instructions the source
// gives: their counts and tags come back as packed, and the instructions
// after them that repeat their tags still read those.
TEST(ModuleCode, ThinnedCodeReadsBackExactly)
{
    std::vector<ScriptInstruction> code = variedCode();
    // Counts that change between sourced instructions of one opcode.
    code.push_back(made(CALL, V{vmInt(3), vmInt(4)}, 8, 1, 0, nullptr));
    code.push_back(made(RET, V{}, 8, 1, 0, nullptr));
    code.push_back(made(CALL, V{vmInt(-3)}, 8, 2, 0, nullptr));
    code.push_back(made(CALL, V{vmInt(-4)}, 8, 2, 0, nullptr));
    code.push_back(made(CALL, V{vmInt(-5)}, 8, 2, 0, nullptr));
    std::vector<std::string> before;
    for (ScriptInstruction in : code) // a copy: reading an operand may hold it whole
        before.push_back(described(in));
    // Each instruction given by the source, at odd places none: both kinds
    // side by side.
    for (const std::size_t shift : {0, 1}) {
        SCOPED_TRACE(shift);
        std::vector<ScriptInstruction> table(code.begin() + static_cast<std::ptrdiff_t>(shift), code.end());
        table.insert(table.begin(), code.begin(), code.begin() + static_cast<std::ptrdiff_t>(shift));
        std::vector<std::string> expected(before.begin() + static_cast<std::ptrdiff_t>(shift), before.end());
        expected.insert(expected.begin(), before.begin(), before.begin() + static_cast<std::ptrdiff_t>(shift));
        TableSource source{&table};
        ModuleCode packed(table);
        packed.pack();
        packed.thin(source);
        ASSERT_TRUE(packed.thinned());
        EXPECT_EQ(describedAll(packed), expected);
        const ModuleCode copy = packed;
        EXPECT_EQ(describedAll(copy), expected);
        // Packed again whole before its source changes.
        packed.pack();
        EXPECT_FALSE(packed.thinned());
        table.clear();
        EXPECT_EQ(describedAll(packed), expected);
    }
}

// The machine's decoded entries stand in for the opcodes and operands of
// its packed code: what is left is a byte or two an instruction (its
// kind, a column), where the whole packing took some eight. The listing,
// the byte form and a copy read the code as it was.
TEST(ModuleCode, DecodedCodeIsHeldOnce)
{
    std::vector<ScriptInstruction> code;
    for (std::int32_t i = 0; i < 100; ++i) {
        ScriptVariant real = vmValue<double>(i * 0.1, SVT_FLOAT64);
        real.setChanged(false); // a constant as the generator makes it, packed as its bits
        code.push_back(made(REF, V{vmInt(i % 50 + 1000), vmInt(1), vmInt(-1)}, i, 3, 0, nullptr));
        code.push_back(made(PUSH, V{real, vmInt(1)}, i, 10, 0, nullptr));
        code.push_back(made(MOVS, V{vmInt(1), vmInt(1)}, i, 3, 0, nullptr));
    }
    // An opcode outside the set, which the entries do not hold.
    code.push_back(made(-1, V{}, 100, 1, 0, nullptr));
    code.push_back(made(EXIT, V{}, 100, 1, 0, nullptr));
    code[7].setLabel("L7");
    std::vector<std::string> before;
    for (ScriptInstruction in : code)
        before.push_back(described(in));
    ScriptMachine m;
    m.instructions = code;
    const std::string hex = m.toHexText();
    long long whole = 0;
    {
        HeapWatch watch;
        ModuleCode packed(code);
        packed.pack();
        whole = watch.liveBytes();
    }
    m.reset();
    EXPECT_TRUE(m.instructions.thinned());
    EXPECT_EQ(describedAll(m.instructions), before);
    // Packed whole again (as a decode that reads the code anew does first),
    // then thinned by the next reset.
    long long thinned = 0;
    {
        HeapWatch watch;
        m.instructions.pack();
        thinned = whole - watch.liveBytes();
    }
    EXPECT_FALSE(m.instructions.thinned());
    m.reset();
    EXPECT_TRUE(m.instructions.thinned());
    if (HeapWatch::available) {
        std::printf("packed: %lld bytes whole, %lld thinned, for %zu instructions\n", whole, thinned, code.size());
        EXPECT_LT(thinned, 3 * static_cast<long long>(code.size()));
    }
    EXPECT_EQ(describedAll(m.instructions), before);
    const ScriptMachine copy = m;
    EXPECT_EQ(describedAll(copy.instructions), before);
    EXPECT_TRUE(copy.instructions.thinned());
    EXPECT_EQ(m.toHexText(), hex);
    EXPECT_FALSE(m.instructions.packed());
    EXPECT_EQ(describedAll(m.instructions), before);
}

// A run packs the code; a change to it afterwards takes effect at the next
// reset, and a reset of unchanged packed code runs as the first run did.
TEST(ModuleCode, ChangedCodeIsReadAgainAfterARun)
{
    ScriptMachine m;
    m.instructions = {ScriptInstruction(PUSH, V{vmText("hi"), vmInt(1)}),
                      ScriptInstruction(PUSH, V{vmInt(7), vmInt(2)}), ScriptInstruction(EXIT)};
    const auto slots = [&m] {
        std::string s;
        for (const ScriptVariant &v : m.stackSlots(m.stackTop()))
            s += v.toText(true) + ";";
        return s;
    };
    m.run();
    EXPECT_TRUE(m.instructions.packed());
    const std::string first = slots();
    EXPECT_NE(first.find("hi"), std::string::npos);
    m.reset();
    m.run();
    EXPECT_EQ(slots(), first);
    m.instructions[0].operands.set(0, vmText("ho"));
    m.instructions[1].operands.set(0, vmInt(8));
    m.reset();
    m.run();
    EXPECT_TRUE(m.instructions.packed());
    const std::string changed = slots();
    EXPECT_NE(changed.find("ho"), std::string::npos);
    EXPECT_EQ(changed.find("hi"), std::string::npos);
    EXPECT_NE(changed, first);
    EXPECT_EQ(m.stackSlot(1).toInt32(), 8);
}

// Code packed as it comes, one instruction at a time, reads back as that
// packed whole, and so does the same code packed again by the emptied
// builder: each build starts from no position, scope or tags.
TEST(ModuleCode, CodePackedAsItComesReadsBackExactly)
{
    const std::vector<ScriptInstruction> code = variedCode();
    const ModuleCode list(code);
    const std::vector<std::string> before = describedAll(list);
    ScriptMachine whole;
    whole.instructions = list;
    const std::string hex = whole.toHexText();
    InstructionPack::Builder builder;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (ScriptInstruction in : code)
            builder.add(in);
        EXPECT_EQ(builder.size(), code.size());
        InstructionPack pack;
        builder.finish(pack);
        EXPECT_EQ(builder.size(), 0u);
        ScriptMachine m;
        m.takeCode(std::move(pack));
        ASSERT_TRUE(m.instructions.packed());
        EXPECT_EQ(m.instructions.size(), code.size());
        EXPECT_EQ(describedAll(m.instructions), before);
        EXPECT_EQ(m.toHexText(), hex);
    }
    // None added: nothing packed, no code.
    InstructionPack none;
    builder.finish(none);
    EXPECT_FALSE(none.holds());
}

// A change to a machine's packed code (the link of the calls) is made
// without unpacking it, and is what the next link reads, also where the
// code had been decoded and thinned at the same size; an unpacked list is
// changed in place.
TEST(ModuleCode, ChangedPackedCodeIsReadAgain)
{
    const auto code = [] {
        return std::vector<ScriptInstruction>{made(PUSH, V{vmInt(4), vmInt(1)}, 1, 1, 0, nullptr),
                                              made(PUSH, V{vmInt(5), vmInt(1)}, 1, 3, 0, nullptr),
                                              made(EXIT, V{}, 2, 1, 0, nullptr)};
    };
    const auto pushedNine = [](ScriptInstruction &in) {
        if (in.opcode == PUSH)
            in.operands.set(0, vmInt(9));
    };
    const struct
    {
        const char *name;
        bool packed;
        bool decoded;
    } cases[] = {{"a list", false, false}, {"packed", true, false}, {"packed, decoded and thinned", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptMachine m;
        if (c.packed) {
            InstructionPack::Builder builder;
            std::vector<ScriptInstruction> list = code();
            for (ScriptInstruction &in : list)
                builder.add(in);
            InstructionPack pack;
            builder.finish(pack);
            m.takeCode(std::move(pack));
        } else {
            m.instructions = code();
        }
        if (c.decoded) {
            ASSERT_TRUE(m.link());
            m.run();
            ASSERT_TRUE(m.instructions.thinned());
            EXPECT_EQ(m.stackSlot(1).toInt32(), 5);
        }
        m.changeCode(pushedNine);
        EXPECT_EQ(m.instructions.packed(), c.packed);
        ASSERT_TRUE(m.link());
        m.reset();
        m.run();
        EXPECT_EQ(m.stackTop(), 2);
        EXPECT_EQ(m.stackSlot(0).toInt32(), 9);
        EXPECT_EQ(m.stackSlot(1).toInt32(), 9);
    }
}

// The check of a module reads packed code where it is, and finds what it
// finds in the list: the first unsound instruction, the others passed over.
TEST(ModuleCode, PackedCodeIsCheckedAsTheList)
{
    const struct
    {
        const char *name;
        std::vector<ScriptInstruction> code;
        const char *error;
    } cases[] = {
        {"sound", {made(PUSH, V{vmInt(1), vmInt(1)}, 1, 1, 0, nullptr), made(EXIT, V{}, 1, 1, 0, nullptr)}, ""},
        {"the first of two unsound",
         {made(PUSH, V{vmInt(1), vmInt(1)}, 1, 1, 0, nullptr), made(JMP, V{vmInt(9)}, 1, 1, 0, nullptr),
          made(POP, V{vmInt(-1)}, 1, 1, 0, nullptr)},
         "instruction 1: target 10 lies outside the program"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string listed;
        const bool listSound = BytecodeVerifier::check(c.code, 0, 0, listed);
        ModuleCode packed(c.code);
        packed.pack();
        std::string read;
        EXPECT_EQ(BytecodeVerifier::check(packed, 0, 0, read), listSound);
        EXPECT_TRUE(packed.packed());
        EXPECT_EQ(read, listed);
        EXPECT_EQ(read, c.error);
    }
}

// A call's callee set in the packed code once known (a call ahead of its
// routine) reads back as that packed with it, at either end of the int32
// range, beside instructions of every kind.
TEST(ModuleCode, CalleeSetInPackedCodeReadsBackExactly)
{
    for (const std::int32_t callee : {-1, 0, 127, 128, 1 << 20, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(callee);
        std::vector<ScriptInstruction> code = variedCode();
        const std::size_t at = code.size();
        code.push_back(made(CALL, V{vmInt(0), vmInt(1), vmInt(0), vmInt(1)}, 9, 1, 0, nullptr));
        code.back().setCallTarget("Later");
        code.push_back(made(RET, V{}, 9, 2, 0, nullptr));
        std::vector<ScriptInstruction> expected = code;
        expected[at].operands.set(0, vmInt(callee));
        InstructionPack::Builder builder;
        std::size_t offset = InstructionPack::noOffset;
        for (std::size_t i = 0; i < code.size(); ++i) {
            if (i == at)
                offset = builder.addSettable(code[i]);
            else
                builder.add(code[i]);
        }
        InstructionPack pack;
        builder.finish(pack);
        ASSERT_NE(offset, InstructionPack::noOffset);
        EXPECT_TRUE(pack.setInt32At(offset, callee));
        ScriptMachine m;
        m.takeCode(std::move(pack));
        EXPECT_EQ(describedAll(m.instructions), describedAll(ModuleCode(expected)));
    }
    // No int32 operand 0 to set: a call kept whole (a text operand).
    ScriptInstruction whole = made(CALL, V{vmText("x"), vmInt(1)}, 1, 1, 0, nullptr);
    InstructionPack::Builder builder;
    EXPECT_EQ(builder.addSettable(whole), InstructionPack::noOffset);
}

} // namespace
