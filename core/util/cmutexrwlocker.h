#pragma once

#include "core/util/cmutexrw.h"

namespace Vuskelt {

// Takes a CMutexRW on request and releases it when the scope ends, if it
// holds it then.
class CMutexRWLocker
{
public:
    // Stores the mutex; does not lock.
    explicit CMutexRWLocker(CMutexRW *mutex);
    ~CMutexRWLocker();

    CMutexRWLocker(const CMutexRWLocker &) = delete;
    CMutexRWLocker &operator=(const CMutexRWLocker &) = delete;

    void lockShared();
    void lockExclusive();
    void unlock();
    bool isLocked() const { return m_locked; }

private:
    CMutexRW *m_mutex;
    bool m_locked = false;
};

} // namespace Vuskelt

using Vuskelt::CMutexRWLocker;
