/*
 * Wraps the mutex calls so that the held flag, not the mutex, decides whether a call does
 * anything, and the destructor ends in the same unlock path.
 */
#include "tagcommon/cmutexlockrw.h"

#include "tagcommon/csharablemutex.h"

#include <boost/interprocess/exceptions.hpp>

#include <iostream>

namespace Vuskelt {

CMutexLockRW::CMutexLockRW(CSharableMutex &mutex)
    : m_mutex(&mutex)
{
}

CMutexLockRW::~CMutexLockRW()
{
    // Exits at once when nothing is held, for instance after an explicit unlock().
    unlock();
}

void CMutexLockRW::lock()
{
    if (m_held)
        return;
    try {
        m_mutex->lockExclusive();
    } catch (const boost::interprocess::interprocess_exception &e) {
        std::cout << "RWLock " << e.what() << std::endl;
    }
    m_held = true;
}

void CMutexLockRW::unlock()
{
    if (!m_held)
        return;
    try {
        m_mutex->unlockExclusive();
    } catch (const boost::interprocess::interprocess_exception &e) {
        std::cout << "UnLockWR " << e.what() << std::endl;
    }
    m_held = false;
}

} // namespace Vuskelt
