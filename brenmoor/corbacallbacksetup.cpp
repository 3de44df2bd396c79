// The callback set-up members of the connection singleton. They take no
// main lock (connect slots run with it held and may call them); the set-up
// lock keeps a concurrent disconnect from destroying the ORB and the
// references they work with.
#include "brenmoor/corbamainobjectsingleton.h"

#include "brenmoor/callbackitemaccessorimpl.h"
#include "brenmoor/callbackmessageaccessorimpl.h"
#include "brenmoor/corbaerrorreport.h"
#include "brenmoor/debugtrace.h"

#include <iostream>

// Returns the servant already set up, or creates one, activates it on the POA and registers it
// with the server's items interface. The pointer is not the caller's to release. A failure gives
// null and clears itemServant_, so the next call starts over with a new servant.
CallbackItemAccessorImpl *CorbaMainObjectSingleton::GetCallbackItemAccessor()
{
    std::lock_guard<std::recursive_mutex> guard(setupMutex_);
    if (itemServant_)
        return itemServant_;
    std::cerr << "CORBA  CoreClient::GetCallbackItemAccessor " << std::endl;
    bool ownCount = false;
    try {
        // Reference counts: creation gives 1, activate_object makes it 2, and the _remove_ref
        // below leaves the POA's 1. If activation throws, the catch block drops the 1 and the
        // servant is deleted; if a step soon after activation throws, it drops 2 to 1.
        itemServant_ = new CallbackItemAccessorImpl;
        ownCount = true;
        PortableServer::POA_var poa = GetPOA();
        PortableServer::ObjectId_var id = poa->activate_object(itemServant_);
        CORBA::Object_var reference = poa->id_to_reference(id);
        KORVEX_ORB::CallBackItemsAccessor_var callback = KORVEX_ORB::CallBackItemsAccessor::_narrow(reference);
        // TagSyncV2 is optional even on a V2 connection, so the choice goes by the reference and
        // not by idlVersion_.
        if (CORBA::is_nil(korvexServerV2_))
            itemsAccessor_ = korvexServer_->GetItemsInterface();
        else
            itemsAccessor_ = korvexServerV2_->GetItemsInterface();
        // The POA holds the servant from here on.
        ownCount = false;
        itemServant_->_remove_ref();
        // Comes last, because the server may call back as soon as it has the reference, and the
        // servant must be active by then.
        itemsAccessor_->SetCallBack(callback);
        return itemServant_;
    } catch (...) {
        reportCurrentException(true);
        writeDebugTrace("GetCallbackItemAccessor: item-accessor not created, IP=" + currentAddress_);
        // An activated servant stays with its POA; one never activated
        // goes with the creation's count.
        if (ownCount)
            itemServant_->_remove_ref();
        itemServant_ = nullptr;
        return nullptr;
    }
}

// Only prepares the servant; the server learns of it through SetCallbackToServ. Slots connected
// between the two calls are thus in place before the first message can come.
CallbackMessageAccessorImpl *CorbaMainObjectSingleton::GetCallbackMessageAccessor()
{
    std::lock_guard<std::recursive_mutex> guard(setupMutex_);
    if (messageServant_)
        return messageServant_;
    if (!connectMsgSocket())
        return nullptr;
    bool ownCount = false;
    try {
        // Fetched before the servant is made, so that a servant kept by this function implies an
        // accessor too; SetCallbackToServ relies on that.
        messageAccessor_ = messageServer_->GetMessagesInterface();
        messageServant_ = new CallbackMessageAccessorImpl;
        ownCount = true;
        PortableServer::POA_var poa = GetPOA();
        PortableServer::ObjectId_var id = poa->activate_object(messageServant_);
        ownCount = false;
        messageServant_->_remove_ref();
        return messageServant_;
    } catch (...) {
        reportCurrentException(true);
        if (ownCount)
            messageServant_->_remove_ref();
        messageServant_ = nullptr;
        return nullptr;
    }
}

// Does nothing until GetCallbackMessageAccessor has succeeded. A failure is only reported and the
// servant stays, so the call can be repeated.
void CorbaMainObjectSingleton::SetCallbackToServ()
{
    std::lock_guard<std::recursive_mutex> guard(setupMutex_);
    if (!messageServant_)
        return;
    try {
        PortableServer::POA_var poa = GetPOA();
        CORBA::Object_var reference = poa->servant_to_reference(messageServant_);
        KORVEX_ORB::CallBackMessageAccessor_var callback = KORVEX_ORB::CallBackMessageAccessor::_narrow(reference);
        messageAccessor_->SetCallBack(callback);
    } catch (...) {
        reportCurrentException(true);
    }
}

// Tries both locator generations, V2 first, without consulting idlVersion_; a query that throws
// counts as nil, so the fallback still runs.
bool CorbaMainObjectSingleton::connectMsgSocket()
{
    std::lock_guard<std::recursive_mutex> guard(setupMutex_);
    messageServer_ = QueryMessageServerV2();
    if (CORBA::is_nil(messageServer_))
        messageServer_ = QueryMessageServerV1();
    return !CORBA::is_nil(messageServer_);
}

KORVEX_ORB::MessageServer_var CorbaMainObjectSingleton::QueryMessageServerV2()
{
    try {
        std::lock_guard<std::recursive_mutex> guard(setupMutex_);
        CORBA::String_var ior = locatorV2_->GetServiceIOR("MessageServer");
        CORBA::Object_var object = objectFromIor(ior);
        return KORVEX_ORB::MessageServer::_narrow(object);
    } catch (...) {
        reportCurrentException();
        return KORVEX_ORB::MessageServer::_nil();
    }
}

KORVEX_ORB::MessageServer_var CorbaMainObjectSingleton::QueryMessageServerV1()
{
    try {
        std::lock_guard<std::recursive_mutex> guard(setupMutex_);
        CORBA::String_var ior = locatorV1_->GetMessageServerIOR();
        CORBA::Object_var object = objectFromIor(ior);
        return KORVEX_ORB::MessageServer::_narrow(object);
    } catch (...) {
        reportCurrentException();
        return KORVEX_ORB::MessageServer::_nil();
    }
}

// Asks the locator afresh on each call and, unlike the queries above, lets CORBA exceptions
// through to the caller. With idlVersion_ at 0 the answer is false without a remote call.
bool CorbaMainObjectSingleton::CheckMessageServerIsPresent() const
{
    std::lock_guard<std::recursive_mutex> guard(setupMutex_);
    CORBA::String_var ior;
    if (idlVersion_ == 2)
        ior = locatorV2_->GetServiceIOR("MessageServer");
    else if (idlVersion_ == 1)
        ior = locatorV1_->GetMessageServerIOR();
    else
        return false;
    return ior.in() && *ior.in();
}
