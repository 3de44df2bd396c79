// Fuzzes the UBJSON reader and its conversion into a document tree; the
// tree's UBJSON form must read back to the same tree, its YAML form must
// read back to a tree that writes the same text, and JSON must be written.

#include "fuzz/documentroundtrip.h"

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

    documentfuzz::checkUbjson(tree);
    // Numbers and booleans of UBJSON come back from YAML as texts.
    documentfuzz::checkYaml(tree, false);
    documentfuzz::checkJson(tree);
    return 0;
}
