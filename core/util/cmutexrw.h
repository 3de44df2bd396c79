#pragma once

#include "core/util/cwincriticalsection.h"

#include <memory>

namespace Vuskelt {

// The lock of the in-process channel queues and of a service's list of
// links. Both modes enter the same re-entrant lock, so readers exclude each
// other as well as writers. Copies share the lock.
class CMutexRW
{
public:
    CMutexRW();
    ~CMutexRW();

    void lockShared();
    void lockExclusive();
    void unlock();
    // Kept for callers of the older interface: only reports that it has
    // nothing to do on this platform.
    void Init();

private:
    std::shared_ptr<CWinCriticalSection> m_section;
};

} // namespace Vuskelt

using Vuskelt::CMutexRW;
