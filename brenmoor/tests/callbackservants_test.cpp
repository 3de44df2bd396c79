// The callback servants called directly, as the ORB's dispatch would.
#include "brenmoor/callbackitemaccessorimpl.h"
#include "brenmoor/callbackmessageaccessorimpl.h"
#include "brenmoor/combineresultand.h"

#include <gtest/gtest.h>

#include <boost/signals2/signal.hpp>

#include <stdexcept>

namespace {

// The plain members of an IDL struct have no default values, so each is set here before a servant
// converts the message.
KORVEX_ORB::MessageItem message(CORBA::ULong id)
{
    KORVEX_ORB::MessageItem m;
    m.id = id;
    m.kind = KORVEX_ORB::MessageKind1;
    m.time1 = 0;
    m.time2 = 0;
    return m;
}

// An empty sequence must still reach the subscriber as one empty batch. The uids run 2, 1, so a
// conversion that sorted by uid would be noticed.
TEST(CallbackItemAccessorImpl, EmptyBatchIsEmittedOnceAndOrderIsKept)
{
    // Servants are reference counted: new gives the first reference, and _remove_ref() at the end
    // drops it and deletes the servant.
    auto *servant = new CallbackItemAccessorImpl;
    std::vector<std::vector<Korvex::TTag>> seen;
    servant->SubscribeOnNewItem([&](const std::vector<Korvex::TTag> &batch) { seen.push_back(batch); });
    servant->onNewTags(KORVEX_ORB::SeqTagsValue());
    KORVEX_ORB::SeqTagsValue tags;
    tags.length(2);
    // Gives both elements defined values for the fields the conversion reads; the lines below then
    // set what differs.
    for (CORBA::ULong i = 0; i < 2; ++i) {
        tags[i].time = 0;
        tags[i].timeInvalid = false;
        tags[i].quality = 0;
        tags[i].tagType = 16;
    }
    tags[0].uid = 2;
    // Code 11 has no readable value, so the any stays empty and the result is undefined, while the
    // declared type 3 must still arrive in valueType.
    tags[0].valueType = 11;
    tags[0].tagType = 3;
    tags[1].uid = 1;
    tags[1].valueType = 7;
    tags[1].value <<= CORBA::Long(9);
    servant->onNewTags(tags);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].empty());
    ASSERT_EQ(seen[1].size(), 2u);
    EXPECT_EQ(seen[1][0].uid, 2u);
    EXPECT_EQ(seen[1][0].value.type(), SVT_UNDEFINED);
    EXPECT_EQ(seen[1][0].valueType, 3u);
    EXPECT_EQ(seen[1][1].value.toInt32(), 9);
    servant->_remove_ref();
}

TEST(CallbackItemAccessorImpl, DestroyingTheServantDisconnectsItsSubscribers)
{
    auto *servant = new CallbackItemAccessorImpl;
    boost::signals2::connection c = servant->SubscribeOnNewItem([](const std::vector<Korvex::TTag> &) {});
    EXPECT_TRUE(c.connected());
    // Drops the last reference, which destroys the servant and the signal inside it; the
    // connection object outlives both and may still be asked.
    servant->_remove_ref();
    EXPECT_FALSE(c.connected());
}

// Unlike the tag servant, this one emits once per message, so an empty sequence causes no call.
// Two messages give the ids 4 and 5, and after unsubscribing the same sequence adds nothing.
TEST(CallbackMessageAccessorImpl, EachMessageOnItsOwnAndNoneForAnEmptyCall)
{
    auto *servant = new CallbackMessageAccessorImpl;
    std::vector<CORBA::ULong> ids;
    boost::signals2::connection c =
        servant->SubscribeOnNewMessage([&](const Korvex::CMessageBase &m) { ids.push_back(m.id); });
    servant->OnNewMessage(KORVEX_ORB::SeqMessages());
    EXPECT_TRUE(ids.empty());
    KORVEX_ORB::SeqMessages messages;
    messages.length(2);
    messages[0] = message(4);
    messages[1] = message(5);
    servant->OnNewMessage(messages);
    EXPECT_EQ(ids, (std::vector<CORBA::ULong>{4, 5}));
    servant->UnsubscribeOnNewMessage(c);
    servant->OnNewMessage(messages);
    EXPECT_EQ(ids.size(), 2u);
    servant->_remove_ref();
}

// The exception passes through the signal to whoever called OnNewMessage. Message 1 has been
// delivered by then, message 2 throws before its id is stored, and message 3 is not emitted.
TEST(CallbackMessageAccessorImpl, ThrowingSubscriberStopsTheCallAfterTheEarlierMessages)
{
    auto *servant = new CallbackMessageAccessorImpl;
    std::vector<CORBA::ULong> ids;
    servant->SubscribeOnNewMessage([&](const Korvex::CMessageBase &m) {
        if (m.id == 2)
            throw std::runtime_error("subscriber failed");
        ids.push_back(m.id);
    });
    KORVEX_ORB::SeqMessages messages;
    messages.length(3);
    messages[0] = message(1);
    messages[1] = message(2);
    messages[2] = message(3);
    EXPECT_THROW(servant->OnNewMessage(messages), std::runtime_error);
    EXPECT_EQ(ids, std::vector<CORBA::ULong>{1});
    servant->_remove_ref();
}

// Signals2 runs a slot only when the combiner reads its result, so a combiner that stops reading
// also keeps the later slots from being called.
TEST(CombineResultAND, FalseWithoutSlotsAndStopsAtTheFirstRefusal)
{
    boost::signals2::signal<bool(int), combineResultAND> signal;
    // No slot has agreed yet, so the answer is false rather than the true an empty conjunction
    // would give.
    EXPECT_FALSE(signal(0));
    std::vector<int> called;
    signal.connect([&](int) { called.push_back(1); return true; });
    signal.connect([&](int) { called.push_back(2); return false; });
    signal.connect([&](int) { called.push_back(3); return true; });
    EXPECT_FALSE(signal(0));
    // Slots run in the order they were connected: the second refuses, so the third leaves no
    // trace.
    EXPECT_EQ(called, (std::vector<int>{1, 2}));
    signal.disconnect_all_slots();
    signal.connect([](int) { return true; });
    EXPECT_TRUE(signal(0));
}

} // namespace
