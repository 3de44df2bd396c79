/*
 * Checks how type descriptors are flattened into slots, and how a reference to a descriptor
 * reports its size and validity. Descriptors point to one another: arrays and pointers name an
 * element, classes name field types and a parent. Size, runs, offsets and equality are therefore
 * all asked of a small graph that the test keeps alive on its stack. Most cases build that graph,
 * then walk a table of descriptors and expected answers. The size cap is checked apart from array
 * building, since building accepts bounds that the check rejects.
 */
#include "script/frontend/typedesc.h"
#include "script/frontend/typeref.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Runs = QList<QPair<int, int>>;

// A few descriptors shared by the cases below.
struct Types
{
    TypeDesc int16{5, TypeDesc::Scalar};
    TypeDesc int32{7, TypeDesc::Scalar};
    TypeDesc float64{2, TypeDesc::Scalar};
    TypeDesc undef{TypeDesc::UndefinedCode, TypeDesc::Scalar};
    TypeDesc pair{TypeDesc::UndefinedCode, TypeDesc::Class}; // (int32, float64)

    // The fields of pair hold the addresses of int32 and float64 in this same object, so a copied
    // or moved Types would still point into the original. Only int32 gets a name, which the text
    // forms depend on.
    Types()
    {
        int32.setName(QStringLiteral("int32"));
        pair.addField(QStringLiteral("a"), &int32);
        pair.addField(QStringLiteral("b"), &float64);
    }
};

// A run is a type code and the number of consecutive slots holding it. Sizes multiply through
// nesting: arr16 has 4 slots, so three of them make 12 slots, while the element count of nested
// stays 3.
TEST(TypeDesc, SizesElementCountsAndRuns)
{
    Types t;
    const TypeDesc arr16 = TypeDesc::array(1, 4, &t.int16);
    const TypeDesc arrPair = TypeDesc::array(0, 1, &t.pair);
    // A pointer takes one slot with code 7, the code int32 has, however large its target is:
    // arrPair itself needs 4.
    const TypeDesc ptr = TypeDesc::pointer(&arrPair);
    const TypeDesc nested = TypeDesc::array(0, 2, &arr16);
    // Building with high below low is allowed. The count is then 2 - 5 + 1 = -2, and size and runs
    // must treat it as empty.
    const TypeDesc inverted = TypeDesc::array(5, 2, &t.int32);
    TypeDesc withUndef(TypeDesc::UndefinedCode, TypeDesc::Class);
    // Undefined and missing field types take no slots, so v, though added second, still starts at
    // offset 0 and the class has size 1.
    withUndef.addField(QStringLiteral("u"), &t.undef);
    withUndef.addField(QStringLiteral("v"), &t.int32);
    withUndef.addField(QStringLiteral("n"), nullptr);

    struct Case
    {
        const char *what;
        const TypeDesc *type;
        int size;
        int count;
        Runs runs;
    } cases[] = {
        {"undefined scalar", &t.undef, 0, 0, {}},
        {"int32", &t.int32, 1, 0, {{7, 1}}},
        {"array 1..4 of int16", &arr16, 4, 4, {{5, 4}}},
        {"array 0..1 of a class", &arrPair, 4, 2, {{7, 1}, {2, 1}, {7, 1}, {2, 1}}},
        {"pointer", &ptr, 1, 0, {{7, 1}}},
        {"array of arrays", &nested, 12, 3, {{5, 12}}},
        {"class", &t.pair, 2, 0, {{7, 1}, {2, 1}}},
        {"class with an undefined and a missing field", &withUndef, 1, 0, {{7, 1}}},
        {"high below low", &inverted, 0, -2, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.type->size(), c.count < 0 ? 0 : c.size);
        EXPECT_EQ(c.type->elementCount(), c.count);
        EXPECT_EQ(c.type->layoutRuns(), c.runs);
        EXPECT_EQ(c.type->slotTypes().size(), c.type->size());
    }
    EXPECT_EQ(arrPair.slotTypes(), (QList<int>{7, 2, 7, 2}));
    EXPECT_EQ(withUndef.fieldOffset(QStringLiteral("v")), 0);
}

// The push runs are the layout's with neighbours of one code joined, within
// a record, across a record's parent and fields and across the elements of
// an array, so that a layout's pushes are as few as its code changes.
TEST(TypeDesc, PushRunsJoinNeighboursOfOneCode)
{
    Types t;
    TypeDesc same(TypeDesc::UndefinedCode, TypeDesc::Class); // (int32, int32)
    same.addField(QStringLiteral("a"), &t.int32);
    same.addField(QStringLiteral("b"), &t.int32);
    TypeDesc child(TypeDesc::UndefinedCode, TypeDesc::Class); // same's, then (int32, float64, int32)
    child.setParent(&same);
    child.addField(QStringLiteral("c"), &t.int32);
    child.addField(QStringLiteral("d"), &t.float64);
    child.addField(QStringLiteral("e"), &t.int32);
    const TypeDesc arrSame = TypeDesc::array(0, 999, &same);
    // One child flattens to 7 7 7 2 7. Where two meet, the last 7 of the first joins the three
    // leading 7s of the second, which gives the run of 4 in the middle.
    const TypeDesc arrChild = TypeDesc::array(0, 1, &child);
    const TypeDesc arrPair = TypeDesc::array(0, 1, &t.pair);
    // INT_MAX elements of two slots exceed what an int holds, so the single run stops at INT_MAX
    // instead of wrapping.
    const TypeDesc huge = TypeDesc::array(0, INT_MAX - 1, &same);
    const struct
    {
        const char *what;
        const TypeDesc *type;
        Runs runs;
    } cases[] = {
        {"record of one code", &same, {{7, 2}}},
        {"array of such records", &arrSame, {{7, 2000}}},
        {"parent and own fields", &child, {{7, 3}, {2, 1}, {7, 1}}},
        {"elements meeting in one code", &arrChild, {{7, 3}, {2, 1}, {7, 4}, {2, 1}, {7, 1}}},
        {"nothing to join", &arrPair, {{7, 1}, {2, 1}, {7, 1}, {2, 1}}},
        {"a count past an int", &huge, {{7, INT_MAX}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.type->pushRuns(), c.runs);
        // Summed in 64 bits so that adding run lengths cannot overflow before the comparison with
        // the capped size.
        std::int64_t filled = 0;
        for (const auto &run : c.type->pushRuns())
            filled += run.second;
        EXPECT_EQ(filled, std::min<std::int64_t>(c.type->size(), INT_MAX));
    }
}

TEST(TypeDesc, FieldOffsetsAndTypesThroughParents)
{
    Types t;
    TypeDesc base(TypeDesc::UndefinedCode, TypeDesc::Class);
    base.addField(QStringLiteral("Speed"), &t.int32);
    base.addField(QStringLiteral("pair"), &t.pair);
    TypeDesc derived(TypeDesc::UndefinedCode, TypeDesc::Class);
    derived.setParent(&base);
    derived.addField(QStringLiteral("own"), &t.float64);
    // The repeated name still gets its own slot: 3 from base (1 for speed, 2 for pair), then own
    // and speed, 5 in all.
    derived.addField(QStringLiteral("speed"), &t.float64); // repeats a parent field

    EXPECT_EQ(base.fieldOffset(QStringLiteral("SPEED")), 0);
    // Names match without regard to case, so this is a duplicate within one class and is refused.
    // The names are kept in lower case, as the next check shows.
    EXPECT_FALSE(base.addField(QStringLiteral("speed"), &t.float64));
    EXPECT_EQ(base.fieldNames(), (QStringList{QStringLiteral("speed"), QStringLiteral("pair")}));
    EXPECT_EQ(base.fieldOffset(QStringLiteral("pair")), 1);
    EXPECT_EQ(base.fieldOffset(QStringLiteral("none")), -1);
    EXPECT_EQ(derived.size(), 5);
    EXPECT_EQ(derived.fieldOffset(QStringLiteral("own")), base.size());
    // Offsets search the parent first, types the class first.
    EXPECT_EQ(derived.fieldOffset(QStringLiteral("speed")), 0);
    EXPECT_EQ(derived.fieldType(QStringLiteral("speed")), &t.float64);
    EXPECT_EQ(derived.fieldType(QStringLiteral("PAIR")), &t.pair);
    // An unknown name yields an undefined descriptor, not null, so the result can be dereferenced
    // directly.
    EXPECT_TRUE(derived.fieldType(QStringLiteral("none"))->isUndefined());
}

TEST(TypeDesc, EqualityUsedForDeduplication)
{
    Types t;
    // The name plays no part in equality: a scalar with code 7 matches whatever it is called.
    TypeDesc named(7, TypeDesc::Scalar);
    named.setName(QStringLiteral("other"));
    EXPECT_TRUE(TypeDesc(7, TypeDesc::Scalar) == t.int32);
    EXPECT_TRUE(named == t.int32);
    EXPECT_FALSE(TypeDesc(8, TypeDesc::Scalar) == t.int32);
    EXPECT_TRUE(TypeDesc::array(0, 9, &t.int32) == TypeDesc::array(0, 9, &t.int32));
    EXPECT_FALSE(TypeDesc::array(0, 9, &t.int32) == TypeDesc::array(1, 9, &t.int32));
    EXPECT_FALSE(TypeDesc::array(0, 9, &t.int32) == TypeDesc::array(0, 8, &t.int32));
    // Same shape, other element object: pointer identity decides.
    TypeDesc otherInt32(7, TypeDesc::Scalar);
    EXPECT_FALSE(TypeDesc::array(0, 9, &t.int32) == TypeDesc::array(0, 9, &otherInt32));
    EXPECT_FALSE(TypeDesc::array(0, 9, &t.int32) == TypeDesc::pointer(&t.int32));
    // The base code counts for arrays too, so setting it on an otherwise identical array makes the
    // two differ.
    TypeDesc arrayWithCode = TypeDesc::array(0, 9, &t.int32);
    arrayWithCode.setBaseType(7);
    EXPECT_FALSE(arrayWithCode == TypeDesc::array(0, 9, &t.int32));
    // Classes are never equal, not even to themselves.
    TypeDesc copy = t.pair;
    EXPECT_FALSE(t.pair == copy);
    EXPECT_FALSE(t.pair == t.pair);
    // Classes are compared by layout instead, which holds for a copy because its fields have the
    // same types in the same order.
    EXPECT_TRUE(t.pair.sameLayout(copy));
    EXPECT_FALSE(t.pair.sameLayout(t.int32));
}

TEST(TypeDesc, TextForms)
{
    Types t;
    TypeDesc point(TypeDesc::UndefinedCode, TypeDesc::Class);
    point.setName(QStringLiteral("point"));
    point.addField(QStringLiteral("x"), &t.float64);
    point.addField(QStringLiteral("y"), &t.float64);
    const TypeDesc arr = TypeDesc::array(0, 9, &t.int32);
    const TypeDesc ptr = TypeDesc::pointer(&t.int16);
    // Code 40 with kind 7 must still give printable text, the same as for an undefined scalar.
    TypeDesc odd(40, 7);

    struct Case
    {
        const TypeDesc *type;
        const char16_t *text;
    } cases[] = {
        {&t.int32, u" int32 \"int32\""},
        {&arr, u" ARR( int32 \"int32\")[10]"},
        {&point, u" CLS \"point\"(x:  float64, y:  float64)"},
        {&ptr, u" PTR( int16)"},
        {&t.undef, u" UNDEFINED"},
        {&odd, u" UNDEFINED"},
        {TypeDesc::undefined(), u" UNDEFINED"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.type->toText(), QString::fromUtf16(c.text));
}

TEST(TypeDesc, Predicates)
{
    // Kind matters as well as code: 16 is undefined as a scalar but not as a class, which is why
    // class descriptors can carry it. Code 12 is a scalar that is neither integral, float nor
    // bool, and bool, code 0, is not integral.
    struct Case
    {
        int code;
        int kind;
        bool integral, isFloat, scalar, isBool, undefined;
    } cases[] = {
        {0, TypeDesc::Scalar, false, false, true, true, false},
        {2, TypeDesc::Scalar, false, true, true, false, false},
        {3, TypeDesc::Scalar, true, false, true, false, false},
        {10, TypeDesc::Scalar, true, false, true, false, false},
        {12, TypeDesc::Scalar, false, false, true, false, false},
        {13, TypeDesc::Scalar, true, false, true, false, false},
        {16, TypeDesc::Scalar, false, false, false, false, true},
        {7, TypeDesc::Array, false, false, false, false, false},
        {16, TypeDesc::Class, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const TypeDesc d(c.code, c.kind);
        EXPECT_EQ(d.isIntegral(), c.integral);
        EXPECT_EQ(d.isFloat(), c.isFloat);
        EXPECT_EQ(d.isScalar(), c.scalar);
        EXPECT_EQ(d.isBool(), c.isBool);
        EXPECT_EQ(d.isUndefined(), c.undefined);
    }
    EXPECT_TRUE(TypeDesc(16, TypeDesc::Class).isClass());
    EXPECT_TRUE(TypeDesc(7, TypeDesc::Pointer).isPointer());
}

TEST(TypeDesc, ArrayBoundsAndSizeCap)
{
    Types t;
    const TypeDesc big = TypeDesc::array(1, 1 << 20, &t.int32);
    // Bounds are inclusive, so 0..MaxArraySlots - 1 just fits, and a two-slot element halves the
    // allowed count. With big at 2^20 slots, 16 elements pass and 17 do not. The undefined element
    // has size 0, so the product alone would be 0; the count itself must be limited too.
    struct Case
    {
        std::int64_t low, high;
        const TypeDesc *element;
        bool accepted;
    } cases[] = {
        {0, 9, &t.int32, true},
        {5, 5, &t.int32, true},
        {5, 4, &t.int32, false},
        {0, TypeDesc::MaxArraySlots - 1, &t.int32, true},
        {0, TypeDesc::MaxArraySlots, &t.int32, false},
        {0, TypeDesc::MaxArraySlots / 2 - 1, &t.pair, true},
        {0, TypeDesc::MaxArraySlots / 2, &t.pair, false},
        {1, 16, &big, true},
        {1, 17, &big, false},                          // arrays of arrays multiply
        {INT64_MIN, INT64_MAX, &t.int32, false},       // a range beyond 64 bits
        {0, INT64_MAX, &t.undef, false},
        {-(std::int64_t(1) << 40), std::int64_t(1) << 40, &t.int32, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
        EXPECT_EQ(TypeDesc::arrayError(c.low, c.high, c.element).isEmpty(), c.accepted);
    }
    EXPECT_TRUE(TypeDesc::arrayError(3, 2, &t.int32).contains(QStringLiteral("below")));
    // An unchecked huge array never reports a negative size.
    const TypeDesc huge = TypeDesc::array(0, INT_MAX - 1, &big);
    EXPECT_EQ(huge.size(), INT_MAX);
}

TEST(TypeRef, SizesAndValidity)
{
    Types t;
    const TypeDesc arr = TypeDesc::array(0, 99, &t.int32);
    TypeRef byRef(&arr);
    EXPECT_EQ(byRef.size(), 100);
    // A reference takes one slot in place of the 100 of the array it refers to.
    byRef.setReference(true);
    EXPECT_EQ(byRef.size(), 1);
    EXPECT_EQ(TypeRef().size(), 0);
    EXPECT_FALSE(TypeRef().isValid());
    // Having a descriptor is not enough: one that is undefined makes the reference invalid, just
    // like having none.
    EXPECT_FALSE(TypeRef(&t.undef).isValid());
    EXPECT_TRUE(TypeRef(&t.int32).isValid());
    EXPECT_EQ(TypeRef(&t.pair).fieldOffset(QStringLiteral("B")), 1);
    TypeRef flags(&t.int32);
    EXPECT_FALSE(flags.isConst());
    flags.setConst(true);
    EXPECT_TRUE(flags.isConst());
    EXPECT_EQ(flags.baseType(), 7);
}

} // namespace
