/*
 * Keeps one locale identifier per thread and replaces it without validation.
 */
#include "orlanthe/com/platform/threadlocale.h"

namespace {
thread_local LCID threadLocale = 0x0409;
}

LCID GetThreadLocale()
{
    return threadLocale;
}

BOOL SetThreadLocale(LCID locale)
{
    threadLocale = locale;
    return 1;
}
