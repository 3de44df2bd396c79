#include "script/tests/slotstext.h"
#include "script/tests/vmvalues.h"
#include "script/vm/slotblock.h"
#include "script/vm/slotstack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Values of every kind the stack holds: a number, a text shared with a
// value outside, a character of that text, a pointer into an area.
std::vector<ScriptVariant> everyKind(const ScriptVariant &sharedText, SlotStack &area)
{
    ScriptVariant character;
    character.setStringChar(sharedText, 2);
    ScriptVariant pointer;
    pointer.setPointer(&area, 1);
    ScriptVariant changed = vmValue(-2.5, SVT_FLOAT64);
    changed.setChanged(true);
    return {vmInt(7), sharedText, character, pointer, changed};
}

std::vector<std::string> texts(SlotBlock &block)
{
    std::vector<std::string> out;
    for (const ScriptVariant &v : block)
        out.push_back(slotText(v));
    return out;
}

// The block moves its values as bytes when it grows or shrinks: each reads
// as it did, and what it shares with values outside (a text, a character's
// source, a pointer's area) stays shared and alive. A copy is independent.
TEST(SlotBlock, ValuesSurviveGrowthAndCopies)
{
    SlotStack area;
    area.fill(0, 3, vmInt(41));
    const ScriptVariant outside = vmText("shared");
    const std::vector<ScriptVariant> kinds = everyKind(outside, area);
    SlotBlock block;
    std::vector<std::string> expected;
    for (int round = 0; round < 60; ++round) {
        for (const ScriptVariant &v : kinds) {
            block.emplace_back() = v;
            expected.push_back(slotText(v));
        }
        if (round % 7 == 0)
            block.reserve(block.capacity() + 3);
    }
    EXPECT_EQ(texts(block), expected);
    EXPECT_EQ(block[2].charValue(), 'a');
    EXPECT_EQ(block[3].toInt32(), 41);
    SlotBlock copy = block;
    copy[1] = vmText("changed");
    copy[3].deref().assign(vmInt(5));
    EXPECT_EQ(slotText(block[1]), slotText(outside)) << "the copy's change reached the source";
    EXPECT_EQ(block[3].toInt32(), 5) << "both pointers designate the area's slot";
    expected[3] = slotText(kinds[3]);
    block.resize(7);
    block.shrink_to_fit();
    EXPECT_EQ(block.capacity(), 7u);
    expected.resize(7);
    EXPECT_EQ(texts(block), expected);
    block.clear();
    block.shrink_to_fit();
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_EQ(outside.toText(), "shared");
    EXPECT_EQ(copy[2].charValue(), 'a');
}

// A fill that is one of the block's own values is read before the block
// moves: every new slot is a copy of it.
TEST(SlotBlock, FillsFromOneOfItsOwnValues)
{
    SlotBlock block;
    block.emplace_back() = vmText("a text long enough to own its storage");
    block.shrink_to_fit();
    block.resize(1000, block[0]);
    ASSERT_EQ(block.size(), 1000u);
    for (ScriptVariant &v : block)
        EXPECT_EQ(v.toText(), "a text long enough to own its storage");
}

} // namespace
