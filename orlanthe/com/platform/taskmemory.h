#pragma once

#include "orlanthe/com/platform/comapi.h"

#include <cstddef>

// The task allocator: memory that one side of the module boundary allocates
// and the other frees. One implementation serves both sides.
KORVEX_COM_API void *CoTaskMemAlloc(std::size_t size);
KORVEX_COM_API void *CoTaskMemRealloc(void *block, std::size_t size);
KORVEX_COM_API void CoTaskMemFree(void *block);
