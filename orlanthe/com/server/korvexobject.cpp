#include "orlanthe/com/server/korvexobject.h"

#include "orlanthe/com/platform/ansitext.h"
#include "orlanthe/com/server/tagconnector.h"
#include "orlanthe/connection/grpcmainobjectsingleton.h"

#include <mutex>

using Korvex::GrpcMainObjectSingleton;

namespace {

constexpr LONG kCollectionId = 1;

GrpcMainObjectSingleton &connection()
{
    return GrpcMainObjectSingleton::getInstance();
}

} // namespace

struct CKorvexObject::HandlerState
{
    std::mutex mutex;
    // Cleared when the object starts its final release.
    CKorvexObject *owner = nullptr;
};

CKorvexObject::CKorvexObject(IUnknown *outer)
    : ComObjectRoot(outer), events_(controllingUnknown(), DIID__IKorvexObjectEvents),
      handlers_(std::make_shared<HandlerState>())
{
    handlers_->owner = this;
}

HRESULT CKorvexObject::finalConstruct()
{
    IUnknown *inner = nullptr;
    if (FAILED(ComObjectRoot::createInstance<CTagConnector>(controllingUnknown(), IID_IUnknown,
                                                            reinterpret_cast<void **>(&inner))))
        return E_FAIL;
    connectorUnknown_ = inner;
    // The inner object answers for this one; its interface pointers count
    // on us, so the plain pointer is taken without a reference.
    ITagConnector *connector = nullptr;
    if (FAILED(inner->QueryInterface(IID_ITagConnector, reinterpret_cast<void **>(&connector))))
        return E_FAIL;
    connector_ = static_cast<CTagConnector *>(connector);
    connector->Release();
    try {
        // Every new object starts from an empty list; a live connection stays.
        connection().ClearIPToConnectionList();
    } catch (...) {
        return E_FAIL;
    }
    return S_OK;
}

void CKorvexObject::dropSubscriptions()
{
    for (boost::signals2::connection &c : connections_)
        c.disconnect();
    connections_.clear();
}

void CKorvexObject::finalRelease()
{
    {
        // From here no slot reaches this object; a connect or disconnect
        // slot already running holds the connection's lock, which the
        // calls below wait for, and a tags slot holds a reference.
        std::lock_guard<std::mutex> guard(handlers_->mutex);
        handlers_->owner = nullptr;
    }
    try {
        dropSubscriptions();
        connection().RemoveRef();
        // Lets the other objects hear that this one left; the control
        // thread connects again in a later cycle.
        connection().disconnect("connection error");
    } catch (...) {
    }
    if (connectorUnknown_)
        connectorUnknown_->Release();
    connectorUnknown_ = nullptr;
    connector_ = nullptr;
}

IUnknown *CKorvexObject::findInterface(REFIID iid)
{
    if (iid == IID_IKorvexObject || iid == IID_IDispatch)
        return static_cast<IKorvexObject *>(this);
    if (iid == IID_IConnectionPointContainer)
        return static_cast<IConnectionPointContainer *>(this);
    return nullptr;
}

HRESULT CKorvexObject::queryDelegated(REFIID iid, void **out)
{
    if (iid == IID_ITagConnector && connectorUnknown_)
        return connectorUnknown_->QueryInterface(iid, out);
    return E_NOINTERFACE;
}

HRESULT CKorvexObject::AddPLC_IP(BSTR IP)
{
    try {
        connection().AddIPToConnectionList(AnsiText::fromBstr(IP));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CKorvexObject::StartPLCConnection()
{
    try {
        GrpcMainObjectSingleton &shared = connection();
        // One unit of the user count per object, matching the one unit
        // its release gives back.
        if (!counted_) {
            shared.AddRef();
            counted_ = true;
        }
        // A repeated start replaces this object's subscriptions, so each
        // notice reaches it once.
        dropSubscriptions();

        std::shared_ptr<HandlerState> state = handlers_;
        // Connect and disconnect run with the connection's lock held, and
        // release waits for that lock before the object goes.
        auto onConnect = [state](const std::string &address) {
            CKorvexObject *owner = nullptr;
            {
                std::lock_guard<std::mutex> guard(state->mutex);
                owner = state->owner;
            }
            if (owner) {
                try {
                    owner->events_.fire(DISPID_OnConnect, {EventArgument::text(address)});
                } catch (...) {
                }
            }
            return true;
        };
        auto onDisconnect = [state](const std::string &address, const std::string &reason) {
            CKorvexObject *owner = nullptr;
            {
                std::lock_guard<std::mutex> guard(state->mutex);
                owner = state->owner;
            }
            if (owner) {
                try {
                    owner->events_.fire(DISPID_OnDisconnect,
                                        {EventArgument::text(address), EventArgument::text(reason)});
                } catch (...) {
                }
            }
        };
        // Tags run without the lock: the slot keeps the object alive with a
        // reference of its own. Dropping that reference may be the object's
        // last; the connection then stops from the stream thread, which it
        // lets go rather than wait for itself.
        auto onTags = [state](const std::vector<Korvex::TTag> &batch) {
            CKorvexObject *owner = nullptr;
            {
                std::lock_guard<std::mutex> guard(state->mutex);
                if (state->owner && state->owner->tryAddRef())
                    owner = state->owner;
            }
            if (!owner)
                return;
            try {
                owner->connector_->pushBatch(batch);
                owner->events_.fire(DISPID_OnChangeTags, {EventArgument::number(kCollectionId)});
            } catch (...) {
            }
            owner->releaseOwn();
        };

        boost::signals2::connection connectConnection;
        boost::signals2::connection disconnectConnection;
        try {
            shared.Start(onConnect, onDisconnect, connectConnection, disconnectConnection);
        } catch (...) {
            connections_.push_back(connectConnection);
            connections_.push_back(disconnectConnection);
            throw;
        }
        connections_.push_back(connectConnection);
        connections_.push_back(disconnectConnection);
        connections_.push_back(shared.SubscribeOnTags(onTags));
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CKorvexObject::ConnectToMasterOnly(VARIANT_BOOL flag)
{
    try {
        connection().ConnectToMasterOnly(flag != 0);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CKorvexObject::SetCorbaInitPort(LONG port)
{
    try {
        connection().SetPort(port);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CKorvexObject::StopPLCConnection()
{
    try {
        // Subscriptions and the user count stay: a later start resumes.
        connection().Stop();
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}
