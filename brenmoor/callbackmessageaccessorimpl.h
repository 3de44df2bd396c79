#pragma once

#include "brenmoor/brenmoorexport.h"
#include "brenmoor/cmessagebase.h"
#include "brenmoor/idl/KorvexServer.hh"

#include <boost/function.hpp>
#include <boost/signals2/signal.hpp>

// The servant the server pushes messages to. Each message of an
// OnNewMessage call (on an ORB dispatch thread) is emitted on its own, in
// order; an empty call emits nothing. A slot that throws ends the call:
// the messages before it were delivered, the later ones are not. Reference
// counted through the servant base: once activated, the POA owns it.
class BRENMOOR_EXPORT CallbackMessageAccessorImpl : public POA_KORVEX_ORB::CallBackMessageAccessor
{
public:
    CallbackMessageAccessorImpl();
    // Disconnects every subscriber.
    ~CallbackMessageAccessorImpl() override;

    boost::signals2::connection SubscribeOnNewMessage(boost::function<void(const Korvex::CMessageBase &)> slot);
    void UnsubscribeOnNewMessage(boost::signals2::connection connection);

    void OnNewMessage(const KORVEX_ORB::SeqMessages &messages) override;

private:
    boost::signals2::signal<void(const Korvex::CMessageBase &)> newMessage_;
};
