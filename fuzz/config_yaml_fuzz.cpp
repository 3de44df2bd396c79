// Fuzzes the YAML subset reader over bytes that are not NUL-terminated and
// the conversion into a document tree: the parse tree converted straight
// (when it has no repeated key) and through its YamlNode form must give the
// same tree; that tree's YAML
// and UBJSON forms must read back to it, and its JSON form must be written.

#include "fuzz/documentroundtrip.h"

#include "config/document/datatree.h"
#include "config/document/yamltreeconverter.h"
#include "config/yaml/documentlimits.h"
#include "config/yaml/yamlnode.h"
#include "config/yaml/yamlparsetree.h"
#include "config/yaml/yamltextreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    YamlParseTree parseTree;
    YamlTextReader reader(parseTree);
    reader.read(bytes, size);
    YamlNode node;
    YamlTextReader nodeReader(node);
    nodeReader.read(bytes, size);
    DataTree tree;
    tree.fromYamlNode(node, DocumentLimits::conversionBudget(nodeReader.nodeCount()));

    // The direct conversion gives up only on a repeated key.
    DataTree direct;
    if (YamlTreeConverter::convert(parseTree, direct) && direct != tree)
        documentfuzz::fail("direct and YamlNode conversions differ", QString(), QString());

    documentfuzz::checkYaml(tree, true);
    documentfuzz::checkUbjson(tree);
    documentfuzz::checkJson(tree);
    return 0;
}
