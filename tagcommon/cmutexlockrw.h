#pragma once

namespace Vuskelt {

class CSharableMutex;

// Scoped exclusive lock over a CSharableMutex that it does not own. Locks
// only when asked; lock and unlock are idempotent; the destructor releases
// what is still held. One object per thread, on the stack.
class CMutexLockRW
{
public:
    explicit CMutexLockRW(CSharableMutex &mutex);
    virtual ~CMutexLockRW();

    CMutexLockRW(const CMutexLockRW &) = delete;
    CMutexLockRW &operator=(const CMutexLockRW &) = delete;

    // Waits as long as needed. A failure of the mutex is written to standard
    // output and goes no further; the held flag changes all the same.
    virtual void lock();
    virtual void unlock();

    bool isHeld() const { return m_held; }

private:
    CSharableMutex *m_mutex;
    bool m_held = false;
};

} // namespace Vuskelt
