/*
 * Pins the serialized form of a script module, byte by byte, along with its textual listing. The
 * tests build modules by hand, turn them into big-endian bytes or hex text, and compare these with
 * literal strings, so a change of field order, tag or width shows up here. The other direction is
 * tested by feeding good and damaged hex back into a module. A good text must restore it without
 * function bindings, and a damaged one must be refused with the target untouched. The rest
 * compares the wording of instruction listings and of the profile.
 */
#include "core/io/bytestream.h"
#include "script/tests/vmvalues.h"
#include "script/vm/opcode.h"
#include "script/vm/scriptmachine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

// Serializes through writeToByteStream and prints two digits per byte. It gives the tests a hex
// form that does not depend on toHexText, which they then compare with it.
std::string hexOf(const ScriptMachine &m)
{
    std::vector<char> bytes;
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    m.writeToByteStream(stream);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::ptrdiff_t i = 0; i < buffer.size(); ++i) {
        // Without the unsigned cast a byte such as 0xfe could be a negative char, and the shift
        // would index before the digits. As 254 it gives 15 and 14, so "fe".
        const auto b = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The shared sample module: four instructions, one external and one initialized variable, and one
// function. The expected hex and the search patterns of the broken-text test depend on its exact
// contents, so change them together.
ScriptMachine handBuilt()
{
    ScriptMachine m;
    m.entryPc = 1;
    m.instructions.emplace_back(PUSH, std::vector<ScriptVariant>{vmText("hi"), vmInt(2)});
    m.instructions.emplace_back(CALLX, std::vector<ScriptVariant>{vmInt(0), vmInt(1), vmInt(0)});
    // Jump operands are relative to the jump's own index: this one sits at 2, so -2 leads to
    // instruction 0.
    m.instructions.emplace_back(JMP, std::vector<ScriptVariant>{vmInt(-2)});
    m.instructions.emplace_back(RET);
    // Mixed case is deliberate here and in "Sin" below: the stream and the restored module hold
    // "ext" and "sin".
    m.addVariable("Ext", 2, 3);
    m.addInitializedVariable("s", {vmValue<std::uint8_t>(7, SVT_UINT8)});
    m.addFunction("Sin");
    return m;
}

TEST(Bytecode, PopExampleIsByteExact)
{
    ScriptMachine m;
    m.instructions.emplace_back(POP, std::vector<ScriptVariant>{vmInt(1)});
    EXPECT_EQ(hexOf(m), "00000001"
                        "00000000"
                        "00000001"
                        "0c01"
                        "0700000001"
                        "00000000"
                        "00000000");
    EXPECT_EQ(m.toHexText(), hexOf(m));
}

TEST(Bytecode, HandBuiltModuleHexIsByteExact)
{
    // After version 1, entry 1 and count 4, an instruction is an opcode byte, an operand count
    // byte and tagged operands. The string "hi" has length 3 because its terminator counts. A
    // variable is written as external number, number of initial values, name, size; the uint8 7
    // appears as 0407.
    const std::string expected = "00000001" "00000001" "00000004"
                                 "0d02" "0c00000003" "6869" "00" "0700000002" // PUSH ("hi") *2
                                 "0f03" "0700000000" "0700000001" "0700000000"
                                 "1101" "07fffffffe"
                                 "1000"
                                 "00000002"
                                 "00000003" "00000000" "65787400" "00000002"
                                 "00000000" "00000001" "0407" "7300" "00000000"
                                 "00000001" "73696e00";
    EXPECT_EQ(handBuilt().toHexText(), expected);
}

TEST(Bytecode, EmptyModuleHasEmptyTextButAStream)
{
    ScriptMachine m;
    EXPECT_EQ(m.toHexText(), "");
    // Five zero-extended words: version 1, then entry, instruction count, variable count and
    // function count, all 0.
    EXPECT_EQ(hexOf(m), "00000001000000000000000000000000" "00000000");
}

TEST(Bytecode, RoundTripKeepsTheModuleAndUnbindsIt)
{
    ScriptMachine source = handBuilt();
    // Binding the function in the source makes the unbound check at the end meaningful: a binding
    // is a callback in memory, and the restored module must start without it.
    source.bindFunction("sin", [](const ScriptSlots &, const ScriptSlots &) {});
    ScriptMachine m;
    ASSERT_TRUE(m.fromHexText(source.toHexText()));
    EXPECT_EQ(m.entryPc, 1);
    ASSERT_EQ(m.instructions.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.instructions[i].opcode, source.instructions[i].opcode);
        ASSERT_EQ(m.instructions[i].operands.size(), source.instructions[i].operands.size());
        for (std::size_t k = 0; k < m.instructions[i].operands.size(); ++k)
            EXPECT_EQ(m.instructions[i].operands[k].toText(true), source.instructions[i].operands[k].toText(true));
    }
    ASSERT_EQ(m.variables.size(), 2u);
    EXPECT_EQ(m.variables[0].name, "ext");
    EXPECT_EQ(m.variables[0].size, 2);
    EXPECT_EQ(m.variables[0].external, 3u);
    EXPECT_EQ(m.variables[1].initialValues.at(0).toText(true), "uint8: 7");
    ASSERT_EQ(m.functions.size(), 1u);
    EXPECT_EQ(m.functions[0].name, "sin");
    EXPECT_FALSE(m.functions[0].bound);
    EXPECT_FALSE(m.variables[0].bound);
}

// Reads a module's own text back over it. Line and label are absent from the stream, so the
// existing instruction 0 has to keep the values it held before.
TEST(Bytecode, ReadingKeepsWhatTheStreamDoesNotCarry)
{
    ScriptMachine m = handBuilt();
    m.instructions[0].line = 12;
    m.instructions[0].setLabel("__start");
    ASSERT_TRUE(m.fromHexText(handBuilt().toHexText()));
    EXPECT_EQ(m.instructions[0].line, 12);
    EXPECT_EQ(m.instructions[0].label(), "__start");
}

TEST(Bytecode, BrokenTextsFailAndLeaveTheModuleAlone)
{
    const std::string good = handBuilt().toHexText();
    // Each damaged text changes one spot of the good one and keeps its length, so the rest still
    // parses and only the verification of the value can refuse it. The jump at index 2 now has
    // offset -3 and lands at -1.
    std::string badJump = good;
    badJump.replace(badJump.find("07fffffffe"), 10, "07fffffffd"); // JMP to -1
    std::string farCall = good;
    farCall.replace(farCall.find("0f03070000000007"), 16, "0f03070000000107"); // function 1 of 1
    std::string badOpcode = good;
    // The pattern includes the variable count 00000002 after the RET record 1000, because "1000"
    // alone could match elsewhere. Only the first four digits are replaced.
    badOpcode.replace(badOpcode.find("100000000002"), 4, "1800"); // RET becomes opcode 24
    // The cut at 40 digits leaves 20 bytes: 12 of header and 8 of the PUSH record, ending after
    // the "h" of its string. In the two-variable case the sizes are 0x80001 each, 1048578 slots
    // together.
    const std::string cases[] = {
        "",
        "0",
        "00000002" + good.substr(8),       // another version
        good.substr(0, good.size() - 2),   // truncated function name
        good.substr(0, 40),                // truncated in the code
        "00000001" "00000000" "7fffffff",  // count far beyond the bytes
        "00000001" "00000000" "00000001" "0cff07", // operand count beyond the bytes
        "00000001" "00000000" "00000001" "1000" "00000001" "00000003" "00000000" "7800" "7fffffff" "00000000",
        "00000001" "00000000" "00000001" "1000" "00000002" // two variables of 2^19 + 1 slots
        "00000003" "00000000" "7800" "00080001" "00000003" "00000000" "7900" "00080001" "00000000",
        good.substr(0, 10) + "zz" + good.substr(12),
        badJump,
        farCall,
        badOpcode,
    };
    for (const auto &text : cases) {
        SCOPED_TRACE(text);
        ScriptMachine m = handBuilt();
        // Dropping RET leaves 3 instructions where the good text describes 4, so a read that
        // stored anything before failing would show in the size.
        m.instructions.pop_back();
        EXPECT_FALSE(m.fromHexText(text));
        EXPECT_EQ(m.instructions.size(), 3u);
        EXPECT_EQ(m.functions.at(0).name, "sin");
    }
    ScriptMachine m;
    EXPECT_TRUE(m.fromHexText(good + "0")) << "an odd last character is ignored";
}

// fromHexText reports failure as false, whereas readFromByteStream throws; four bytes holding
// version 2 are enough to reach that throw.
TEST(Bytecode, VersionMismatchThrowsTheFixedText)
{
    std::vector<char> bytes{0, 0, 0, 2};
    ByteBuffer buffer(&bytes);
    ByteStream stream(&buffer, ByteStream::BigEndian);
    ScriptMachine m;
    try {
        m.readFromByteStream(stream);
        // Reached only when nothing was thrown. Another exception type would pass the handler and
        // be reported by the test framework.
        FAIL();
    } catch (const std::domain_error &e) {
        EXPECT_STREQ(e.what(), "format version differs.");
    }
}

// Covers forms at the edge of what is valid: a jump from 0 by 3 to the instruction count itself,
// and REF and CALLX with a fourth operand, which the sample module's CALLX does not have.
TEST(Bytecode, VerifierAcceptsWhatTheGeneratorEmits)
{
    ScriptMachine m;
    m.addFunction("f");
    m.instructions.emplace_back(FJMP, std::vector<ScriptVariant>{vmInt(3)}); // to the count: the end
    m.instructions.emplace_back(REF, std::vector<ScriptVariant>{vmInt(0), vmInt(0), vmInt(1), ScriptVariant(false)});
    m.instructions.emplace_back(CALLX, std::vector<ScriptVariant>{vmInt(0), vmInt(0), vmInt(1), vmInt(0)});
    // The function is bound before link() is called. The copy below is only read, so it needs no
    // binding.
    m.bindFunction("f", [](const ScriptSlots &, const ScriptSlots &) {});
    EXPECT_TRUE(m.link());
    ScriptMachine copy;
    EXPECT_TRUE(copy.fromHexText(m.toHexText()));
}

struct TextCase
{
    ScriptInstruction in;
    // Passed to toText: true adds labels and call targets, and also the type of a pushed value, as
    // in "int32: 5" instead of "5".
    bool labels;
    const char *text;
};

// Takes the instruction by value and returns it, so the table can set label and call target within
// one initializer.
ScriptInstruction labelled(ScriptInstruction in, const char *label, const char *target)
{
    in.setLabel(label);
    in.setCallTarget(target);
    return in;
}

TEST(Bytecode, InstructionTexts)
{
    using V = std::vector<ScriptVariant>;
    // Several rows come in pairs to show when a part is left out: a count or size of 1, or a lower
    // bound of 0, is not printed. Jump offsets carry a sign except 0, and an opcode without a
    // name, here -4, prints "?". Trailing blanks are part of the expected text.
    const TextCase cases[] = {
        {ScriptInstruction(BINOP, V{vmInt(9), vmInt(7), vmInt(0)}), false, "BINOP  |, type:7, flags:0"},
        {ScriptInstruction(UNOP, V{vmInt(4), vmInt(3)}), false, "UNOP   ++, type:3"},
        {ScriptInstruction(MULTO, V{vmInt(25), vmInt(7), vmInt(4)}), false, "MULTO  mux, type:7, count:4"},
        {ScriptInstruction(CALL, V{vmInt(12), vmInt(2), vmInt(1), vmInt(1)}), false,
         "CALL   [12] (args:2) -> ret:1, SL:1"},
        {ScriptInstruction(CALLX, V{vmInt(0), vmInt(1), vmInt(1)}), false, "CALLX  [0] (args:1) -> ret:1"},
        {ScriptInstruction(REF, V{vmInt(3), vmInt(1), vmInt(1)}), false, "REF    [3] SL:1"},
        {ScriptInstruction(REF, V{vmInt(3), vmInt(1), vmInt(4)}), false, "REF    [3] SL:1 size 4"},
        {ScriptInstruction(REFEX, V{vmInt(2)}), false, "REFEX  [2]"},
        {ScriptInstruction(PUSH, V{vmInt(5), vmInt(1)}), false, "PUSH   (5)"},
        {ScriptInstruction(PUSH, V{vmInt(5), vmInt(3)}), true, "PUSH   (int32: 5) *3"},
        {ScriptInstruction(WRITE, V{vmInt(3), ScriptVariant(true)}), false, "WRITE  size:3 \\n"},
        {ScriptInstruction(MOVS, V{vmInt(5), vmInt(2)}), false, "MOVS  , &L @= R, size:2"},
        {ScriptInstruction(MOVS, V{vmInt(2), vmInt(1)}), false, "MOVS  , L := &R"},
        {ScriptInstruction(JMP, V{vmInt(5)}), false, "JMP   +5"},
        {ScriptInstruction(FJMP, V{vmInt(-3)}), false, "FJMP  -3"},
        {ScriptInstruction(TJMP, V{vmInt(0)}), false, "TJMP  0"},
        {ScriptInstruction(ADDRF, V{vmInt(2)}), false, "ADDRF  [+2]"},
        {ScriptInstruction(ADDRF, V{vmInt(-2)}), false, "ADDRF  [-2]"},
        {ScriptInstruction(DEREF, V{vmInt(1)}), false, "DEREF  size: 1"},
        {ScriptInstruction(IDX, V{vmInt(2), vmInt(0)}), false, "IDX    [2]"},
        {ScriptInstruction(IDX, V{vmInt(2), vmInt(-1)}), false, "IDX    [2], low:-1"},
        {ScriptInstruction(EXIT), false, "EXIT  "},
        {ScriptInstruction(IDX_ST), false, "IDX_ST"},
        {ScriptInstruction(-4), false, "?"},
        {ScriptInstruction(CVRT, V{vmInt(7)}), false, "CVRT  "},
        {labelled(ScriptInstruction(CALL, V{vmInt(0), vmInt(0), vmInt(0), vmInt(0)}), "__start", "proc1"), true,
         "CALL   [0] (args:0) -> ret:0, SL:0 GOTO proc1; @<- __start; "},
        {labelled(ScriptInstruction(RET), "x", ""), false, "RET   "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.in.toText(c.labels), c.text);
}

TEST(Bytecode, ListingAndProfile)
{
    ScriptMachine m;
    for (int i = 0; i < 8; ++i)
        m.instructions.emplace_back(RET);
    m.instructions[7].setLabel("end");
    std::ostringstream trace;
    // printListing writes to this stream, so it must be set before the call.
    m.traceStream = &trace;
    m.printListing();
    const std::string text = trace.str();
    EXPECT_EQ(text.substr(0, 12), "  0: RET   \n");
    // The leading newline in the pattern ties the match to the start of a line.
    EXPECT_NE(text.find("\n  7: RET    @<- end; \n"), std::string::npos);
    EXPECT_EQ(m.profileText(), " opc:0\n");
}

} // namespace
