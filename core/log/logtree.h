#pragma once

#include <mutex>

// The one lock of the log-context tree and the option map. Taken only when
// contexts are created, named, destroyed or refreshed and when options
// change: never while a line is written.
std::recursive_mutex &logTreeMutex();
