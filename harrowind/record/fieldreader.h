#pragma once

#include "core/io/bytestream.h"

#include <QByteArray>

// A fixed-width text field of a relay file: the text ends at its first zero
// byte or at the field's end; its bytes are kept as they are. An empty text
// when the field does not fit (the stream's failure flag is then set).
inline QByteArray readTextField(ByteStream &stream, int width)
{
    const char *p = stream.buffer()->readPointer(width);
    if (!p)
        return QByteArray();
    stream.skip(width);
    return QByteArray(p, int(qstrnlen(p, uint(width))));
}
