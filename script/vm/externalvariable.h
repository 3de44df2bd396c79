#pragma once

#include "core/values/addressptr.h"
#include "core/values/scriptvariant.h"

#include <cstdint>
#include <string>
#include <vector>

class ByteStream;

// One module variable: a static one with initial values, or an external one
// whose storage the host supplies. Only the flag word, the initial values,
// the name and the size go into the bytecode stream.
class ExternalVariable
{
public:
    bool bound = false;
    std::string name; // lower case
    std::int32_t size = 0;
    std::vector<ScriptVariant> initialValues;
    // Non-zero for a host-supplied variable (the generator registers 3).
    std::uint32_t external = 0;
    // values or refs, first slot = offset, last slot = maxOffset.
    AddressPtr binding;

    // Slots the binding covers: last - first + 1, 0 without a container.
    std::int64_t boundSize() const;

    void writeToByteStream(ByteStream &stream) const;
    // False when the record is cut short or a count exceeds the bytes left.
    bool readFromByteStream(ByteStream &stream);
};
