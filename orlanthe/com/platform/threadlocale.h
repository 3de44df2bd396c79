#pragma once

#include "orlanthe/com/platform/comapi.h"
#include "orlanthe/com/platform/comtypes.h"

// Each thread's locale identifier; it starts as US English (0x0409). Only
// registration changes it, for its own duration.
KORVEX_COM_API LCID GetThreadLocale();
KORVEX_COM_API BOOL SetThreadLocale(LCID locale);
