/*
 * Reads and writes messages that are lines of text ended by a line feed. A read takes one line and
 * moves the position only when its line feed has arrived, so after ReadIncomplete it can be
 * repeated once the buffer holds more.
 */
#include "core/link/lineframe.h"

#include <cctype>
#include <cstring>

#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"

namespace Korvex {

int LineFrame::readFromByteStream(ByteStream &stream)
{
    // Scans from the read position: bytes before it belong to earlier
    // messages of the same buffer.
    ByteBuffer &buffer = *stream.buffer();
    const std::ptrdiff_t available = buffer.readable();
    if (available <= 0)
        return ReadIncomplete;
    const char *from = buffer.data() + buffer.readOffset();
    const void *lf = std::memchr(from, '\n', static_cast<size_t>(available));
    if (!lf)
        return ReadIncomplete;
    // The 1 counts the line feed, which therefore stays in m_text: "ok" and its line feed give 3.
    const std::ptrdiff_t length = static_cast<const char *>(lf) - from + 1;
    m_text.assign(from, static_cast<size_t>(length));
    buffer.skip(length);
    return ReadComplete;
}

int LineFrame::writeToByteStream(ByteStream &stream)
{
    stream.writeCString(m_text.c_str(), false);
    stream.put8(uint8_t('\n'));
    return 0;
}

std::string trimRight(const std::string &text)
{
    size_t end = text.size();
    // The cast matters because isspace is undefined for negative values other than EOF.
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(0, end);
}

} // namespace Korvex
