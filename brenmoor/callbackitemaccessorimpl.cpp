/*
 * Hands each batch of tag values pushed by the server to the subscribed slots, after turning it
 * into the library's own records.
 */
#include "brenmoor/callbackitemaccessorimpl.h"

#include "brenmoor/recordconversion.h"
#include "brenmoor/unsubscribe.h"

CallbackItemAccessorImpl::CallbackItemAccessorImpl() = default;

CallbackItemAccessorImpl::~CallbackItemAccessorImpl()
{
    newItems_.disconnect_all_slots();
}

boost::signals2::connection
CallbackItemAccessorImpl::SubscribeOnNewItem(boost::function<void(const std::vector<Korvex::TTag> &)> slot)
{
    return newItems_.connect(slot, boost::signals2::at_back);
}

void CallbackItemAccessorImpl::UnsubscribeOnNewItem(boost::signals2::connection connection)
{
    unsubscribeConnection(connection);
}

void CallbackItemAccessorImpl::onNewTags(const KORVEX_ORB::SeqTagsValue &tags)
{
    // Sized up front, so that tags[i] lands in batch[i] and the received order is kept.
    std::vector<Korvex::TTag> batch(tags.length());
    for (CORBA::ULong i = 0; i < tags.length(); ++i)
        Korvex::convertTagsValue(tags[i], batch[i]);
    newItems_(batch);
}
