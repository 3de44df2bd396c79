/*
 * Sizes a variable's binding and converts its record to and from bytes; reading must follow the
 * writing order field by field. A read that fails midway leaves the fields already taken replaced.
 */
#include "script/vm/externalvariable.h"

#include "core/io/bytestream.h"

// Slots 4 to 6 give 6 - 4 + 1 = 3.
std::int64_t ExternalVariable::boundSize() const
{
    if (!binding.values && !binding.refs)
        return 0;
    // In 32 bits, as the range was built: an empty range {first, first - 1}
    // counts 0.
    return static_cast<std::uint32_t>(binding.maxOffset - binding.offset + 1u);
}

void ExternalVariable::writeToByteStream(ByteStream &stream) const
{
    stream.put32(external);
    stream.put32(static_cast<std::uint32_t>(initialValues.size()));
    for (const auto &v : initialValues)
        v.writeToByteStream(stream);
    stream.writeCString(name);
    stream.put32(static_cast<std::uint32_t>(size));
}

bool ExternalVariable::readFromByteStream(ByteStream &stream)
{
    std::uint32_t flags = 0;
    std::uint32_t count = 0;
    stream.get32(flags).get32(count);
    // Checked before the resize, so that a corrupt count cannot ask for more values than bytes
    // remain.
    if (stream.failed() || count > static_cast<std::uint64_t>(stream.buffer()->readable()))
        return false;
    external = flags;
    initialValues.resize(count);
    for (auto &v : initialValues)
        if (!v.readFromByteStream(stream) || stream.failed())
            return false;
    std::string text;
    if (!stream.readCString(text))
        return false;
    name = std::move(text);
    std::int32_t n = 0;
    stream.get32(n);
    if (stream.failed())
        return false;
    size = n;
    return true;
}
