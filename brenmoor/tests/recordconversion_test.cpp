/*
 * Checks how a received tag or message structure turns into the library's own record. Each
 * conversion test fills a CORBA structure in memory, converts it into a target and compares the
 * target's members, so no server takes part. Some targets hold other values beforehand, which
 * tells a member that the conversion overwrites from one that it leaves alone.
 */
#include "brenmoor/recordconversion.h"

#include <gtest/gtest.h>

using Korvex::CMessageBase;
using Korvex::TTag;

namespace {

// Leaves `value` empty: the test inserts one itself and may choose a type that does not fit
// `valueType`.
KORVEX_ORB::TagsValue tagsValue(CORBA::ULong uid, CORBA::Octet tagType, CORBA::Octet valueType)
{
    KORVEX_ORB::TagsValue v;
    v.time = 1700000000123456LL;
    v.timeInvalid = false;
    v.uid = uid;
    v.quality = 192;
    v.tagType = tagType;
    v.valueType = valueType;
    return v;
}

// Code 7 goes with the CORBA long inserted here; the tests read it back as SVT_INT32.
KORVEX_ORB::MessageParam param(const char *name, CORBA::Long value)
{
    KORVEX_ORB::MessageParam p;
    p.name = name;
    p.valueType = 7;
    p.value <<= value;
    return p;
}

TEST(ConvertTagsValue, FillsTheReceivedFieldsAndKeepsTheOthers)
{
    KORVEX_ORB::TagsValue in = tagsValue(4711, 8, 7);
    in.value <<= CORBA::Long(-5);
    TTag tag;
    // Values put in beforehand, to be found unchanged after the conversion.
    tag.aux1 = 99;
    tag.aux4 = 2.5;
    tag.aux6 = false;
    Korvex::convertTagsValue(in, tag);
    EXPECT_EQ(tag.uid, 4711u);
    EXPECT_EQ(tag.time.microseconds, 1700000000123456LL);
    EXPECT_TRUE(tag.time.isValid());
    EXPECT_EQ(tag.quality, 192);
    EXPECT_EQ(tag.value.type(), SVT_INT32);
    EXPECT_EQ(tag.value.toInt32(), -5);
    // The declared type comes from tagType, independent of the value's code.
    EXPECT_EQ(tag.valueType, 8u);
    EXPECT_EQ(tag.aux1, 99u);
    // Not set above: 256 is what a new TTag is expected to hold, still there afterwards.
    EXPECT_EQ(tag.aux2, 256u);
    EXPECT_EQ(tag.aux4, 2.5);
    EXPECT_FALSE(tag.aux6);
}

TEST(ConvertTagsValue, InvalidTimeStillCarriesItsMicroseconds)
{
    KORVEX_ORB::TagsValue in = tagsValue(1, 2, 2);
    in.value <<= CORBA::Double(0.5);
    in.timeInvalid = true;
    TTag tag;
    // Set to valid first, so that the false below can only come from the conversion.
    tag.time.setValid(true);
    Korvex::convertTagsValue(in, tag);
    EXPECT_FALSE(tag.time.isValid());
    EXPECT_EQ(tag.time.microseconds, 1700000000123456LL);
}

TEST(ConvertTagsValue, UnreadableCodeLeavesTheValueUndefinedButKeepsTagType)
{
    // The value inserted is an ordinary long each time; the code alone makes it unreadable.
    for (CORBA::Octet code : {CORBA::Octet(11), CORBA::Octet(13), CORBA::Octet(200)}) {
        KORVEX_ORB::TagsValue in = tagsValue(1, 7, code);
        in.value <<= CORBA::Long(12);
        TTag tag;
        // An old value, so that SVT_UNDEFINED shows it was cleared and not just never set.
        tag.value.setValue(std::int32_t(3), SVT_INT32);
        Korvex::convertTagsValue(in, tag);
        EXPECT_EQ(tag.value.type(), SVT_UNDEFINED) << int(code);
        EXPECT_EQ(tag.valueType, 7u) << int(code);
    }
}

TEST(ConvertMessageItem, FillsEveryMemberAndMarksTimesValid)
{
    KORVEX_ORB::MessageItem item;
    item.id = 17;
    item.kind = KORVEX_ORB::MessageKind4;
    // A negative time counts as valid too: -1 must arrive as -1 with isValid() true.
    item.time1 = -1;
    item.time2 = 1700000000000001LL;
    item.params.length(1);
    item.params[0] = param("level", 3);
    CMessageBase message;
    Korvex::convertMessageItem(item, message);
    EXPECT_EQ(message.id, 17u);
    EXPECT_EQ(message.kind, 4);
    EXPECT_TRUE(message.time1.isValid());
    EXPECT_EQ(message.time1.microseconds, -1);
    EXPECT_TRUE(message.time2.isValid());
    EXPECT_EQ(message.time2.microseconds, 1700000000000001LL);
    ASSERT_EQ(message.params.size(), 1u);
    EXPECT_EQ(message.params[0].first, "level");
    EXPECT_EQ(message.params[0].second.type(), SVT_INT32);
    EXPECT_EQ(message.params[0].second.toInt32(), 3);
}

// Of the four parameters the second has no name and goes; values 1, 3 and 4 stay in the order
// sent, with "a" twice. Parameters are therefore a list and not a map by name.
TEST(ConvertMessageItem, DropsNamelessParametersAndKeepsRepeatedNamesInOrder)
{
    KORVEX_ORB::MessageItem item;
    item.id = 1;
    item.kind = KORVEX_ORB::MessageKind0;
    item.time1 = 0;
    item.time2 = 0;
    item.params.length(4);
    item.params[0] = param("a", 1);
    item.params[1] = param("", 2);
    item.params[2] = param("a", 3);
    item.params[3] = param("b", 4);
    CMessageBase message;
    // An entry from earlier use of the record. The size of 3 below shows that the conversion
    // replaces the list instead of appending to it.
    message.params.emplace_back("stale", ScriptVariant(SVT_INT32));
    Korvex::convertMessageItem(item, message);
    ASSERT_EQ(message.params.size(), 3u);
    EXPECT_EQ(message.params[0].first, "a");
    EXPECT_EQ(message.params[0].second.toInt32(), 1);
    EXPECT_EQ(message.params[1].first, "a");
    EXPECT_EQ(message.params[1].second.toInt32(), 3);
    EXPECT_EQ(message.params[2].first, "b");
    EXPECT_EQ(message.params[2].second.toInt32(), 4);
}

TEST(CMessageBase, StartsWithInvalidZeroTimesAndNoParameters)
{
    CMessageBase message;
    EXPECT_EQ(message.time1.microseconds, 0);
    EXPECT_FALSE(message.time1.isValid());
    EXPECT_EQ(message.time2.microseconds, 0);
    EXPECT_FALSE(message.time2.isValid());
    EXPECT_TRUE(message.params.empty());
}

} // namespace
