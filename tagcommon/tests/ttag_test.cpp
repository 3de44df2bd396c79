/*
 * Pins the default field values of TTag and checks that both ways of copying carry each field
 * over. One helper fills a tag, another compares two of them field by field. The copy tests then
 * change the copy's value and look at the source, which shows that the two share no value storage.
 */
#include "tagcommon/ttag.h"

#include <gtest/gtest.h>

using Korvex::TTag;

namespace {

// The variant is compared by type tag and by text, so an int 5 and a string "5" would count as
// different.
void expectSameFields(const TTag &a, const TTag &b)
{
    EXPECT_EQ(a.uid, b.uid);
    EXPECT_EQ(a.aux1, b.aux1);
    EXPECT_EQ(a.aux2, b.aux2);
    EXPECT_EQ(a.value.type(), b.value.type());
    EXPECT_EQ(a.value.toString(), b.value.toString());
    EXPECT_EQ(a.time.microseconds, b.time.microseconds);
    EXPECT_EQ(a.time.invalid, b.time.invalid);
    EXPECT_EQ(a.quality, b.quality);
    EXPECT_EQ(a.valueType, b.valueType);
    EXPECT_EQ(a.aux3, b.aux3);
    EXPECT_EQ(a.aux4, b.aux4);
    EXPECT_EQ(a.aux5, b.aux5);
    EXPECT_EQ(a.aux6, b.aux6);
}

// Each field gets something other than its default, for example aux2 2 instead of 256 and aux6
// false instead of true, so a field forgotten while copying shows up in the comparison.
TTag stringTag()
{
    TTag tag;
    tag.uid = 42;
    tag.aux1 = 1;
    tag.aux2 = 2;
    tag.value.setValue(std::string("pump on"));
    tag.time = Korvex::TagTime(true);
    tag.quality = 192;
    tag.valueType = 12;
    tag.aux3 = 3;
    tag.aux4 = 4.5;
    tag.aux5 = -5.5;
    tag.aux6 = false;
    return tag;
}

} // namespace

TEST(TTag, DefaultHoldsTheDefaults)
{
    TTag tag;
    EXPECT_EQ(tag.uid, 0u);
    EXPECT_EQ(tag.aux1, 0u);
    EXPECT_EQ(tag.aux2, 256u);
    EXPECT_EQ(tag.value.type(), SVT_UNDEFINED);
    EXPECT_EQ(tag.time.microseconds, 0);
    EXPECT_TRUE(tag.time.invalid);
    EXPECT_EQ(tag.quality, 32);
    EXPECT_EQ(tag.valueType, 16u);
    EXPECT_EQ(tag.aux3, 0u);
    EXPECT_EQ(tag.aux4, 1.0);
    EXPECT_EQ(tag.aux5, 0.0);
    EXPECT_TRUE(tag.aux6);
}

TEST(TTag, CopyConstructionCopiesEveryFieldAndOwnsItsValue)
{
    const TTag source = stringTag();
    TTag copy(source);
    expectSameFields(copy, source);

    copy.value.setValue(std::string("pump off"));
    EXPECT_EQ(source.value.toString(), "pump on");
    EXPECT_EQ(copy.value.toString(), "pump off");
}

TEST(TTag, CopyAssignmentCopiesEveryFieldAndOwnsItsValue)
{
    const TTag source = stringTag();
    TTag copy;
    copy = source;
    expectSameFields(copy, source);

    copy.value.setValue(std::int32_t(7));
    EXPECT_EQ(source.value.type(), SVT_STRING);
    EXPECT_EQ(source.value.toString(), "pump on");
}

TEST(TTag, DeclaredTypeIsIndependentOfTheValuesOwnTag)
{
    TTag tag;
    tag.value.setValue(std::int32_t(5));
    EXPECT_EQ(tag.value.type(), SVT_INT32);
    EXPECT_EQ(tag.valueType, 16u);
    // The other direction: declaring a float type neither converts nor retags the int32 already
    // held.
    tag.valueType = SVT_FLOAT64;
    EXPECT_EQ(tag.value.type(), SVT_INT32);
}
