/*
 * Converts the messages the server pushes, one at a time, and emits each to the subscribed slots
 * before the next is converted.
 */
#include "brenmoor/callbackmessageaccessorimpl.h"

#include "brenmoor/recordconversion.h"
#include "brenmoor/unsubscribe.h"

CallbackMessageAccessorImpl::CallbackMessageAccessorImpl() = default;

CallbackMessageAccessorImpl::~CallbackMessageAccessorImpl()
{
    newMessage_.disconnect_all_slots();
}

boost::signals2::connection
CallbackMessageAccessorImpl::SubscribeOnNewMessage(boost::function<void(const Korvex::CMessageBase &)> slot)
{
    return newMessage_.connect(slot, boost::signals2::at_back);
}

void CallbackMessageAccessorImpl::UnsubscribeOnNewMessage(boost::signals2::connection connection)
{
    unsubscribeConnection(connection);
}

void CallbackMessageAccessorImpl::OnNewMessage(const KORVEX_ORB::SeqMessages &messages)
{
    for (CORBA::ULong i = 0; i < messages.length(); ++i) {
        // A new record each round starts with empty params, so no parameter of the previous
        // message can turn up in this one.
        Korvex::CMessageBase message;
        Korvex::convertMessageItem(messages[i], message);
        newMessage_(message);
    }
}
