#include "core/util/cmutexrw.h"

#include <cstdio>

namespace Vuskelt {

CMutexRW::CMutexRW()
    : m_section(std::make_shared<CWinCriticalSection>())
{
}

CMutexRW::~CMutexRW() = default;

void CMutexRW::lockShared() { m_section->mutex.lock(); }
void CMutexRW::lockExclusive() { m_section->mutex.lock(); }
void CMutexRW::unlock() { m_section->mutex.unlock(); }

void CMutexRW::Init()
{
    // The Qt-free core has no debug stream; standard error takes its place.
    std::fputs("CMutexRW::Init() Win32 is not allowable-------------------- \n", stderr);
}

} // namespace Vuskelt
