#include "script/tests/slotstext.h"
#include "script/tests/vmvalues.h"
#include "script/vm/typedrun.h"
#include "testsupport/heapwatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

struct TagCase
{
    const char *name;
    ScriptVariant fill;
    ScriptVariant stored;
};

std::vector<TagCase> tagCases()
{
    return {
        {"bool", vmValue(false, SVT_BOOL), vmValue(true, SVT_BOOL)},
        {"float32", vmValue(1.5f, SVT_FLOAT32), vmValue(-3.25e30f, SVT_FLOAT32)},
        {"float64", vmValue(0.1, SVT_FLOAT64), vmValue(-1e300, SVT_FLOAT64)},
        {"int8", vmValue(std::int8_t(-1), SVT_INT8), vmValue(std::int8_t(-128), SVT_INT8)},
        {"uint8", vmValue(std::uint8_t(7), SVT_UINT8), vmValue(std::uint8_t(255), SVT_UINT8)},
        {"int16", vmValue(std::int16_t(-2), SVT_INT16), vmValue(std::int16_t(-32768), SVT_INT16)},
        {"uint16", vmValue(std::uint16_t(3), SVT_UINT16), vmValue(std::uint16_t(65535), SVT_UINT16)},
        {"int32", vmValue(std::int32_t(-5), SVT_INT32), vmValue(std::numeric_limits<std::int32_t>::min(), SVT_INT32)},
        {"uint32", vmValue(std::uint32_t(9), SVT_UINT32), vmValue(std::uint32_t(0xFFFFFFFFu), SVT_UINT32)},
        {"int64", vmValue(std::int64_t(-7), SVT_INT64), vmValue(std::numeric_limits<std::int64_t>::min(), SVT_INT64)},
        {"uint64", vmValue(std::uint64_t(11), SVT_UINT64), vmValue(~std::uint64_t(0), SVT_UINT64)},
    };
}

// Every slot reads back as the value it was given, flag included, and a
// store reaches its own element alone: the neighbours on both sides and
// across a word of flags keep the fill.
TEST(TypedRun, SlotsReadBackAsTheValuesTheyWereGiven)
{
    for (const TagCase &c : tagCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TypedRun::holds(c.fill));
        TypedRun run(c.fill, 130);
        EXPECT_EQ(run.tag(), c.fill.type());
        ScriptVariant stored = c.stored;
        stored.setChanged(true);
        for (std::uint32_t at : {0u, 64u, 129u})
            ASSERT_TRUE(run.store(at, stored));
        std::vector<ScriptVariant> values(run.size());
        run.writeValues(values.data());
        for (std::uint32_t i = 0; i < run.size(); ++i) {
            const ScriptVariant &want = (i == 0 || i == 64 || i == 129) ? stored : c.fill;
            EXPECT_EQ(slotText(run.value(i)), slotText(want)) << i;
            EXPECT_EQ(slotText(values[i]), slotText(want)) << i;
            EXPECT_EQ(run.value(i).type(), want.type()) << i;
        }
    }
}

// A value the run cannot hold in its place is refused and changes nothing:
// the machine then gives the run's slots back as values.
TEST(TypedRun, RefusesValuesItCannotHold)
{
    std::vector<ScriptVariant> pointees(2, vmInt(1));
    ScriptVariant pointer;
    pointer.setPointer(&pointees, 0);
    const struct
    {
        const char *name;
        ScriptVariant value;
    } cases[] = {{"another scalar tag", vmValue(std::int64_t(4), SVT_INT64)},
                 {"a text", vmText("4")},
                 {"a pointer", pointer},
                 {"undefined", ScriptVariant()}};
    EXPECT_FALSE(TypedRun::holds(pointer));
    EXPECT_FALSE(TypedRun::holds(vmText("x")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TypedRun run(vmInt(3), 4);
        run.setChanged(2, true);
        EXPECT_FALSE(run.store(2, c.value));
        EXPECT_EQ(slotText(run.value(2)), "* int32: 3");
    }
}

TEST(TypedRun, ChangedFlagsAreKeptPerSlot)
{
    ScriptVariant changedFill = vmInt(0);
    changedFill.setChanged(true);
    TypedRun run(changedFill, 200);
    for (std::uint32_t i = 0; i < 200; ++i)
        ASSERT_TRUE(run.changed(i)) << i;
    run.setChanged(63, false);
    run.setChanged(64, false);
    ASSERT_TRUE(run.store(199, vmInt(8)));
    for (std::uint32_t i = 0; i < 200; ++i)
        EXPECT_EQ(run.changed(i), i != 63 && i != 64 && i != 199) << i;
}

// The memory a run takes: its elements at their own width and a bit each
// for the changed flags, where slots of values take 32 bytes each; a bool
// array of 1,000,001 elements within 2 MB.
TEST(TypedRun, ElementsTakeTheirOwnWidth)
{
    if (!HeapWatch::available)
        GTEST_SKIP() << "needs the address sanitizer's allocator";
    constexpr double overhead = 4096;
    constexpr double flagBytes = 1.0 / 8;
    const struct
    {
        const char *name;
        ScriptVariant fill;
        std::uint32_t count;
        double bound;
    } cases[] = {{"1,000,001 bools", vmValue(true, SVT_BOOL), 1000001, 2.0 * 1024 * 1024},
                 {"ints", vmInt(1), 100000, 100000 * (4 + flagBytes) + overhead},
                 {"reals", vmValue(1.0, SVT_FLOAT64), 100000, 100000 * (8 + flagBytes) + overhead},
                 {"words", vmValue(std::uint16_t(1), SVT_UINT16), 100000, 100000 * (2 + flagBytes) + overhead}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        long long peak = 0;
        {
            HeapWatch watch;
            TypedRun run(c.fill, c.count);
            ASSERT_EQ(slotText(run.value(c.count - 1)), slotText(c.fill));
            peak = watch.peakBytes();
        }
        EXPECT_LE(double(peak), c.bound) << "peak " << peak;
    }
}

} // namespace
