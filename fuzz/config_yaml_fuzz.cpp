// Fuzzes the YAML subset reader over bytes that are not NUL-terminated and
// the conversion into a document tree; the tree's YAML and UBJSON forms must
// read back to the same tree, and its JSON form must be written.

#include "fuzz/documentroundtrip.h"

#include "config/document/datatree.h"
#include "config/yaml/yamlnode.h"
#include "config/yaml/yamltextreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    YamlNode node;
    YamlTextReader reader(node);
    reader.read(reinterpret_cast<const char *>(data), size);

    DataTree tree;
    tree.fromYamlNode(node);

    documentfuzz::checkYaml(tree, true);
    documentfuzz::checkUbjson(tree);
    documentfuzz::checkJson(tree);
    return 0;
}
