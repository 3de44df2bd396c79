#pragma once

#include "core/values/scriptvariant.h"
#include "tagcommon/tagtime.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Korvex {

// One message as the library hands it to its host: built from a received
// message record, owning its texts and values. Both times start at 0 and
// invalid and the parameters empty; the conversion marks the times valid.
struct CMessageBase
{
    std::uint32_t id = 0;
    // Ordinal of the message kind (0 to 4); the library gives it no meaning.
    std::int32_t kind = 0;
    TagTime time1;
    TagTime time2;
    // Named values in received order; equal names are all kept.
    std::vector<std::pair<std::string, ScriptVariant>> params;
};

} // namespace Korvex
