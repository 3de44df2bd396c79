#pragma once

#include "orlanthe/com/server/comobjectroot.h"
#include "orlanthe/com/server/connectionpoint.h"
#include "orlanthe/com/server/dispatchtables.h"
#include "orlanthe/com/server/singlepointcontainer.h"
#include "tagcommon/ttag.h"

#include <boost/lockfree/spsc_queue.hpp>

#include <cstddef>
#include <functional>
#include <vector>

// Coclass TagConnector: the host's road to changed tags and tag writes. It
// stands alone or as the inner object of a KorvexObject.
class CTagConnector final : public ComObjectRoot, public DualInterface<ITagConnector>, public SinglePointContainer
{
public:
    explicit CTagConnector(IUnknown *outer);
    ~CTagConnector() override;

    KORVEX_COM_DELEGATING_UNKNOWN

    HRESULT SubscribeOnTag(LONG CollectionID, BSTR Ident, VARIANT_BOOL *ActionResult) override;
    HRESULT UnsubscribeTag(LONG CollectionID, BSTR Ident, VARIANT_BOOL *ActionResult) override;
    HRESULT ActivateCollection(LONG CollectionID) override;
    HRESULT DeactivateCollection(LONG CollectionID) override;
    HRESULT GetChangedTags(LONG CollectionID, LONG *TagCount, TComTagRefference2 **TagArray) override;
    HRESULT WriteTag(LONG Unique, VARIANT Value, VARIANT_BOOL *ActionResult) override;

    // The point for _ITagConnectorEvents; nothing fires it.
    ConnectionPoint &connectionPoint() override { return events_; }

    // Queues a copy of one batch; false (the batch dropped) when 1024 wait
    // already. Called by the one producer, the stream thread.
    bool pushBatch(const std::vector<Korvex::TTag> &batch);

    // Where the record arrays come from; CoTaskMemAlloc unless a test
    // makes allocations fail. Set before batches are fetched.
    using Allocator = std::function<void *(std::size_t bytes)>;
    void setAllocator(Allocator allocate) { allocate_ = std::move(allocate); }

protected:
    IUnknown *findInterface(REFIID iid) override;

private:
    static constexpr std::size_t kMaxBatches = 1024;

    ConnectionPoint events_;
    // 1025 slots: a stream thread never waits for a slow host, and what a
    // slow host leaves unfetched stays bounded.
    boost::lockfree::spsc_queue<std::vector<Korvex::TTag>, boost::lockfree::capacity<kMaxBatches>> queue_;
    // A batch taken from the queue whose records could not be allocated;
    // the next call returns it first, so a failed allocation loses nothing.
    // Consumer side only.
    std::vector<Korvex::TTag> pending_;
    bool hasPending_ = false;
    Allocator allocate_;
};
