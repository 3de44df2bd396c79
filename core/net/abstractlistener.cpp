/*
 * Stores the log context for derived listeners, which do the accepting themselves.
 */
#include "core/net/abstractlistener.h"

namespace Korvex {

AbstractListener::AbstractListener(LogContext *log)
    : m_log(log)
{
}

AbstractListener::~AbstractListener() = default;

} // namespace Korvex
