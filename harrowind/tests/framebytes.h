/*
 * Short helpers for tests that convert frames to bytes or hex text, and bytes back into frames.
 */
#pragma once

#include "harrowind/frames/framecodec.h"

#include <QByteArray>
#include <vector>

inline std::vector<char> frameBytes(Korvex::SocketFrame &frame)
{
    return FrameCodec::toBytes(frame);
}

inline QByteArray frameHex(Korvex::SocketFrame &frame)
{
    const std::vector<char> v = frameBytes(frame);
    return QByteArray(v.data(), int(v.size())).toHex(' ');
}

inline std::vector<char> hexBytes(const char *text)
{
    /* fromHex() skips characters that are not hex digits, so the spaced output of frameHex() can
       be read back. */
    const QByteArray b = QByteArray::fromHex(text);
    return std::vector<char>(b.begin(), b.end());
}

inline int parseInto(Korvex::SocketFrame &frame, const std::vector<char> &bytes)
{
    return FrameCodec::fromBytes(frame, bytes);
}
