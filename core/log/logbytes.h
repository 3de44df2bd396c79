#pragma once

#include <cstdint>

// A byte range written into a LogMessage as a hex dump: each byte as two
// lower-case hex digits and a blank.
struct LogBytes
{
    const void *data = nullptr;
    uint32_t length = 0;
};
