/*
 * Saves and restores a function's name alone; a failed read leaves the name it had before.
 */
#include "script/vm/externalfunction.h"

#include "core/io/bytestream.h"

void ExternalFunction::writeToByteStream(ByteStream &stream) const
{
    stream.writeCString(name);
}

bool ExternalFunction::readFromByteStream(ByteStream &stream)
{
    std::string text;
    if (!stream.readCString(text))
        return false;
    name = std::move(text);
    return true;
}
