#include "config/document/datatree.h"

#include "config/yaml/yamlnode.h"
#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

namespace {

const QString kYaml = QStringLiteral("yaml");
const QString kJson = QStringLiteral("json");
const QString kUbjson = QStringLiteral("ubjson");

bool canWrite(const QString &format)
{
    return format == kYaml || format == kJson || format == kUbjson;
}

} // namespace

QString DataTree::guessFormat(const QString &fileName, const QString &format)
{
    if (format != QLatin1String("extensionGuess"))
        return format;
    if (fileName.endsWith(QLatin1String(".yaml")) || fileName.endsWith(QLatin1String("-yaml")))
        return kYaml;
    if (fileName.endsWith(QLatin1String(".json")))
        return kJson;
    if (fileName.endsWith(QLatin1String(".ubjson")))
        return kUbjson;
    return format;
}

bool DataTree::load(const QString &fileName, const QString &format)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *this = DataTree();
    QByteArray data = file.readAll();
    file.close();
    // The readers stop at the first 0 byte; the two guard even an
    // unterminated quote or a truncated length.
    data.append('\0');
    data.append('\0');
    return parse(data, guessFormat(fileName, format));
}

bool DataTree::parse(const QByteArray &data, const QString &format)
{
    // The parse tree's texts point into data until the conversion is done.
    YamlNode node;
    if (format == kYaml) {
        node.parseText(data.constData(), std::size_t(data.size()));
    } else if (format == kUbjson) {
        ByteBuffer bytes(data.constData(), data.constData() + data.size());
        ByteStream stream(&bytes, ByteStream::defaultByteOrder());
        node.readUbjson(stream);
    } else {
        return false;
    }
    *this = DataTree();
    fromYamlNode(node);
    return true;
}

bool DataTree::save(const QString &fileName, const QString &format, QDataStream::ByteOrder byteOrder) const
{
    // The format is checked before the file is touched, and the document
    // goes to a temporary file that replaces the old one only when every
    // byte was written.
    const QString chosen = guessFormat(fileName, format);
    if (!canWrite(chosen))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!write(&file, chosen, byteOrder)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool DataTree::write(QIODevice *device, const QString &format, QDataStream::ByteOrder byteOrder) const
{
    if (!device || !canWrite(format))
        return false;
    if (format == kUbjson) {
        QDataStream stream(device);
        stream.setByteOrder(byteOrder);
        writeUbjson(stream);
        return stream.status() == QDataStream::Ok;
    }
    QString text;
    emitText(text, format == kJson, 0);
    const QByteArray bytes = text.toUtf8();
    return device->write(bytes) == bytes.size();
}

bool DataTree::saveToBuffer(QByteArray &byteArray, const QString &format, QDataStream::ByteOrder byteOrder) const
{
    QBuffer buffer(&byteArray);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    return write(&buffer, format, byteOrder);
}
