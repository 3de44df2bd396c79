#include "script/tests/slotstext.h"
#include "script/tests/vmvalues.h"
#include "script/vm/slotstack.h"
#include "testsupport/heapwatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Pushes, stores and drops in any order leave the slots a vector of
// values would hold, read in place and through a reference alike.
TEST(SlotStack, HoldsWhatAVectorOfValuesHolds)
{
    ScriptVariant changedReal = vmValue(0.5, SVT_FLOAT64);
    changedReal.setChanged(true);
    const std::vector<ScriptVariant> fills = {vmValue(true, SVT_BOOL), vmInt(7), changedReal, vmText("t"),
                                              vmValue(std::uint8_t(200), SVT_UINT8)};
    std::mt19937 random(61);
    SlotStack stack;
    std::vector<ScriptVariant> model;
    std::uint32_t live = 0;
    for (int step = 0; step < 400; ++step) {
        const int what = static_cast<int>(random() % 4);
        if (what <= 1) {
            const auto from = static_cast<std::uint32_t>(random() % (live + 1));
            const std::uint32_t count = (random() % 2) ? random() % 4 : 60 + random() % 140;
            const ScriptVariant &fill = fills[random() % fills.size()];
            stack.fill(from, count, fill);
            model.resize(std::max<std::size_t>(model.size(), from + count));
            std::fill(model.begin() + from, model.begin() + from + count, fill);
            live = from + count;
        } else if (what == 2 && live > 0) {
            const auto at = static_cast<std::uint32_t>(random() % live);
            ScriptVariant v = vmInt(static_cast<std::int32_t>(step));
            v.setChanged(step % 3 == 0);
            stack[at] = v;
            model[at] = v;
        } else {
            live = static_cast<std::uint32_t>(random() % (live + 1));
            stack.truncate(live);
        }
        ASSERT_GE(stack.size(), live) << step;
        for (std::uint32_t i = 0; i < live; ++i)
            ASSERT_EQ(slotText(stack.value(i)), slotText(model[i])) << "step " << step << " slot " << i;
    }
    for (std::uint32_t i = 0; i < live; ++i)
        ASSERT_EQ(slotText(stack[i]), slotText(model[i])) << i;
}

// A run turned back into values takes a block of its own: the slots of the
// other fixed pieces keep their addresses, and the layout count tells that
// something moved.
TEST(SlotStack, ARunTurnedBackIntoValuesMovesNoOtherSlot)
{
    SlotStack stack;
    stack.fill(0, 3, vmInt(1));
    stack.fill(3, 100, vmValue(false, SVT_BOOL));
    stack.fill(103, 100, vmInt(2));
    stack.fill(203, 2, vmText("top"));
    std::uint32_t first = 0;
    ASSERT_NE(stack.runAt(50, first), nullptr);
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(stack.runAt(1, first), nullptr);
    EXPECT_EQ(stack.runAt(204, first), nullptr);
    ScriptVariant *below = &stack[1];
    const ScriptVariant *top = &stack[204];
    const std::uint64_t layout = stack.layout();
    stack[1].setValue(4, SVT_INT32);
    EXPECT_EQ(stack.layout(), layout) << "a slot of values is written in place";
    stack[40].setValue(true, SVT_BOOL);
    EXPECT_GT(stack.layout(), layout);
    stack[150].setValue(5, SVT_INT32);
    EXPECT_EQ(stack.runAt(40, first), nullptr);
    EXPECT_EQ(&stack[1], below);
    EXPECT_EQ(&stack[204], top);
    EXPECT_EQ(stack[40].toText(true), "bool: true");
    EXPECT_EQ(stack.value(41).toText(true), "bool: false");
    EXPECT_EQ(stack.value(150).toText(true), "int32: 5");
    // Dropped into a run, the run keeps the slots below the cut alone.
    stack.fill(205, 80, vmValue(1.5, SVT_FLOAT64));
    stack.truncate(250);
    const TypedRun *run = stack.runAt(249, first);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(first, 205u);
    EXPECT_EQ(run->size(), 45u);
    EXPECT_EQ(stack.size(), 250u);
}

// Pointers designate the stack's slots as an area: a slot of a run read
// through one is taken as a value of its own and written in place; the
// top piece is reached inline, wherever it has moved to.
TEST(SlotStack, PointersDesignateItsSlots)
{
    SlotStack stack;
    stack.fill(0, 100, vmInt(5));
    stack.fill(100, 2, vmInt(6));
    ScriptVariant p;
    p.setPointer(&stack, 40, 60);
    EXPECT_EQ(p.pointer().area, &stack);
    EXPECT_EQ(p.toInt32(), 5);
    EXPECT_EQ(p.toText(), "5");
    std::uint32_t first = 0;
    EXPECT_NE(stack.runAt(40, first), nullptr) << "a read through the pointer left the run";
    EXPECT_TRUE(stack.storeHeld(42, vmInt(7))) << "a value of the run's type is stored in place";
    EXPECT_FALSE(stack.storeHeld(43, vmText("7"))) << "a text is no scalar";
    EXPECT_NE(stack.runAt(40, first), nullptr);
    EXPECT_EQ(stack.held(42), nullptr);
    EXPECT_EQ(stack.value(42).toInt32(), 7);
    p.deref().assign(vmInt(9));
    EXPECT_EQ(stack.runAt(40, first), nullptr) << "a slot taken as a value turns the run into values";
    EXPECT_EQ(stack.value(42).toInt32(), 7);
    EXPECT_EQ(slotText(stack.value(40)), "* int32: 9");
    EXPECT_EQ(stack.value(41).toInt32(), 5);
    ScriptVariant top;
    top.setPointer(&stack, 101);
    stack.fill(102, 5000, vmText("moves the top piece"));
    EXPECT_EQ(&top.deref(), &stack[101]);
    EXPECT_EQ(top.toInt32(), 6);
    EXPECT_EQ(&p.deref(5000), &stack[5040]);
}

// A copy holds the same slots in the same forms and is independent of its
// source; its values are those a pointer fix-up must visit, runs not.
TEST(SlotStack, ACopyIsIndependentAndKeepsItsRuns)
{
    SlotStack source;
    source.fill(0, 2, vmText("a"));
    source.fill(2, 70, vmValue(std::int16_t(-3), SVT_INT16));
    source.fill(72, 3, vmInt(4));
    SlotStack copy;
    copy.fill(0, 500, vmInt(1));
    copy.assign(source);
    ASSERT_EQ(copy.size(), source.size());
    for (std::uint32_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(slotText(copy.value(i)), slotText(source.value(i))) << i;
    std::uint32_t first = 0;
    ASSERT_NE(copy.runAt(10, first), nullptr);
    EXPECT_NE(copy.runAt(10, first), source.runAt(10, first));
    copy[10].setValue(std::int16_t(9), SVT_INT16);
    copy[73].setValue(8, SVT_INT32);
    EXPECT_EQ(source.value(10).toInt32(), -3);
    EXPECT_EQ(source.value(73).toInt32(), 4);
    EXPECT_NE(source.runAt(10, first), nullptr) << "the source's run stays a run";
    int visited = 0;
    source.forEachValue([&](ScriptVariant &) { ++visited; });
    EXPECT_EQ(visited, 5);
}

// The machine's own ways in: a push at the end, a block of slots read in
// one go only where one piece of values holds it all, a slot's number from
// its address wherever values hold it, and a fill held as values when the
// caller wants no run.
TEST(SlotStack, BlocksAndSlotNumbersFollowThePieces)
{
    SlotStack stack;
    stack.fill(0, 4, vmInt(1));
    stack.fill(4, 100, vmValue(false, SVT_BOOL));
    stack.fill(104, 3, vmInt(2));
    const ScriptVariant *below = &stack[2];
    stack.fill(107, 100, vmInt(7), false);
    std::uint32_t first = 0;
    EXPECT_EQ(stack.runAt(150, first), nullptr) << "a fill without runs is values";
    EXPECT_EQ(stack.contiguous(104, 103), &stack[104]);
    EXPECT_EQ(stack.contiguous(104, 104), nullptr) << "past the end";
    EXPECT_EQ(stack.contiguous(103, 2), nullptr) << "a block begun in a run";
    EXPECT_EQ(stack.contiguous(0, 1), nullptr) << "a block below the top piece";
    EXPECT_EQ(stack.indexOf(&stack[150]), 150u);
    EXPECT_EQ(stack.indexOf(below), 2u) << "values below the top piece";
    EXPECT_EQ(stack.indexOf(&stack[106]), 106u);
    stack.reserve(stack.size() + 10);
    const std::uint64_t layout = stack.layout();
    const std::uint32_t room = stack.capacity();
    ASSERT_GE(room, stack.size() + 10);
    for (std::uint32_t i = stack.size(); i < room; ++i)
        stack.push().setValue(static_cast<std::int32_t>(i), SVT_INT32);
    EXPECT_EQ(stack.layout(), layout) << "pushes into room already there move nothing";
    stack.push().setValue(-1, SVT_INT32);
    EXPECT_GT(stack.layout(), layout);
    EXPECT_EQ(stack.size(), room + 1);
    EXPECT_EQ(stack.value(room).toInt32(), -1);
    EXPECT_EQ(stack.value(room - 1).toInt32(), static_cast<std::int32_t>(room - 1));
    EXPECT_EQ(&stack[2], below);
}

// The machine's fast paths reach a slot with no compare of their own once
// its number lies in the inline part: inlineHeld() is that part's one
// check, and its first slot moves with the pieces below it.
TEST(SlotStack, TheInlinePartIsWhatTheUncheckedReadsReach)
{
    SlotStack stack;
    stack.fill(0, 3, vmInt(1));
    EXPECT_EQ(stack.inlineFirst(), 0u) << "no piece below the top piece";
    stack.fill(3, 100, vmValue(false, SVT_BOOL));
    stack.fill(103, 5, vmInt(2));
    ASSERT_EQ(stack.size(), 108u);
    ASSERT_EQ(stack.inlineFirst(), 103u) << "the top piece starts after the run";
    const struct
    {
        std::uint32_t slot;
        bool held;
    } cases[] = {{0, false}, {102, false}, {103, true}, {107, true}, {108, false}, {UINT32_MAX, false}};
    for (const auto &c : cases) {
        ScriptVariant *held = stack.inlineHeld(c.slot);
        EXPECT_EQ(held != nullptr, c.held) << "slot " << c.slot;
        if (held) {
            EXPECT_EQ(held, stack.inlineAt(c.slot));
            EXPECT_EQ(held->toInt32(), 2);
        }
    }
    std::uint32_t first = 0;
    EXPECT_NE(stack.runAt(50, first), nullptr) << "reading the inline part leaves the run as it is";
    stack.truncate(50);
    EXPECT_LE(stack.inlineFirst(), 50u);
    EXPECT_EQ(stack.inlineHeld(50), nullptr) << "past the end after the drop";
    stack.push().setValue(9, SVT_INT32);
    ASSERT_NE(stack.inlineHeld(50), nullptr);
    EXPECT_EQ(stack.inlineHeld(50)->toInt32(), 9);
    EXPECT_EQ(stack.value(49).toBool(), false);
}

// A counted push of a bool or number takes its elements' own width: the
// 1,000,001 bools of an array and the slots pushed after them hold at most
// 2 MB, ints 4 bytes an element and a bounded rest.
TEST(SlotStack, ACountedPushOfScalarsTakesTheirWidth)
{
    if (!HeapWatch::available)
        GTEST_SKIP() << "needs the address sanitizer's allocator";
    const struct
    {
        const char *name;
        ScriptVariant fill;
        std::uint32_t count;
        long long most;
    } cases[] = {{"bools", vmValue(true, SVT_BOOL), 1000001, 2 * 1024 * 1024},
                 {"ints", vmInt(3), 200000, 4LL * 200000 + 64 * 1024}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        long long peak = 0;
        {
            HeapWatch watch;
            SlotStack stack;
            stack.fill(0, 2, vmInt(0));
            stack.fill(2, c.count, c.fill);
            for (std::uint32_t i = 0; i < 100; ++i)
                stack.fill(stack.size(), 1, vmInt(static_cast<std::int32_t>(i)));
            ASSERT_EQ(slotText(stack.value(c.count)), slotText(c.fill));
            peak = watch.peakBytes();
        }
        EXPECT_LE(peak, c.most) << "peak " << peak;
    }
}

} // namespace
