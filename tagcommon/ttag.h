#pragma once

#include "core/values/scriptvariant.h"
#include "tagcommon/tagtime.h"

#include <cstdint>

namespace Korvex {

// The one record of a tag value: what the connections hand to their hosts in
// batches and what the tag-state file keeps. A plain value: copying copies
// every field and gives the copy its own ScriptVariant.
struct TTag
{
    std::uint32_t uid = 0;
    std::uint32_t aux1 = 0;
    std::uint32_t aux2 = 256;
    ScriptVariant value;   // undefined (type tag 16)
    TagTime time;          // 0, invalid
    std::uint16_t quality = 32;   // QUALITY_WAITING_INIT
    // Declared type as a ScriptVariant type tag, 16 for none; independent
    // of value's own tag, a sender may fill either without the other.
    std::uint32_t valueType = 16;
    std::uint32_t aux3 = 0;
    double aux4 = 1.0;
    double aux5 = 0.0;
    bool aux6 = true;
};

} // namespace Korvex
