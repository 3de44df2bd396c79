// Fuzzes the UBJSON reader and its conversion into a document tree, then
// writes the tree again in every format and reads the UBJSON back.

#include "config/document/datatree.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // fromRawData wraps the fuzzer's exact-size buffer without a copy, so a
    // read past its end is caught.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    DataTree tree;
    tree.parse(bytes, QStringLiteral("ubjson"));

    QByteArray written;
    tree.saveToBuffer(written, QStringLiteral("ubjson"));
    QString yaml;
    tree.emitText(yaml, false, 0);
    QString json;
    tree.emitText(json, true, 0);

    DataTree again;
    again.parse(written, QStringLiteral("ubjson"));
    return 0;
}
