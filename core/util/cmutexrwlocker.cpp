/*
 * Holds a CMutexRW at most once per locker: while m_locked is set further lock calls do nothing,
 * and unlocking without it does nothing.
 */
#include "core/util/cmutexrwlocker.h"

namespace Vuskelt {

CMutexRWLocker::CMutexRWLocker(CMutexRW *mutex)
    : m_mutex(mutex)
{
}

CMutexRWLocker::~CMutexRWLocker() { unlock(); }

void CMutexRWLocker::lockShared()
{
    // With a null mutex isLocked() stays false.
    if (!m_locked && m_mutex) {
        m_mutex->lockShared();
        m_locked = true;
    }
}

void CMutexRWLocker::lockExclusive()
{
    if (!m_locked && m_mutex) {
        m_mutex->lockExclusive();
        m_locked = true;
    }
}

void CMutexRWLocker::unlock()
{
    if (m_locked) {
        m_mutex->unlock();
        m_locked = false;
    }
}

} // namespace Vuskelt
