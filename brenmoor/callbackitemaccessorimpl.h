#pragma once

#include "brenmoor/brenmoorexport.h"
#include "brenmoor/idl/KorvexServer.hh"
#include "tagcommon/ttag.h"

#include <boost/function.hpp>
#include <boost/signals2/signal.hpp>

#include <vector>

// The servant the server pushes tag values to. Each onNewTags call (on one
// of the ORB's dispatch threads) becomes one emission of the whole batch as
// tag records, also for an empty batch; the server's call returns once the
// slots have. A slot that throws fails the server's call. Reference counted
// through the servant base: once activated, the POA owns it.
class BRENMOOR_EXPORT CallbackItemAccessorImpl : public POA_KORVEX_ORB::CallBackItemsAccessor
{
public:
    CallbackItemAccessorImpl();
    // Disconnects every subscriber.
    ~CallbackItemAccessorImpl() override;

    boost::signals2::connection SubscribeOnNewItem(boost::function<void(const std::vector<Korvex::TTag> &)> slot);
    void UnsubscribeOnNewItem(boost::signals2::connection connection);

    void onNewTags(const KORVEX_ORB::SeqTagsValue &tags) override;

private:
    boost::signals2::signal<void(const std::vector<Korvex::TTag> &)> newItems_;
};
