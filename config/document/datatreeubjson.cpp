#include "config/document/datatree.h"

#include <cstring>

// Collects the bytes of a document in the caller's byte order; the stream
// gets them in one write rather than one device call per value.
class UbjsonSink
{
public:
    explicit UbjsonSink(QDataStream::ByteOrder order)
        : bigEndian_(order == QDataStream::BigEndian)
    {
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
    void writeRawData(const char *data, int length) { bytes_.append(data, length); }
    const QByteArray &bytes() const { return bytes_; }

private:
    UbjsonSink &put(quint64 v, int width)
    {
        char out[8];
        for (int i = 0; i < width; ++i) {
            const int shift = bigEndian_ ? 8 * (width - 1 - i) : 8 * i;
            out[i] = char((v >> shift) & 0xff);
        }
        bytes_.append(out, width);
        return *this;
    }

    QByteArray bytes_;
    bool bigEndian_;
};

namespace {

// Type codes, in the order of DataTree::typeCode's name list.
enum TypeCode { NoType = 0, BoolType, ByteType, Int16Type, IntType, Int64Type, StringType, FloatType, DoubleType };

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
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    writeCount(stream, 's', 'S', bytes.size());
    stream.writeRawData(bytes.constData(), bytes.size());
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
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    writeMarker(stream, 'D');
    stream << bits;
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
    if (!ok) {
        stream << quint8('I') << qint32(value.toInt());
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        stream << quint8('I') << qint32(v);
    } else if (v >= -kExactInDouble && v <= kExactInDouble) {
        writeDouble(stream, double(v));
    } else {
        writeText(stream, QString::number(v));
    }
}

bool beyondExactDouble(const QVariant &value)
{
    if (value.userType() == QMetaType::ULongLong)
        return value.toULongLong() > quint64(kExactInDouble);
    const qint64 v = value.toLongLong();
    return v > kExactInDouble || v < -kExactInDouble;
}

void writeScalar(UbjsonSink &stream, const QVariant &value, int typeCode)
{
    bool isDouble = false;
    bool isInt = false;
    const double d = value.toDouble(&isDouble);
    const int i = value.toInt(&isInt);
    // A declared type always decides.
    if (typeCode != NoType)
        isDouble = isInt = false;

    if (value.userType() == QMetaType::Bool || typeCode == BoolType) {
        writeMarker(stream, value.toBool() ? 'T' : 'F');
    } else if (!value.isValid() || value.isNull()) {
        writeMarker(stream, 'Z');
    } else if (isDouble || typeCode == FloatType || typeCode == DoubleType) {
        if (typeCode == FloatType)
            writeFloat(stream, float(d));
        else if (typeCode == NoType && isIntegerType(value) && beyondExactDouble(value))
            writeWideInteger(stream, value);
        else
            writeDouble(stream, d);
    } else if (isInt || (typeCode >= ByteType && typeCode <= Int64Type)) {
        if (typeCode == ByteType)
            stream << quint8('B') << quint8(i & 0xff);
        else if (typeCode == Int16Type)
            stream << quint8('i') << qint16(i);
        else
            writeWideInteger(stream, value);
    } else {
        writeText(stream, value.toString());
    }
}

} // namespace

void DataTree::writeUbjson(QDataStream &stream) const
{
    UbjsonSink sink(stream.byteOrder());
    writeUbjson(sink);
    stream.writeRawData(sink.bytes().constData(), sink.bytes().size());
}

void DataTree::writeUbjson(UbjsonSink &stream) const
{
    switch (kind_) {
    case Scalar:
        writeScalar(stream, value_, typeCode_);
        break;
    case List:
        writeCount(stream, 'a', 'A', children_.size());
        for (const DataTree &child : children_)
            child.writeUbjson(stream);
        break;
    case Map:
    {
        // The count is the number of pairs that follow, one per key of the
        // key order. Keys are always texts, so every map reads back whatever
        // its key type.
        const QStringList keys = distinctKeys();
        writeCount(stream, 'o', 'O', keys.size());
        for (const QString &key : keys) {
            writeText(stream, key);
            entries_.value(key).writeUbjson(stream);
        }
        break;
    }
    default:
        // Keeps the count of an enclosing list or map true.
        writeMarker(stream, 'Z');
        break;
    }
}
