#pragma once

#include "core/io/bytestream.h"
#include "core/link/socketframe.h"

#include <QByteArray>
#include <vector>

// Serialises a frame into bytes, and parses bytes into a frame.
inline std::vector<char> frameBytes(Korvex::SocketFrame &frame)
{
    std::vector<char> v;
    ByteBuffer buffer(&v);
    ByteStream out(&buffer, ByteStream::BigEndian);
    frame.writeToByteStream(out);
    v.resize(size_t(buffer.writeOffset()));
    return v;
}

inline QByteArray frameHex(Korvex::SocketFrame &frame)
{
    const std::vector<char> v = frameBytes(frame);
    return QByteArray(v.data(), int(v.size())).toHex(' ');
}

inline std::vector<char> hexBytes(const char *text)
{
    const QByteArray b = QByteArray::fromHex(text);
    return std::vector<char>(b.begin(), b.end());
}

inline int parseInto(Korvex::SocketFrame &frame, const std::vector<char> &bytes)
{
    static const char empty[1] = {0};
    const char *start = bytes.empty() ? empty : bytes.data();
    ByteBuffer buffer(start, start + bytes.size());
    ByteStream in(&buffer, ByteStream::BigEndian);
    return frame.readFromByteStream(in);
}
