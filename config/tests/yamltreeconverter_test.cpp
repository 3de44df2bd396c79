/*
 * Checks that turning a parsed YAML text directly into a DataTree gives the same result as going
 * through a YamlNode, and that texts with a byte-order mark character survive saving and parsing.
 * In the conversion tests YamlTextReader reads each input twice, once into a YamlNode and once
 * into a YamlParseTree. The tree built from the YamlNode is the reference for both the direct
 * conversion and DataTree::parse. The corpus test finds its files through the KORVEX_SOURCE_ROOT
 * environment variable.
 */
#include "config/document/datatree.h"
#include "config/document/yamltreeconverter.h"
#include "config/yaml/documentlimits.h"
#include "config/yaml/yamlnode.h"
#include "config/yaml/yamlparsetree.h"
#include "config/yaml/yamltextreader.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QByteArray written(const DataTree &tree, const char *format)
{
    QByteArray bytes;
    tree.saveToBuffer(bytes, QString::fromLatin1(format));
    return bytes;
}

// The corpora of the document fuzz targets, and cuts of each.
std::vector<std::pair<std::string, QByteArray>> corpusInputs()
{
    std::vector<std::pair<std::string, QByteArray>> inputs;
    const QString root = QString::fromLocal8Bit(qgetenv("KORVEX_SOURCE_ROOT")) + QStringLiteral("/fuzz/corpus/");
    for (const char *target : {"config_yaml_fuzz", "config_description_fuzz", "config_node_fuzz", "config_table_fuzz"}) {
        const QDir dir(root + QLatin1String(target));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            const std::string label = std::string(target) + '/' + name.toStdString();
            inputs.emplace_back(label, bytes);
            for (int cut = 1; cut < 16; ++cut) {
                // Integer division rounds down: a 100-byte file gives cuts of 6, 12, 18 and so on
                // up to 93 bytes. A file under 16 bytes also yields empty and repeated cuts.
                const int size = bytes.size() * cut / 16;
                inputs.emplace_back(label + " cut at " + std::to_string(size), bytes.left(size));
            }
        }
    }
    return inputs;
}

TEST(YamlTreeConverter, AgreesWithTheYamlNodeConversionOverTheFuzzCorpus)
{
    const auto inputs = corpusInputs();
    // Keeps the test from passing on a missing or thin corpus. Each readable file adds 16 inputs,
    // itself and 15 cuts, so at least 63 files are needed.
    ASSERT_GT(inputs.size(), 1000u);
    std::size_t converted = 0;
    std::size_t loaded = 0;
    for (const auto &[label, bytes] : inputs) {
        SCOPED_TRACE(label);
        const auto size = std::size_t(bytes.size());

        YamlNode node;
        YamlTextReader nodeReader(node);
        nodeReader.read(bytes.constData(), size);

        // The whole conversion, partial trees included, straight from the
        // parse tree and through its YamlNode form.
        YamlParseTree parseTree;
        YamlTextReader treeReader(parseTree);
        treeReader.read(bytes.constData(), size);
        DataTree viaNode;
        // The budget comes from the node count of the same reader that filled this node, so it
        // must be taken after read().
        viaNode.fromYamlNode(node, DocumentLimits::conversionBudget(nodeReader.nodeCount()));
        DataTree direct;
        // A refusal is no failure here, since the direct conversion may give up on an input; the
        // counters below keep refusals from emptying the test.
        if (YamlTreeConverter::convert(parseTree, direct)) {
            ++converted;
            ASSERT_FALSE(direct != viaNode);
            ASSERT_EQ(written(direct, "json"), written(viaNode, "json"));
            ASSERT_EQ(written(direct, "ubjson"), written(viaNode, "ubjson"));
        }

        // And what a load makes of it.
        DataTree loadedTree;
        if (loadedTree.parse(bytes, QStringLiteral("yaml"))) {
            ++loaded;
            ASSERT_FALSE(loadedTree != viaNode);
            ASSERT_EQ(written(loadedTree, "json"), written(viaNode, "json"));
        }
    }
    EXPECT_GT(converted, inputs.size() / 2);
    EXPECT_GT(loaded, 100u);
}

// Keys that repeat in one map, as written or once trimmed: the direct
// conversion gives up and the load takes the YamlNode path.
TEST(YamlTreeConverter, RepeatedKeysLoadAsTheYamlNodeConversionMergesThem)
{
    // The third text has keys that differ only by a trailing space, the fourth a quoted and a
    // plain spelling of one key, and the last a repeat inside a list item.
    const char *const texts[] = {
        "a:\n  x: 1\na:\n  y: 2\n",
        "a: [1, 2]\nb: 3\na: [4]\n",
        "k: 1\nk : 2\n",
        "m:\n  \"q\": 1\n  q: 2\n",
        "- a: 1\n  a: 2\n",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        const QByteArray bytes(text);
        YamlParseTree parseTree;
        YamlTextReader(parseTree).read(bytes.constData(), std::size_t(bytes.size()));
        DataTree direct;
        EXPECT_FALSE(YamlTreeConverter::convert(parseTree, direct));

        YamlNode node;
        YamlTextReader reader(node);
        reader.read(bytes.constData(), std::size_t(bytes.size()));
        DataTree viaNode;
        viaNode.fromYamlNode(node, DocumentLimits::conversionBudget(reader.nodeCount()));
        DataTree loaded;
        // The load has to succeed although the direct conversion refused the same text, and must
        // match the reference tree.
        ASSERT_TRUE(loaded.parse(bytes, QStringLiteral("yaml")));
        EXPECT_FALSE(loaded != viaNode);
        EXPECT_EQ(written(loaded, "yaml"), written(viaNode, "yaml"));
    }
}

} // namespace

namespace {

// U+FEFF is a character like any other inside a text or key, at its start
// too (QString::fromUtf8 would take it for a byte-order mark and drop it).
TEST(ParsedText, LeadingByteOrderMarkCharacterReadsBack)
{
    // Built from the code point, so no UTF-8 decoding can drop the mark before the test begins.
    const QString mark(QChar(0xFEFF));
    DataTree tree;
    tree["a"] = DataTree(mark + QStringLiteral("# x"));
    tree["b"]["c"] = DataTree(mark + mark + QStringLiteral("y"));
    tree[mark + QStringLiteral("k")] = DataTree(mark);
    tree["l"].append(DataTree(mark));
    for (const char *format : {"yaml", "ubjson"}) {
        SCOPED_TRACE(format);
        DataTree back;
        ASSERT_TRUE(back.parse(written(tree, format), QString::fromLatin1(format)));
        EXPECT_FALSE(back != tree) << written(back, "json").toStdString();
    }
}

} // namespace
