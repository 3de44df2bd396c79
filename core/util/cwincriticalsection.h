#pragma once

#include <mutex>

namespace Vuskelt {

// One re-entrant lock of the operating system: the thread that holds it may
// enter it again and must leave it as often.
struct CWinCriticalSection
{
    std::recursive_mutex mutex;
};

} // namespace Vuskelt
