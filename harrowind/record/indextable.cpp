/*
 * Cuts a relay's directory file into pairs of descriptors and lists them as text, with a DI and an
 * AN line for each record.
 */
#include "harrowind/record/indextable.h"

#include "core/io/bytestream.h"

void IndexTable::parse(const std::vector<char> &bytes)
{
    entries.clear();
    // Only whole entries count: 120 bytes give 2, and the last 20 are left out.
    const size_t count = bytes.size() / IndexEntry::Size;
    if (count == 0)
        return;
    ByteBuffer buffer(bytes.data(), bytes.data() + count * IndexEntry::Size);
    ByteStream in(&buffer, ByteStream::BigEndian);
    entries.reserve(int(count));
    for (size_t i = 0; i < count; ++i) {
        IndexEntry e;
        if (!e.discrete.read(in) || !e.analog.read(in))
            break;
        entries.append(e);
    }
}

QString IndexTable::text() const
{
    QString out;
    for (const IndexEntry &e : entries) {
        out += QStringLiteral("DI:") + e.discrete.text() + QStringLiteral("\r\n");
        out += QStringLiteral("AN:") + e.analog.text() + QStringLiteral("\r\n");
    }
    return out;
}
