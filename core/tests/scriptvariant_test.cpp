#include "core/tests/scriptvariantcases.h"
#include "core/values/scriptvariant.h"
#include "core/values/slotarea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

ScriptVariant int32Value(std::int32_t v)
{
    ScriptVariant s;
    s.setValue(v);
    return s;
}

} // namespace

TEST(ScriptVariant, DefaultIsUndefinedAndEqualsNothing)
{
    ScriptVariant a;
    ScriptVariant b;
    EXPECT_EQ(a.type(), SVT_UNDEFINED);
    EXPECT_EQ(ScriptVariant::typeName(a.type()), "UNDEFINED");
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == a);
    EXPECT_TRUE(a != a);
    EXPECT_FALSE(a.changed());

    ScriptVariant arr;
    arr.appendElement(ScriptVariant());
    ScriptVariant copy(arr);
    EXPECT_FALSE(arr == copy);
}

TEST(ScriptVariant, TypeNames)
{
    for (int tag = 0; tag < 16; ++tag)
        EXPECT_EQ(ScriptVariant::typeFromName(ScriptVariant::typeName(tag)), tag);
    EXPECT_EQ(ScriptVariant::typeFromName("int32"), SVT_INT32);
    EXPECT_EQ(ScriptVariant::typeFromName("Int32"), SVT_UNDEFINED);
    EXPECT_EQ(ScriptVariant::typeFromName("*ptr"), SVT_POINTER);
    EXPECT_EQ(ScriptVariant::typeName(200), "UNDEFINED");
    EXPECT_EQ(ScriptVariant::typeName(16), "UNDEFINED");
    EXPECT_EQ(ScriptVariant::typeName(13), "string_char");
}

TEST(ScriptVariant, ConstructedByTag)
{
    for (int tag = 0; tag <= 10; ++tag) {
        ScriptVariant v(static_cast<ScriptVariantType>(tag));
        EXPECT_EQ(v.type(), tag);
        ASSERT_NE(v.scalarData(), nullptr);
        EXPECT_EQ(v.toDouble(), 0.0) << tag;
    }
    ScriptVariant text(SVT_STRING);
    EXPECT_EQ(text.toString(), "");
    EXPECT_EQ(text, ScriptVariant(SVT_STRING)); // two empty texts are equal
    EXPECT_EQ(text.scalarData(), nullptr);
    ScriptVariant ptr(SVT_POINTER);
    EXPECT_EQ(domainErrorOf([&] { ptr.toInt32(); }), "No valid container found!");
    ScriptVariant ch(SVT_STRING_CHAR);
    EXPECT_FALSE(ch.hasChar());
    ScriptVariant flag(true);
    EXPECT_EQ(flag.type(), SVT_BOOL);
    EXPECT_TRUE(flag.toBool());
}

TEST(ScriptVariant, ArraysAndLookupsThatFindNothing)
{
    ScriptVariant a;
    a.appendElement(int32Value(1));
    a.resizeArray(3);
    EXPECT_EQ(a.type(), SVT_ARRAY);
    EXPECT_EQ(a.arraySize(), 3u);
    EXPECT_EQ(a.element(0).toInt32(), 1);
    EXPECT_EQ(a.element(2).type(), SVT_UNDEFINED);

    const ScriptVariant &ca = a;
    EXPECT_EQ(&ca.element(5), &ScriptVariant::emptyValue());
    const ScriptVariant number = int32Value(4);
    EXPECT_EQ(&number.element(0), &ScriptVariant::emptyValue());

    // A write through a changing lookup that found nothing reaches neither
    // the array nor the shared empty value.
    a.element(7).setValue(99);
    EXPECT_EQ(a.arraySize(), 3u);
    EXPECT_EQ(ScriptVariant::emptyValue().type(), SVT_UNDEFINED);
    EXPECT_EQ(a.element(8).type(), SVT_UNDEFINED);
}

TEST(ScriptVariant, DataOfAnEarlierKindStays)
{
    ScriptVariant v;
    v.resizeArray(3);
    v.setValue(5, SVT_INT32);
    EXPECT_EQ(v.type(), SVT_INT32);
    EXPECT_EQ(v.arraySize(), 3u); // held whatever the tag
    EXPECT_EQ(&v.element(0), &v.element(1)); // but not an array now: scratch

    v.member("a").setValue(1);
    EXPECT_EQ(v.type(), SVT_MAP);
    v.convertTo(SVT_ARRAY);
    EXPECT_EQ(v.type(), SVT_ARRAY);
    EXPECT_EQ(v.arraySize(), 3u);
    EXPECT_EQ(v.memberNames().size(), 1u);
    EXPECT_EQ(v.findMember("a").toInt32(), 1);
}

TEST(ScriptVariant, MapsKeepFirstAddedOrderAndCompareByContent)
{
    ScriptVariant m;
    m.member("b").setValue(2);
    m.member("a").setValue(1);
    m.member("b");
    EXPECT_EQ(m.memberNames(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(m.findMember("a").toInt32(), 1);
    EXPECT_EQ(&m.findMember("zz"), &ScriptVariant::emptyValue());

    ScriptVariant n;
    n.member("a").setValue(1);
    n.member("b").setValue(2);
    EXPECT_TRUE(m == n);
    n.member("b").setValue(3);
    EXPECT_FALSE(m == n);

    m.clearMap();
    EXPECT_EQ(m.type(), SVT_MAP);
    EXPECT_TRUE(m.memberNames().empty());
    ScriptVariant empty;
    empty.clearMap();
    EXPECT_TRUE(m == empty);
}

TEST(ScriptVariant, CopiesAreDeepButShareTheText)
{
    ScriptVariant m;
    m.member("x").appendElement(int32Value(7));
    ScriptVariant copy = m;
    copy.member("x").element(0).setValue(8);
    EXPECT_EQ(m.findMember("x").element(0).toInt32(), 7);

    // Assigning an element of itself to a value goes through a copy.
    ScriptVariant outer;
    outer.appendElement(m);
    outer = outer.element(0);
    EXPECT_EQ(outer.type(), SVT_MAP);
    EXPECT_EQ(outer.findMember("x").element(0).toInt32(), 7);
    ScriptVariant moved;
    moved.appendElement(int32Value(3));
    moved = std::move(moved.element(0));
    EXPECT_EQ(moved.toInt32(), 3);
}

// The text read in place is the text toString() copies, through pointers;
// only text values have one. A text taken over replaces all else.
TEST(ScriptVariant, TextReadInPlaceAndTakenOver)
{
    std::vector<ScriptVariant> stack(3);
    stack[0].setValue(std::string("abc"), SVT_STRING);
    stack[1] = ScriptVariant(SVT_STRING);
    stack[2] = int32Value(5);
    for (std::uint32_t i = 0; i < 3; ++i) {
        ScriptVariant p;
        p.setPointer(&stack, i);
        const std::string *text = p.stringText();
        if (i < 2)
            EXPECT_TRUE(text && *text == p.toString()) << i;
        else
            EXPECT_EQ(text, nullptr);
        EXPECT_EQ(text, stack[i].stringText()) << i;
    }
    ScriptVariant v;
    v.appendElement(int32Value(1));
    v.setChanged(true);
    std::string text(1000, 'x');
    v.takeText(std::move(text));
    EXPECT_EQ(v.type(), SVT_STRING);
    EXPECT_TRUE(v.changed());
    EXPECT_EQ(v.toString(), std::string(1000, 'x'));
    EXPECT_EQ(v.arraySize(), 0u);
}

TEST(ScriptVariant, PointerReachesElementWithinBounds)
{
    std::vector<ScriptVariant> stack{int32Value(10), int32Value(11), int32Value(12)};
    ScriptVariant p;
    p.setPointer(&stack, 2);
    EXPECT_EQ(p.type(), SVT_POINTER);
    EXPECT_EQ(p.pointerOffset(), 2u);
    EXPECT_EQ(p.pointer().target(0).toInt32(), 12);
    EXPECT_EQ(p.toInt32(), 12);
    EXPECT_EQ(domainErrorOf([&] { p.pointer().target(1); }), "Too large AddressPtr index!");
    EXPECT_EQ(domainErrorOf([&] { p.deref(1); }), "Too large AddressPtr index!");
    EXPECT_EQ(&p.deref(), &stack[2]);
    EXPECT_EQ(p.deref(0, 0).type(), SVT_POINTER);
    EXPECT_EQ(int32Value(3).pointerOffset(), 0u);

    AddressPtr none;
    EXPECT_EQ(domainErrorOf([&] { none.target(0); }), "No valid container found!");
    ScriptVariant q;
    EXPECT_EQ(domainErrorOf([&] { q.setPointerChecked(none); }), "No valid container found!");
    EXPECT_EQ(q.type(), SVT_POINTER); // the tag stays set when a check throws
}

TEST(ScriptVariant, ReferencesTakePrecedenceOverValues)
{
    std::vector<ScriptVariant> values{int32Value(1)};
    ScriptVariant bound = int32Value(2);
    std::vector<ScriptVariant *> refs{&bound, nullptr};
    AddressPtr p;
    p.values = &values;
    p.refs = &refs;
    p.maxOffset = 1;
    ScriptVariant v;
    v.setPointerChecked(p);
    EXPECT_EQ(v.toInt32(), 2);
    // The value keeps the one container that counts.
    EXPECT_EQ(v.pointer().refs, &refs);
    EXPECT_EQ(v.pointer().values, nullptr);
    bound.setValue(5);
    EXPECT_EQ(v.toInt32(), 5);
    EXPECT_EQ(domainErrorOf([&] { v.deref(1); }), "No valid container found!"); // empty slot
    EXPECT_EQ(domainErrorOf([&] { v.deref(2); }), "Too large AddressPtr index!");
}

// Slots in two parts: the upper ones inline, the lower ones in a vector of
// their own that the area reaches through slotOutside().
class TwoPartArea final : public SlotArea
{
public:
    std::vector<ScriptVariant> lower, upper;
    int outsideReads = 0;

    TwoPartArea(std::size_t lowerCount, std::size_t upperCount) : lower(lowerCount), upper(upperCount)
    {
        setInline(upper.data(), static_cast<std::uint32_t>(lowerCount), static_cast<std::uint32_t>(lowerCount + upperCount));
    }

private:
    ScriptVariant &slotOutside(std::uint32_t i) override
    {
        ++outsideReads;
        return lower.at(i);
    }
    ScriptVariant *heldOutside(std::uint32_t i) override { return &slotOutside(i); }
    ScriptVariant valueOutside(std::uint32_t i) const override { return lower.at(i); }
    bool storeOutside(std::uint32_t, const ScriptVariant &) override { return false; }
};

// A pointer into an area of slots reads and writes either part, moves
// across them within its bounds, collapses chains inside the area and
// reports an offset past the area's end as one past a vector's.
TEST(ScriptVariant, PointerIntoAnAreaOfSlots)
{
    TwoPartArea area(2, 3);
    area.lower[0] = int32Value(10);
    area.lower[1] = int32Value(11);
    area.upper[0] = int32Value(12);
    ScriptVariant p;
    p.setPointer(&area, 1);
    EXPECT_EQ(p.pointer().area, &area);
    EXPECT_EQ(p.pointer().values, nullptr);
    EXPECT_EQ(p.pointer().maxOffset, 5u); // count -1: the area's size from the offset, as for a vector
    EXPECT_EQ(p.toInt32(), 11);
    const int reads = area.outsideReads;
    EXPECT_GT(reads, 0);
    p.offsetPointer(1);
    EXPECT_EQ(&p.deref(), &area.upper[0]);
    EXPECT_EQ(area.outsideReads, reads) << "the inline part is read in place";
    p.deref().setValue(20);
    EXPECT_EQ(area.upper[0].toInt32(), 20);
    EXPECT_EQ(domainErrorOf([&] { p.deref(3); }), "Too large AddressPtr index!");
    EXPECT_EQ(domainErrorOf([&] { p.offsetPointer(3); }), "Too large AddressPtr index!");
    EXPECT_EQ(domainErrorOf([&] { p.offsetPointer(4); }), "Pointer has offset 6 with max offset 5");

    // A pointer in the area to a lower slot: a collapsing pointer to it
    // designates that slot, a copy keeps the area.
    area.upper[2].setPointer(&area, 0, 1);
    ScriptVariant q;
    q.setPointer(&area, 4);
    EXPECT_EQ(q.pointerOffset(), 0u);
    EXPECT_EQ(q.pointer().area, &area);
    const ScriptVariant copy = q;
    EXPECT_EQ(copy.pointer().area, &area);
    EXPECT_EQ(&copy.deref(), &area.lower[0]);
    EXPECT_EQ(domainErrorOf([&] { area.upper[1].setPointer(&area, 3, 1); }), "cyclic reference.");
}

TEST(ScriptVariant, OffsetBounds)
{
    std::vector<ScriptVariant> stack(6, int32Value(0));
    ScriptVariant p;
    p.setPointer(&stack, 2, 2, true);
    EXPECT_EQ(p.pointer().maxOffset, 3u);
    p.offsetPointer(1);
    EXPECT_EQ(p.pointerOffset(), 3u);
    p.offsetPointer(-1);
    EXPECT_EQ(p.pointerOffset(), 2u);
    EXPECT_EQ(domainErrorOf([&] { p.offsetPointer(2); }), "Pointer has offset 4 with max offset 3");

    ScriptVariant z;
    EXPECT_EQ(domainErrorOf([&] { z.setPointer(&stack, 1, 0, true); }),
              "Pointer has offset 1 with max offset 0");
    // Count 0 at offset 0 wraps to the largest bound: later offsets pass.
    z.setPointer(&stack, 0, 0, true);
    z.offsetPointer(5);
    EXPECT_EQ(z.pointerOffset(), 5u);

    ScriptVariant notPointer = int32Value(1);
    notPointer.offsetPointer(3);
    EXPECT_EQ(notPointer.type(), SVT_INT32);
}

// A value that owns nothing is copied in one block: a copy, by
// construction or by assignment over another plain value, keeps the tag,
// the changed flag, the scalar and a pointer's container, offset and bound.
TEST(ScriptVariant, PlainCopiesKeepEveryField)
{
    std::vector<ScriptVariant> stack(6, int32Value(0));
    ScriptVariant bounded;
    bounded.setPointer(&stack, 2, 2, true);
    bounded.setChanged(true);
    ScriptVariant wide;
    wide.setValue(std::int64_t{-5000000000}, SVT_INT64);
    wide.setChanged(true);
    ScriptVariant unchanged;
    unchanged.setValue(2.5, SVT_FLOAT64);
    for (const ScriptVariant *source : {&bounded, &wide, &unchanged}) {
        SCOPED_TRACE(source->toText(true));
        ScriptVariant assigned;
        assigned.setPointer(&stack, 5);
        assigned = *source;
        ScriptVariant constructed(*source);
        for (const ScriptVariant *copy : {&assigned, &constructed}) {
            EXPECT_EQ(copy->type(), source->type());
            EXPECT_EQ(copy->changed(), source->changed());
            EXPECT_EQ(copy->toText(true), source->toText(true));
            EXPECT_EQ(copy->pointerOffset(), source->pointerOffset());
            if (source->type() == SVT_POINTER) {
                EXPECT_EQ(copy->pointer().maxOffset, 3u);
                EXPECT_EQ(&copy->deref(), &stack[2]);
            }
        }
    }
}

// The one-word key equals a scalar tag exactly where the value is a plain
// scalar of it: whatever the changed flag, never for a pointer, a text or
// a character designation.
TEST(ScriptVariant, PlainKeyMatchesATagJustForPlainScalars)
{
    std::vector<ScriptVariant> stack(3, int32Value(7));
    ScriptVariant changed = int32Value(-1);
    changed.setChanged(true);
    ScriptVariant wide;
    wide.setValue(std::int64_t{-5000000000}, SVT_INT64);
    ScriptVariant pointer;
    pointer.setPointer(&stack, 1);
    ScriptVariant text;
    text.setValue(std::string("abc"), SVT_STRING);
    ScriptVariant character;
    character.setStringChar(text, 2);
    for (const ScriptVariant *v : {&stack[0], &changed, &wide, &pointer, &text, &character}) {
        SCOPED_TRACE(v->toText(true));
        EXPECT_EQ(v->plainKey() == std::uint64_t{v->type()}, v->plainScalarValue());
        for (std::uint64_t tag = SVT_BOOL; tag <= SVT_UINT64; ++tag)
            EXPECT_EQ(v->plainKey() == tag, v->plainScalarValue() && tag == v->type());
    }
    EXPECT_TRUE(changed.plainScalarValue());
    EXPECT_EQ(character.type(), SVT_STRING_CHAR);
}

// The one-word setters leave what the field setters leave, whatever the
// value held before: no flag, no character index, no bounds or parts of a
// pointer it was.
TEST(ScriptVariant, FreshSettersMatchTheFieldSetters)
{
    std::vector<ScriptVariant> stack(3, int32Value(7));
    TwoPartArea area(0, 4);
    for (int i = 0; i < 4; ++i)
        area.upper[static_cast<std::size_t>(i)] = int32Value(i);
    ScriptVariant pointer;
    pointer.setPointer(&stack, 1);
    pointer.setChanged(true);
    ScriptVariant intoArea;
    intoArea.setPlainPointer(&area, 2, 3);
    ScriptVariant changed = int32Value(-1);
    changed.setChanged(true);
    ScriptVariant wide;
    wide.setValue(std::int64_t{-5000000000}, SVT_INT64);
    for (const ScriptVariant *before : {&pointer, &intoArea, &changed, &wide}) {
        SCOPED_TRACE(before->toText(true));
        ScriptVariant fresh = *before, fields = *before;
        fresh.setFreshLint(-7000000000);
        fields.setPlainScalar(std::int64_t{-7000000000}, SVT_INT64);
        fields.setChanged(false);
        EXPECT_EQ(fresh.plainKey(), std::uint64_t{SVT_INT64});
        EXPECT_EQ(fresh.plainKey(), fields.plainKey());
        EXPECT_FALSE(fresh.changed());
        EXPECT_EQ(fresh.toText(true), fields.toText(true));
        EXPECT_EQ(fresh.pointer().offset, fields.pointer().offset);
        EXPECT_EQ(fresh.pointer().maxOffset, fields.pointer().maxOffset);
        EXPECT_EQ(fresh.pointer().area, nullptr);
        fresh = *before;
        fields = *before;
        fresh.setFreshPointer(&area, 1, 2);
        fields.setPlainPointer(&area, 1, 2);
        fields.setChanged(false);
        EXPECT_FALSE(fresh.changed());
        EXPECT_EQ(fresh.toText(true), fields.toText(true));
        EXPECT_EQ(fresh.pointerOffset(), 1u);
        EXPECT_EQ(fresh.pointer().maxOffset, 2u);
        EXPECT_EQ(&fresh.deref(), &area.upper[1]);
        EXPECT_EQ(fresh.toInt32(), 1);
    }
}

// The retag of a plain scalar leaves what the field setters leave: the new
// tag and scalar, the flag set, the parts, index and bounds still clear.
TEST(ScriptVariant, RetagOfAPlainScalarMatchesTheFieldSetters)
{
    ScriptVariant unchanged = int32Value(-1);
    ScriptVariant wide;
    wide.setValue(std::int64_t{-5000000000}, SVT_INT64);
    wide.setChanged(true);
    ScriptVariant truth;
    truth.setValue(true, SVT_BOOL);
    ScriptVariant real;
    real.setValue(2.5, SVT_FLOAT64);
    for (const ScriptVariant *before : {&unchanged, &wide, &truth, &real}) {
        SCOPED_TRACE(before->toText(true));
        ASSERT_TRUE(before->plainScalarValue());
        ScriptVariant retagged = *before, fields = *before;
        retagged.retagChangedScalar(std::int32_t{-123456}, SVT_INT32);
        fields.setPlainScalar(std::int32_t{-123456}, SVT_INT32);
        fields.setChanged(true);
        EXPECT_EQ(retagged.plainKey(), std::uint64_t{SVT_INT32});
        EXPECT_TRUE(retagged.changed());
        EXPECT_EQ(retagged.toText(true), fields.toText(true));
        EXPECT_EQ(retagged.plainScalar<std::int64_t>(), fields.plainScalar<std::int64_t>());
        EXPECT_EQ(retagged.pointer().offset, 0u);
        EXPECT_EQ(retagged.pointer().maxOffset, 0u);
    }
}

TEST(ScriptVariant, PointerToItselfIsRefusedAndChainsCollapse)
{
    std::vector<ScriptVariant> stack(3);
    EXPECT_EQ(domainErrorOf([&] { stack[1].setPointer(&stack, 1, 1, true); }), "cyclic reference.");

    stack[0] = int32Value(42);          // x
    stack[1].setPointer(&stack, 0, 1);  // slot holding a pointer to x
    ScriptVariant p;
    p.setPointer(&stack, 1, 1, true);
    EXPECT_EQ(p.pointerOffset(), 0u); // designates x directly
    EXPECT_EQ(&p.deref(0, 1), &stack[0]);

    ScriptVariant raw;
    raw.setPointer(&stack, 1, 1, false);
    EXPECT_EQ(raw.pointerOffset(), 1u);
    EXPECT_EQ(&raw.deref(0, 1), &stack[1]);
    EXPECT_EQ(&raw.deref(), &stack[0]);
    EXPECT_EQ(raw.toInt32(), 42);
}

TEST(ScriptVariant, CollapsedChainLeadingBackToItselfIsACycle)
{
    // slots[1] points at slots[0]; making slots[0] a collapsed pointer to
    // slots[1] would make it designate itself.
    std::vector<ScriptVariant> slots(2);
    slots[0] = int32Value(5);
    slots[1].setPointer(&slots, 0, 1, false);
    EXPECT_EQ(domainErrorOf([&] { slots[0].setPointer(&slots, 1, 1, true); }), "cyclic reference.");
    EXPECT_EQ(slots[0].type(), SVT_POINTER);

    // A value that already was a pointer is read before it changes: the
    // chain goes on through its old pointer.
    std::vector<ScriptVariant> other{int32Value(1)};
    slots[0].setPointer(&other, 0);
    slots[0].setPointer(&slots, 1, 1, true);
    EXPECT_EQ(&slots[0].deref(0, 1), &other[0]);
}

TEST(ScriptVariant, SetAddressOf)
{
    std::vector<ScriptVariant> stack(2);
    stack[0] = int32Value(5);
    stack[1].setPointer(&stack, 0, 1);
    ScriptVariant chain;
    chain.setPointer(&stack, 1, 1, false);

    ScriptVariant v = int32Value(1);
    v.setAddressOf(chain);
    EXPECT_TRUE(v.changed());
    EXPECT_EQ(v.pointerOffset(), 0u);
    EXPECT_EQ(&v.deref(0, 1), &stack[0]);

    ScriptVariant w;
    EXPECT_EQ(domainErrorOf([&] { w.setAddressOf(int32Value(3)); }),
              "trying to set address of non-pointer!");
    EXPECT_TRUE(w.changed());
}

TEST(ScriptVariant, CyclesOfUncollapsedPointersAreBoundedEverywhere)
{
    std::vector<ScriptVariant> slots(2);
    // Each points at the other; possible only without collapse and without
    // the target being a pointer yet.
    slots[0].setPointer(&slots, 1, 1, false);
    slots[1].setPointer(&slots, 0, 1, false);
    ScriptVariant &a = slots[0];

    EXPECT_EQ(domainErrorOf([&] { a.deref(); }), "cyclic reference.");
    EXPECT_EQ(domainErrorOf([&] { a.toInt32(); }), "cyclic reference.");
    EXPECT_EQ(domainErrorOf([&] { a.toString(); }), "cyclic reference.");
    EXPECT_EQ(domainErrorOf([&] { a.setValue(1); }), "cyclic reference.");
    EXPECT_EQ(domainErrorOf([&] { a.setValue(std::string("1")); }), "cyclic reference.");
    EXPECT_EQ(domainErrorOf([&] { a.assign(int32Value(1)); }), "cyclic reference.");
    EXPECT_EQ(domainErrorOf([&] { a.fromText("1"); }), "cyclic reference.");
    ScriptVariant b;
    EXPECT_EQ(domainErrorOf([&] { b.setAddressOf(a); }), "cyclic reference.");
    ScriptVariant c;
    EXPECT_EQ(domainErrorOf([&] { c.setPointer(&slots, 0, 1, true); }), "cyclic reference.");
    const std::string text = a.toText(true, false);
    EXPECT_NE(text.find("(CYCLIC REFERENCE)"), std::string::npos);
}

TEST(ScriptVariant, SelfReferringArrayPrintsOnce)
{
    std::vector<ScriptVariant> slots(1);
    slots[0].resizeArray(2);
    slots[0].element(0).setPointer(&slots, 0, 1, false);
    slots[0].element(1).setPointer(&slots, 0, 1, false);
    EXPECT_EQ(slots[0].toText(), "[ (CYCLIC REFERENCE), (CYCLIC REFERENCE) ]");
    EXPECT_EQ(slots[0].toText(true), "array: [ (CYCLIC REFERENCE), (CYCLIC REFERENCE) ]");

    // The same map seen twice side by side is no cycle.
    std::vector<ScriptVariant> shared(1);
    shared[0].member("k").setValue(1);
    ScriptVariant pair;
    pair.resizeArray(2);
    pair.element(0).setPointer(&shared, 0, 1);
    pair.element(1).setPointer(&shared, 0, 1);
    EXPECT_EQ(pair.toText(), "[ { k: 1 }, { k: 1 } ]");
}

TEST(ScriptVariant, StringCharacterDesignatesAndKeepsTheText)
{
    ScriptVariant s;
    s.setValue(std::string("hey"));
    ScriptVariant c;
    c.setStringChar(s, 1);
    EXPECT_EQ(c.type(), SVT_STRING_CHAR);
    EXPECT_EQ(c.charValue(), 'e');
    EXPECT_EQ(c.toText(), "e");

    ScriptVariant past;
    past.setStringChar(s, 3);
    EXPECT_FALSE(past.hasChar());
    past.setStringChar(s, -1);
    EXPECT_FALSE(past.hasChar());
    past.setStringChar(int32Value(7), 0);
    EXPECT_FALSE(past.hasChar());

    // A write through the character lands in the shared text.
    ScriptVariant share = s;
    c.assign(int32Value('a'));
    EXPECT_EQ(share.toString(), "hay");
    c.setValue(std::string("  z"));
    EXPECT_EQ(share.toString(), "hzy");

    // The source takes a new text and dies: the character still reads the
    // old text object, which it keeps alive.
    s.setValue(std::string("new"));
    share = ScriptVariant();
    s = ScriptVariant();
    EXPECT_EQ(c.charValue(), 'z');

    // Making a character of itself reads the text before the tag changes.
    ScriptVariant self;
    self.setValue(std::string("q"));
    self.setStringChar(self, 0);
    EXPECT_EQ(self.charValue(), 'q');
}

// A moved-from value keeps its kind and plain fields; its text, character
// source and elements went with the move, and it shares nothing any more.
TEST(ScriptVariant, MovedFromValueKeepsItsKindButOwnsNothing)
{
    ScriptVariant text;
    text.setValue(std::string("abc"));
    ScriptVariant sharer = text;
    ScriptVariant taken(std::move(text));
    EXPECT_EQ(text.type(), SVT_STRING);
    EXPECT_EQ(text.toString(), "");
    taken.assign(int32Value(7));
    EXPECT_EQ(sharer.toString(), "7");
    text.assign(int32Value(9));
    EXPECT_EQ(sharer.toString(), "7");
    EXPECT_EQ(text.toString(), "9");

    ScriptVariant array;
    array.appendElement(int32Value(1));
    ScriptVariant array2 = std::move(array);
    EXPECT_EQ(array.type(), SVT_ARRAY);
    EXPECT_EQ(array.arraySize(), 0u);
    EXPECT_EQ(array2.element(0).toInt32(), 1);

    ScriptVariant c;
    c.setStringChar(sharer, 0);
    ScriptVariant c2;
    c2 = std::move(c);
    EXPECT_EQ(c.type(), SVT_STRING_CHAR);
    EXPECT_FALSE(c.hasChar());
    EXPECT_EQ(c2.charValue(), '7');

    ScriptVariant number = int32Value(4);
    ScriptVariant number2 = std::move(number);
    EXPECT_EQ(number.toInt32(), 4);
    EXPECT_EQ(number2.toInt32(), 4);
}

// Scalar, pointer part and character designation are one storage: what one
// kind wrote is never read as another's.
TEST(ScriptVariant, ScalarPointerAndCharacterShareOneStorage)
{
    ScriptVariant v = int32Value(5);
    EXPECT_EQ(domainErrorOf([&] { v.convertTo(SVT_POINTER); }), "No valid container found!");
    EXPECT_EQ(v.pointer().values, nullptr);
    EXPECT_EQ(v.pointer().refs, nullptr);
    EXPECT_EQ(v.directTarget(), nullptr);

    std::vector<ScriptVariant> stack{int32Value(65)};
    ScriptVariant p;
    p.setPointer(&stack, 0);
    p.convertTo(SVT_STRING_CHAR);
    EXPECT_FALSE(p.hasChar());
    EXPECT_EQ(p.toText(), "");

    ScriptVariant s;
    s.setValue(std::string("xy"));
    ScriptVariant c;
    c.setStringChar(s, 1);
    EXPECT_EQ(domainErrorOf([&] { c.convertTo(SVT_POINTER); }), "No valid container found!");
    EXPECT_EQ(c.pointer().values, nullptr);
    EXPECT_EQ(c.pointerOffset(), 0u);
    c.setValue(3, SVT_INT32);
    EXPECT_TRUE(c.plainScalarValue());
    EXPECT_EQ(c.toInt32(), 3);
}

TEST(ScriptVariant, DetachedTextTakesCharacterWritesAlone)
{
    ScriptVariant s;
    s.setValue(std::string("ab"));
    ScriptVariant copy = s;
    s.detachText();
    ScriptVariant c;
    c.setStringChar(s, 1);
    c.assign(int32Value('x'));
    EXPECT_EQ(s.toString(), "ax");
    EXPECT_EQ(copy.toString(), "ab");
    // A text no other value holds is kept as it is.
    c = ScriptVariant();
    const std::string *own = s.stringText();
    s.detachText();
    EXPECT_EQ(s.stringText(), own);
}

// Appending gives what assigning the sum gives: the copies sharing the
// text and a character taken from it keep the text they had.
TEST(ScriptVariant, AppendedTextLeavesItsSharersAlone)
{
    ScriptVariant s;
    s.setValue(std::string("ab"));
    ScriptVariant copy = s;
    ScriptVariant c;
    c.setStringChar(copy, 1);
    ASSERT_TRUE(s.plainText());
    s.appendText("cd");
    EXPECT_EQ(s.toString(), "abcd");
    EXPECT_EQ(copy.toString(), "ab");
    EXPECT_EQ(c.charValue(), 'b');
    // Once its own, the text grows where it is.
    const std::string *own = s.stringText();
    s.appendText(*own);
    EXPECT_EQ(s.stringText(), own);
    EXPECT_EQ(s.toString(), "abcdabcd");
    ScriptVariant empty;
    empty.setValue(std::string());
    empty.appendText("x");
    EXPECT_EQ(empty.toString(), "x");
    EXPECT_FALSE(int32Value(1).plainText());
    EXPECT_FALSE(c.plainText());
}

TEST(ScriptVariant, EqualityByKind)
{
    struct Case
    {
        const char *name;
        ScriptVariant a;
        ScriptVariant b;
        bool equal;
    };
    auto make = [](auto v, std::uint8_t tag) {
        ScriptVariant s;
        s.setValue(v, tag);
        return s;
    };
    std::vector<ScriptVariant> slots(1, int32Value(1));
    ScriptVariant p;
    p.setPointer(&slots, 0);
    ScriptVariant text1 = make(std::string("abc"), SVT_STRING);
    ScriptVariant c1, c2, cnull;
    c1.setStringChar(text1, 0);
    c2.setStringChar(make(std::string("xa"), SVT_STRING), 1);
    const Case cases[] = {
        {"bool", make(true, SVT_BOOL), make(1, SVT_BOOL), true},
        {"int8 vs uint8 never", make(1, SVT_INT8), make(1, SVT_UINT8), false},
        {"float", make(0.5, SVT_FLOAT32), make(0.5f, SVT_FLOAT32), true},
        {"float NaN", make(std::nan(""), SVT_FLOAT32), make(std::nan(""), SVT_FLOAT32), false},
        {"double NaN", make(std::nan(""), SVT_FLOAT64), make(std::nan(""), SVT_FLOAT64), false},
        {"int16", make(-2, SVT_INT16), make(-2, SVT_INT16), true},
        {"uint32", make(7, SVT_UINT32), make(8, SVT_UINT32), false},
        {"int64", make(-9, SVT_INT64), make(-9, SVT_INT64), true},
        {"text", text1, make(std::string("abc"), SVT_STRING), true},
        {"text differs", text1, make(std::string("abd"), SVT_STRING), false},
        {"chars", c1, c2, true},
        {"null char", cnull, cnull, false},
        {"pointer", p, p, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
}
