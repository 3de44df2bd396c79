/*
 * Walks a private copy of a connection list. The list arrives with a reference already taken on
 * each sink, the object keeps those until finalRelease, and Next adds one more for each entry it
 * copies out. position_ is the index of the next entry to give, and a clone starts from the same
 * place.
 */
#include "orlanthe/com/server/connectionenumerator.h"

HRESULT ConnectionEnumerator::create(std::vector<CONNECTDATA> connections, IEnumConnections **out)
{
    IEnumConnections *object = nullptr;
    const HRESULT hr = ComObjectRoot::createInstance<ConnectionEnumerator>(nullptr, IID_IEnumConnections,
                                                                           reinterpret_cast<void **>(&object));
    if (FAILED(hr)) {
        // The references came in with the list, so they are dropped here as well; the caller must
        // not release them, whether or not creation succeeds.
        for (CONNECTDATA &c : connections)
            c.pUnk->Release();
        return hr;
    }
    static_cast<ConnectionEnumerator *>(object)->connections_ = std::move(connections);
    *out = object;
    return S_OK;
}

IUnknown *ConnectionEnumerator::findInterface(REFIID iid)
{
    return iid == IID_IEnumConnections ? static_cast<IEnumConnections *>(this) : nullptr;
}

void ConnectionEnumerator::finalRelease()
{
    for (CONNECTDATA &c : connections_)
        c.pUnk->Release();
    connections_.clear();
}

HRESULT ConnectionEnumerator::Next(ULONG count, CONNECTDATA *connections, ULONG *fetched)
{
    if (!connections || (count > 1 && !fetched))
        return E_POINTER;
    ULONG given = 0;
    while (given < count && position_ < connections_.size()) {
        connections[given] = connections_[position_++];
        connections[given].pUnk->AddRef();
        ++given;
    }
    if (fetched)
        *fetched = given;
    // With three connections and position_ at 2, Next(5) copies one entry, sets *fetched to 1 and
    // returns S_FALSE.
    return given == count ? S_OK : S_FALSE;
}

HRESULT ConnectionEnumerator::Skip(ULONG count)
{
    const std::size_t left = connections_.size() - position_;
    position_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
}

HRESULT ConnectionEnumerator::Reset()
{
    position_ = 0;
    return S_OK;
}

HRESULT ConnectionEnumerator::Clone(IEnumConnections **copy)
{
    if (!copy)
        return E_POINTER;
    std::vector<CONNECTDATA> same = connections_;
    // The clone needs references of its own, because create takes them over and each enumerator
    // releases its list separately.
    for (CONNECTDATA &c : same)
        c.pUnk->AddRef();
    const HRESULT hr = create(std::move(same), copy);
    if (SUCCEEDED(hr))
        static_cast<ConnectionEnumerator *>(*copy)->position_ = position_;
    return hr;
}
