#include "config/document/datatree.h"

#include "config/document/ubjsontreereader.h"
#include "config/document/utf8buffer.h"
#include "config/document/yamltreeconverter.h"
#include "config/yaml/documentlimits.h"
#include "config/yaml/yamlnode.h"
#include "config/yaml/yamlparsetree.h"
#include "config/yaml/yamltextreader.h"
#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"
#include "core/log/logmessage.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace {

const QString kYaml = QStringLiteral("yaml");
const QString kJson = QStringLiteral("json");
const QString kUbjson = QStringLiteral("ubjson");

bool canWrite(const QString &format)
{
    return format == kYaml || format == kJson || format == kUbjson;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Line and column (both from 1, the column in bytes) of offset in data.
QString placeOf(const QByteArray &data, std::size_t offset)
{
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset && i < std::size_t(data.size()); ++i) {
        if (data.at(int(i)) == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(offset - lineStart + 1);
}

// Why the reader stopped before the end of the text, or an empty text when
// it read everything. A YAML text ends at its first 0 byte.
QString yamlStopReason(const YamlTextReader &reader, const QByteArray &data)
{
    using Stop = YamlTextReader::StopReason;
    QString why;
    switch (reader.stopReason()) {
    case Stop::EndOfText:
        break;
    case Stop::NoPendingNode:
        why = QStringLiteral("a '{' or '[' that no key or list item takes (write a value that holds one "
                             "in quotes)");
        break;
    case Stop::BracketAfterBracket:
        why = QStringLiteral("an opening bracket right after another");
        break;
    case Stop::TooDeep:
        why = QStringLiteral("nesting deeper than %1 levels").arg(DocumentLimits::maxDepth);
        break;
    case Stop::TooManyNodes:
        why = QStringLiteral("more than %1 nodes").arg(qulonglong(DocumentLimits::maxNodes));
        break;
    case Stop::TooLarge:
        why = QStringLiteral("a text of 4 GiB or more");
        break;
    }
    if (why.isEmpty())
        return why;
    return placeOf(data, reader.stopOffset()) + QStringLiteral(": ") + why;
}

// Bytes after the 0 byte that ends a YAML text are not read; the log says
// so, since they may be the rest of a document.
void logYamlTextEnd(const QString &source, int offset)
{
    LogMessage(3) << "warning: the YAML text" << (source.isEmpty() ? "" : " of ")
                  << source.toUtf8().toStdString() << " ends at the 0 byte at offset "
                  << offset << "; the bytes after it are not read";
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

bool DataTree::load(const QString &fileName, const QString &format, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return false;
    }
    *this = DataTree();
    QByteArray data = file.readAll();
    file.close();
    const QString chosen = guessFormat(fileName, format);
    // A YAML file padded with zeros, or holding a 0 byte and more bytes,
    // loads what stands before its first 0 byte.
    const int zero = chosen == kYaml ? data.indexOf('\0') : -1;
    if (zero >= 0) {
        logYamlTextEnd(fileName, zero);
        data.truncate(zero);
    }
    // The readers stop at the first 0 byte; the two guard even an
    // unterminated quote or a truncated length.
    data.append('\0');
    data.append('\0');
    return parse(data, chosen, error);
}

bool DataTree::parse(const QByteArray &data, const QString &format, QString *error)
{
    if (format == kYaml) {
        // The parse tree's texts point into data until the conversion is done.
        YamlParseTree parseTree;
        YamlTextReader reader(parseTree);
        reader.read(data.constData(), std::size_t(data.size()));
        // 0 bytes alone after the text are the guard that loaders append.
        const int zero = data.indexOf('\0');
        if (zero >= 0 && std::any_of(data.constBegin() + zero, data.constEnd(), [](char c) { return c != 0; }))
            logYamlTextEnd(QString(), zero);
        const QString why = yamlStopReason(reader, data);
        *this = DataTree();
        if (!why.isEmpty()) {
            // The keys after the stop would be lost: no partial document.
            setError(error, why);
            return false;
        }
        if (YamlTreeConverter::convert(parseTree, *this))
            return true;
        // A key repeats in a map: the parse tree's YamlNode form knows how
        // such a map merges.
        *this = DataTree();
        YamlNode node;
        YamlTextReader(node).read(data.constData(), std::size_t(data.size()));
        fromYamlNode(node, DocumentLimits::conversionBudget(reader.nodeCount()));
        return true;
    }
    YamlNode node;
    if (format == kUbjson) {
        // A whole, plain document goes straight into a tree; anything else
        // is read as far as it goes through the parse tree.
        if (ByteStream::defaultByteOrder() == ByteStream::BigEndian) {
            DataTree tree;
            if (UbjsonTreeReader::read(data.constData(), std::size_t(data.size()), tree)) {
                *this = std::move(tree);
                return true;
            }
        }
        ByteBuffer bytes(data.constData(), data.constData() + data.size());
        ByteStream stream(&bytes, ByteStream::defaultByteOrder());
        node.readUbjson(stream);
    } else {
        setError(error, QStringLiteral("cannot read the format \"%1\"").arg(format));
        return false;
    }
    *this = DataTree();
    fromYamlNode(node);
    return true;
}

bool DataTree::save(const QString &fileName, const QString &format, QDataStream::ByteOrder byteOrder,
                    QString *error) const
{
    // The format is checked before the file is touched, and the document
    // goes to a temporary file that replaces the old one only when every
    // byte was written.
    const QString chosen = guessFormat(fileName, format);
    if (!canWrite(chosen)) {
        setError(error, QStringLiteral("cannot write the format \"%1\"").arg(chosen));
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    if (!write(&file, chosen, byteOrder, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

bool DataTree::write(QIODevice *device, const QString &format, QDataStream::ByteOrder byteOrder,
                     QString *error) const
{
    if (!device || !canWrite(format)) {
        setError(error, QStringLiteral("cannot write the format \"%1\"").arg(format));
        return false;
    }
    if (format == kUbjson) {
        QDataStream stream(device);
        stream.setByteOrder(byteOrder);
        writeUbjson(stream);
        if (stream.status() != QDataStream::Ok) {
            setError(error, device->errorString());
            return false;
        }
        return true;
    }
    Utf8Buffer bytes;
    if (format == kJson) {
        // JSON escapes every control character, so its bytes can go out as
        // they are made.
        bytes.setDrain(device);
        emitUtf8(bytes, true, 0);
        if (!bytes.spill()) {
            setError(error, device->errorString());
            return false;
        }
        return true;
    }
    emitUtf8(bytes, false, 0);
    // Only a U+0000 in a text or key puts a 0 byte into the YAML form; the
    // reader would end the document there.
    if (std::memchr(bytes.data(), 0, bytes.size())) {
        setError(error, QStringLiteral("a text or key holds the character U+0000, which the YAML form "
                                       "cannot hold; save it as UBJSON"));
        return false;
    }
    if (device->write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        setError(error, device->errorString());
        return false;
    }
    return true;
}

bool DataTree::saveToBuffer(QByteArray &byteArray, const QString &format, QDataStream::ByteOrder byteOrder,
                            QString *error) const
{
    // Written aside and then swapped in: a QBuffer opened for writing keeps
    // the old bytes beyond what is written, and a failed save keeps them all.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        setError(error, buffer.errorString());
        return false;
    }
    if (!write(&buffer, format, byteOrder, error))
        return false;
    buffer.close();
    byteArray.swap(bytes);
    return true;
}
