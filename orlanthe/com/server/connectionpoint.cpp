/*
 * Keeps the sinks a host has advised and delivers events to them. Advise stores the interface it
 * gets from the sink, Unadvise empties that place, and fire and EnumConnections work from copies
 * made under mutex_. Each copy carries its own references, so a sink removed in the meantime stays
 * alive until the copy is done with it, and may still receive an event already under way.
 */
#include "orlanthe/com/server/connectionpoint.h"

#include "orlanthe/com/platform/ansitext.h"
#include "orlanthe/com/platform/iconnectionpointcontainer.h"
#include "orlanthe/com/server/connectionenumerator.h"

ConnectionPoint::ConnectionPoint(IUnknown *owner, REFIID source)
    : owner_(owner), source_(source)
{
}

ConnectionPoint::~ConnectionPoint()
{
    // Sinks that were never unadvised still hold the reference taken in Advise.
    for (IDispatch *sink : sinks_)
        if (sink)
            sink->Release();
}

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint)
        return E_NOINTERFACE;
    *out = static_cast<IConnectionPoint *>(this);
    AddRef();
    return S_OK;
}

ULONG ConnectionPoint::AddRef()
{
    // The point has no count of its own: a reference to it keeps the whole owning object alive.
    return owner_->AddRef();
}

ULONG ConnectionPoint::Release()
{
    return owner_->Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID *iid)
{
    if (!iid)
        return E_POINTER;
    *iid = source_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer **container)
{
    if (!container)
        return E_POINTER;
    return owner_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(container));
}

HRESULT ConnectionPoint::Advise(IUnknown *sink, DWORD *cookie)
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    if (!sink)
        return E_POINTER;
    IDispatch *events = nullptr;
    // The reference this query returns is the one the list keeps until Unadvise or the destructor
    // releases it.
    if (FAILED(sink->QueryInterface(source_, reinterpret_cast<void **>(&events))) || !events)
        return CONNECT_E_CANNOTCONNECT;
    std::lock_guard<std::mutex> guard(mutex_);
    std::size_t place = 0;
    // The first empty place is reused before the list grows: with places {A, empty, C} the new
    // sink goes to index 1 and gets cookie 2.
    while (place < sinks_.size() && sinks_[place])
        ++place;
    if (place == sinks_.size())
        sinks_.push_back(events);
    else
        sinks_[place] = events;
    *cookie = DWORD(place + 1);
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie)
{
    IDispatch *sink = nullptr;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Zero is tested first because cookie - 1 would wrap round for it.
        if (cookie == 0 || cookie > sinks_.size() || !sinks_[cookie - 1])
            return CONNECT_E_NOCONNECTION;
        sink = sinks_[cookie - 1];
        sinks_[cookie - 1] = nullptr;
    }
    // Outside the lock: the sink's release may call back into this point.
    sink->Release();
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections **connections)
{
    if (!connections)
        return E_POINTER;
    *connections = nullptr;
    std::vector<CONNECTDATA> live;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (std::size_t i = 0; i < sinks_.size(); ++i) {
            if (!sinks_[i])
                continue;
            // Taken under the lock, so that Unadvise cannot drop the last reference before this
            // one is counted. ConnectionEnumerator::create then takes these references over.
            sinks_[i]->AddRef();
            live.push_back(CONNECTDATA{sinks_[i], DWORD(i + 1)});
        }
    }
    return ConnectionEnumerator::create(std::move(live), connections);
}

std::size_t ConnectionPoint::connectionCount() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    std::size_t count = 0;
    for (IDispatch *sink : sinks_)
        count += sink ? 1 : 0;
    return count;
}

HRESULT ConnectionPoint::fire(DISPID event, const std::vector<EventArgument> &arguments)
{
    // Built once, last argument first, and shared by every sink.
    std::vector<VARIANT> values(arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // For arguments (a, b, c), a lands in values[2] and c in values[0], the order DISPPARAMS
        // requires.
        VARIANT &v = values[arguments.size() - 1 - i];
        VariantInit(&v);
        if (arguments[i].isText) {
            v.vt = VT_BSTR;
            v.bstrVal = AnsiText::toBstr(arguments[i].textValue);
        } else {
            v.vt = VT_I4;
            v.lVal = arguments[i].numberValue;
        }
    }

    std::vector<IDispatch *> snapshot;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // With the room reserved beforehand, push_back does not allocate after a reference has
        // been taken.
        snapshot.reserve(sinks_.size());
        for (IDispatch *sink : sinks_) {
            if (!sink)
                continue;
            sink->AddRef();
            snapshot.push_back(sink);
        }
    }

    HRESULT last = S_OK;
    for (IDispatch *sink : snapshot) {
        DISPPARAMS params{values.empty() ? nullptr : values.data(), nullptr, UINT(values.size()), 0};
        VARIANT result;
        VariantInit(&result);
        last = sink->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        // A sink's return value is not used, but it may own a string or an interface, so it is
        // freed before the next call.
        VariantClear(&result);
        sink->Release();
    }

    for (VARIANT &v : values)
        VariantClear(&v);
    return last;
}
