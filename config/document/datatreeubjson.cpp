#include "config/document/datatree.h"

#include "config/document/orderedentries.h"
#include "config/document/scalartext.h"
#include "config/document/utf8buffer.h"

#include <QtEndian>

#include <cstring>

// Collects the bytes of a document in the caller's byte order and hands
// them to the stream a block at a time: one device call per block rather
// than per value, and a small buffer that stays in the cache instead of a
// copy of the whole document that grows (and is copied) as it is written.
class UbjsonSink
{
public:
    explicit UbjsonSink(QDataStream &stream)
        : stream_(stream)
        , bigEndian_(stream.byteOrder() == QDataStream::BigEndian)
    {
    }

    // Between values only: a text's header is put before its bytes once
    // they are written, so no value is ever split across two blocks.
    void spillIfFull()
    {
        if (bytes_.size() >= kBlock)
            spill();
    }
    void spill()
    {
        stream_.writeRawData(bytes_.data(), int(bytes_.size()));
        bytes_.clear();
    }

    UbjsonSink &operator<<(quint8 v)
    {
        bytes_.append(char(v));
        return *this;
    }
    UbjsonSink &operator<<(qint16 v) { return put(quint16(v), 2); }
    UbjsonSink &operator<<(qint32 v) { return put(quint32(v), 4); }
    UbjsonSink &operator<<(quint32 v) { return put(v, 4); }
    UbjsonSink &operator<<(quint64 v) { return put(v, 8); }

    // 'D' and the eight bytes in one step: most untyped numbers take it.
    void writeDouble(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        bits = bigEndian_ ? qToBigEndian(bits) : qToLittleEndian(bits);
        // Straight into the buffer: a local copy would be read back wider
        // than it was written, which stalls the store.
        char *out = bytes_.extend(1 + sizeof bits);
        out[0] = 'D';
        std::memcpy(out + 1, &bits, sizeof bits);
    }

    // 's' or 'S', the length (counting the 0 byte after the text), the
    // text's UTF-8 bytes and a 0 byte. The text is encoded in place and its
    // length put before it afterwards.
    void writeText(const QString &text)
    {
        const std::size_t start = bytes_.size();
        bytes_.appendLiteral("s\0");
        bytes_.appendUtf8(text.constData(), text.size());
        bytes_.append('\0');
        const std::size_t length = bytes_.size() - start - 2;
        if (length <= 253) {
            *bytes_.at(start + 1) = char(length);
            return;
        }
        bytes_.openGap(start + 2, 3);
        char *header = bytes_.at(start);
        header[0] = 'S';
        encode(length, 4, header + 1);
    }

private:
    void encode(quint64 v, int width, char *out) const
    {
        for (int i = 0; i < width; ++i) {
            const int shift = bigEndian_ ? 8 * (width - 1 - i) : 8 * i;
            out[i] = char((v >> shift) & 0xff);
        }
    }
    UbjsonSink &put(quint64 v, int width)
    {
        char out[8];
        if (width == 8) {
            const quint64 ordered = bigEndian_ ? qToBigEndian(v) : qToLittleEndian(v);
            std::memcpy(out, &ordered, 8);
        } else {
            encode(v, width, out);
        }
        bytes_.append(out, std::size_t(width));
        return *this;
    }

    static constexpr std::size_t kBlock = 64 * 1024;

    QDataStream &stream_;
    Utf8Buffer bytes_;
    bool bigEndian_;
};

namespace {

using namespace DataTreeTypes;

// Integers up to this magnitude are exact in a double.
constexpr qint64 kExactInDouble = qint64(1) << 53;

void writeMarker(UbjsonSink &stream, char marker)
{
    stream << quint8(marker);
}

// Counts and lengths up to 253 take one byte, larger ones four.
void writeCount(UbjsonSink &stream, char small, char large, qint64 count)
{
    if (count <= 253) {
        writeMarker(stream, small);
        stream << quint8(count);
    } else {
        writeMarker(stream, large);
        stream << qint32(count);
    }
}

void writeText(UbjsonSink &stream, const QString &text)
{
    stream.writeText(text);
}

void writeFloat(UbjsonSink &stream, float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    writeMarker(stream, 'd');
    stream << bits;
}

void writeDouble(UbjsonSink &stream, double value)
{
    stream.writeDouble(value);
}

bool isIntegerType(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// A 64-bit integer: the 32-bit marker where it fits, else a double where
// that is exact, else its decimal text.
void writeLongLong(UbjsonSink &stream, qint64 v)
{
    if (v >= INT32_MIN && v <= INT32_MAX)
        stream << quint8('I') << qint32(v);
    else if (v >= -kExactInDouble && v <= kExactInDouble)
        writeDouble(stream, double(v));
    else
        writeText(stream, QString::number(v));
}

// An integer that the 32-bit marker cannot hold is written as a double where
// that is exact, else as its decimal text: never cut to its low bytes.
void writeWideInteger(UbjsonSink &stream, const QVariant &value)
{
    if (value.userType() == QMetaType::ULongLong) {
        const quint64 u = value.toULongLong();
        if (u <= quint64(INT32_MAX))
            stream << quint8('I') << qint32(u);
        else if (u <= quint64(kExactInDouble))
            writeDouble(stream, double(u));
        else
            writeText(stream, QString::number(u));
        return;
    }
    bool ok = false;
    const qint64 v = value.toLongLong(&ok);
    if (ok)
        writeLongLong(stream, v);
    else
        stream << quint8('I') << qint32(value.toInt());
}

bool beyondExactDouble(const QVariant &value)
{
    if (value.userType() == QMetaType::ULongLong)
        return value.toULongLong() > quint64(kExactInDouble);
    const qint64 v = value.toLongLong();
    return v > kExactInDouble || v < -kExactInDouble;
}

// A declared type decides the marker alone.
void writeTypedScalar(UbjsonSink &stream, const QVariant &value, int typeCode)
{
    switch (typeCode) {
    case FloatType:
        writeFloat(stream, float(value.toDouble()));
        break;
    case DoubleType:
        writeDouble(stream, value.toDouble());
        break;
    case ByteType:
        stream << quint8('B') << quint8(value.toInt() & 0xff);
        break;
    case Int16Type:
        stream << quint8('i') << qint16(value.toInt());
        break;
    case IntType:
    case Int64Type:
        writeWideInteger(stream, value);
        break;
    default:
        writeText(stream, value.toString());
        break;
    }
}

// An untyped text is written as a text, whatever it reads as: "05" or
// "1.50" written as numbers would come back as other texts. A null text is
// 'Z'.
void writeUntypedText(UbjsonSink &stream, const QString &text)
{
    if (text.isNull())
        writeMarker(stream, 'Z');
    else
        stream.writeText(text);
}

// Any scalar, by the general steps; writeScalar takes the common ones.
Q_NEVER_INLINE void writeOtherScalar(UbjsonSink &stream, const QVariant &value, int typeCode)
{
    const int type = value.userType();
    if (typeCode == NoType) {
        switch (type) {
        case QMetaType::UnknownType:
            writeMarker(stream, 'Z');
            return;
        case QMetaType::Int:
            writeDouble(stream, *static_cast<const int *>(value.constData()));
            return;
        case QMetaType::Double:
            writeDouble(stream, *static_cast<const double *>(value.constData()));
            return;
        case QMetaType::QString:
            writeUntypedText(stream, *static_cast<const QString *>(value.constData()));
            return;
        default:
            break;
        }
    }
    if (type == QMetaType::Bool || typeCode == BoolType) {
        writeMarker(stream, value.toBool() ? 'T' : 'F');
        return;
    }
    if (!value.isValid() || value.isNull()) {
        writeMarker(stream, 'Z');
        return;
    }
    if (typeCode != NoType) {
        writeTypedScalar(stream, value, typeCode);
        return;
    }
    // Untyped, not a text: whatever converts to a double is written as one.
    double d = 0;
    if (ScalarText::toDouble(value, d)) {
        if (isIntegerType(value) && beyondExactDouble(value))
            writeWideInteger(stream, value);
        else
            writeDouble(stream, d);
        return;
    }
    bool isInt = false;
    value.toInt(&isInt);
    if (isInt)
        writeWideInteger(stream, value);
    else
        writeText(stream, value.toString());
}

// A scalar whose value is held in the type its declared type names (most
// scalars of a configuration document), as writeTypedScalar would write it;
// false for any other, which takes the general steps.
bool writeDeclaredScalar(UbjsonSink &stream, int type, const void *data, int typeCode)
{
    switch (type) {
    case QMetaType::Int: {
        const int v = *static_cast<const int *>(data);
        switch (typeCode) {
        case IntType:
        case Int64Type:
            stream << quint8('I') << qint32(v);
            return true;
        case Int16Type:
            stream << quint8('i') << qint16(v);
            return true;
        case ByteType:
            stream << quint8('B') << quint8(v & 0xff);
            return true;
        default:
            return false;
        }
    }
    case QMetaType::LongLong:
        if (typeCode != IntType && typeCode != Int64Type)
            return false;
        writeLongLong(stream, *static_cast<const qint64 *>(data));
        return true;
    case QMetaType::Double: {
        const double v = *static_cast<const double *>(data);
        if (typeCode == DoubleType)
            writeDouble(stream, v);
        else if (typeCode == FloatType)
            writeFloat(stream, float(v));
        else
            return false;
        return true;
    }
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(data);
        if (typeCode != StringType || text.isNull())
            return false;
        stream.writeText(text);
        return true;
    }
    default:
        return false;
    }
}

// The common scalars straight from the variant's storage: untyped numbers
// and texts, flags, and values held in the type
// their declared type names, each as writeOtherScalar would write it. Most
// cells of a large document are such, and the general steps convert each
// value again on every call into the variant.
inline void writeScalar(UbjsonSink &stream, const QVariant &value, int typeCode)
{
    const int type = value.userType();
    const void *data = value.constData();
    if (type == QMetaType::Bool) {
        writeMarker(stream, *static_cast<const bool *>(data) ? 'T' : 'F');
        return;
    }
    if (typeCode != NoType) {
        if (!writeDeclaredScalar(stream, type, data, typeCode))
            writeOtherScalar(stream, value, typeCode);
        return;
    }
    switch (type) {
    case QMetaType::Int:
        stream.writeDouble(*static_cast<const int *>(data));
        return;
    case QMetaType::Double:
        stream.writeDouble(*static_cast<const double *>(data));
        return;
    case QMetaType::QString:
        writeUntypedText(stream, *static_cast<const QString *>(data));
        return;
    default:
        break;
    }
    writeOtherScalar(stream, value, typeCode);
}

} // namespace

void DataTree::writeUbjson(QDataStream &stream) const
{
    UbjsonSink sink(stream);
    writeUbjson(sink);
    sink.spill();
}

void DataTree::writeUbjson(UbjsonSink &stream) const
{
    stream.spillIfFull();
    switch (kind_) {
    case Scalar:
        writeScalar(stream, value_, typeCode_);
        break;
    case List:
        writeCount(stream, 'a', 'A', children_.size());
        // Scalars, most items of a large list, without a call per item.
        for (int i = 0; i < children_.size(); ++i) {
            fetchItemAhead(children_, i);
            const DataTree &child = children_.at(i);
            if (child.kind_ == Scalar) {
                stream.spillIfFull();
                writeScalar(stream, child.value_, child.typeCode_);
            } else {
                child.writeUbjson(stream);
            }
        }
        break;
    case Map:
    {
        // The count is the number of pairs that follow, one per key of the
        // key order. Keys are always texts, so every map reads back whatever
        // its key type.
        QStringList distinct;
        if (keysRepeat_)
            distinct = distinctKeys();
        const QStringList &keys = keysRepeat_ ? distinct : keyOrder_;
        writeCount(stream, 'o', 'O', keys.size());
        const OrderedEntries values(entries_, keys);
        for (int i = 0; i < keys.size(); ++i) {
            const DataTree &value = values.at(i);
            stream.spillIfFull();
            writeText(stream, keys.at(i));
            if (value.kind_ == Scalar)
                writeScalar(stream, value.value_, value.typeCode_);
            else
                value.writeUbjson(stream);
        }
        break;
    }
    default:
        // Keeps the count of an enclosing list or map true.
        writeMarker(stream, 'Z');
        break;
    }
}
