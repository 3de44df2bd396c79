/*
 * Forwards to a Boost interprocess mutex kept on the ordinary heap behind a shared_ptr, so it
 * works between threads of one process.
 */
#include "tagcommon/csharablemutex.h"

#include <boost/interprocess/sync/interprocess_sharable_mutex.hpp>

namespace Vuskelt {

CSharableMutex::CSharableMutex()
    : m_mutex(std::make_shared<boost::interprocess::interprocess_sharable_mutex>())
{
}

void CSharableMutex::lockExclusive()
{
    m_mutex->lock();
}

bool CSharableMutex::tryLockExclusive()
{
    return m_mutex->try_lock();
}

void CSharableMutex::unlockExclusive()
{
    m_mutex->unlock();
}

} // namespace Vuskelt
