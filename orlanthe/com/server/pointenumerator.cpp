/*
 * Walks a list that holds exactly one connection point, so the whole position is a single flag,
 * done_. create makes the object and then gives it the point with a counted reference, which
 * finalRelease returns.
 */
#include "orlanthe/com/server/pointenumerator.h"

#include "orlanthe/com/platform/iconnectionpoint.h"

HRESULT PointEnumerator::create(IConnectionPoint *point, IEnumConnectionPoints **out)
{
    IEnumConnectionPoints *object = nullptr;
    const HRESULT hr = ComObjectRoot::createInstance<PointEnumerator>(nullptr, IID_IEnumConnectionPoints,
                                                                      reinterpret_cast<void **>(&object));
    if (FAILED(hr))
        return hr;
    point->AddRef();
    static_cast<PointEnumerator *>(object)->point_ = point;
    *out = object;
    return S_OK;
}

IUnknown *PointEnumerator::findInterface(REFIID iid)
{
    return iid == IID_IEnumConnectionPoints ? static_cast<IEnumConnectionPoints *>(this) : nullptr;
}

void PointEnumerator::finalRelease()
{
    // The point is still null if the object goes before create has set it.
    if (point_)
        point_->Release();
    point_ = nullptr;
}

HRESULT PointEnumerator::Next(ULONG count, IConnectionPoint **points, ULONG *fetched)
{
    // The count given back may be left out only when at most one item is asked for, since the
    // return code then tells the same.
    if (!points || (count > 1 && !fetched))
        return E_POINTER;
    ULONG given = 0;
    if (count > 0 && !done_) {
        point_->AddRef();
        points[given++] = point_;
        done_ = true;
    }
    if (fetched)
        *fetched = given;
    // Asking for 3 at the start gives 1 and S_FALSE; asking for 0 gives S_OK and leaves the
    // position alone.
    return given == count ? S_OK : S_FALSE;
}

HRESULT PointEnumerator::Skip(ULONG count)
{
    if (count == 0)
        return S_OK;
    const bool had = !done_;
    done_ = true;
    // Only a skip of exactly one from the start stays within the list; a larger one still moves to
    // the end.
    return had && count == 1 ? S_OK : S_FALSE;
}

HRESULT PointEnumerator::Reset()
{
    done_ = false;
    return S_OK;
}

HRESULT PointEnumerator::Clone(IEnumConnectionPoints **copy)
{
    if (!copy)
        return E_POINTER;
    // The copy takes its own reference to the point and then the current position, so the two move
    // independently.
    const HRESULT hr = create(point_, copy);
    if (SUCCEEDED(hr))
        static_cast<PointEnumerator *>(*copy)->done_ = done_;
    return hr;
}
