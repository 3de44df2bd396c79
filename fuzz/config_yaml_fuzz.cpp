// Fuzzes the YAML subset reader over bytes that are not NUL-terminated, the
// conversion into a document tree and the text and UBJSON writers; the
// written YAML must read again.

#include "config/document/datatree.h"
#include "config/yaml/yamlnode.h"
#include "config/yaml/yamltextreader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    YamlNode node;
    YamlTextReader reader(node);
    reader.read(reinterpret_cast<const char *>(data), size);

    DataTree tree;
    tree.fromYamlNode(node);

    QString yaml;
    tree.emitText(yaml, false, 0);
    QString json;
    tree.emitText(json, true, 0);
    QByteArray bytes;
    tree.saveToBuffer(bytes, QStringLiteral("ubjson"));

    DataTree again;
    again.parse(yaml.toUtf8(), QStringLiteral("yaml"));
    DataTree fromBytes;
    fromBytes.parse(bytes, QStringLiteral("ubjson"));
    return 0;
}
