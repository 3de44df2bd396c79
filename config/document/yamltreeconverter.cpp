#include "config/document/yamltreeconverter.h"

#include "config/document/datatree.h"
#include "config/document/parsedtext.h"
#include "config/yaml/documentlimits.h"
#include "config/yaml/yamlparsetree.h"

#include <algorithm>

YamlTreeConverter::YamlTreeConverter(const YamlParseTree &parseTree)
    : tree_(parseTree)
{
}

bool YamlTreeConverter::convert(const YamlParseTree &parseTree, DataTree &tree)
{
    // On the stack: a block of this size from the heap costs more than the
    // conversion of a small document.
    YamlTreeConverter converter(parseTree);
    return converter.node(tree, YamlParseTree::top(), 0);
}

const QString &YamlTreeConverter::cachedText(CachedText *cache, std::string_view bytes)
{
    // A few bytes tell most keys and short values apart; two that share a
    // slot only cost a conversion.
    std::size_t hash = bytes.size() * 131;
    if (!bytes.empty()) {
        const auto at = [&bytes](std::size_t i) { return std::size_t(static_cast<unsigned char>(bytes[i])); };
        hash += at(0) * 31 + at(bytes.size() - 1) * 7 + at(bytes.size() / 2) * 3;
    }
    CachedText &slot = cache[hash % kCacheSize];
    if (!slot.used || slot.bytes != bytes) {
        slot.bytes = bytes;
        slot.text = ParsedText::fromBytes(bytes, false);
        slot.used = true;
    }
    return slot.text;
}

DataTree YamlTreeConverter::scalar(const YamlParseTree::Node &from)
{
    switch (from.marker) {
    case 'T':
        return DataTree(true);
    case 'F':
        return DataTree(false);
    case 'S': {
        const std::string_view bytes = tree_.text(from);
        const QString text =
            bytes.size() <= kShortValue ? cachedText(values_, bytes) : ParsedText::fromBytes(bytes, false);
        const int truth = ParsedText::truthOf(text);
        return truth < 0 ? DataTree(text) : DataTree(truth == 1);
    }
    default:
        return DataTree();
    }
}

bool YamlTreeConverter::node(DataTree &out, std::uint32_t index, int depth)
{
    // Without a repeated key every node converts once, and the reader built
    // no more nodes than the conversion's budget: the budget never runs out.
    const YamlParseTree::Node &from = tree_.node(index);
    switch (from.kind) {
    case YamlParseTree::List: {
        QList<DataTree> &items = out.toList();
        if (depth >= DocumentLimits::maxDepth)
            return true;
        // Room for every item at once: growing step by step asks the heap
        // for ever larger blocks.
        items.reserve(int(std::min<std::size_t>(from.links, DocumentLimits::maxNodes)));
        for (auto l = from.firstLink; l != YamlParseTree::none; l = tree_.link(l).next) {
            const YamlParseTree::Link &link = tree_.link(l);
            if (!link.isItem())
                continue;
            // A scalar item goes in whole: no empty node to fill.
            const YamlParseTree::Node &item = tree_.node(link.target);
            if (item.kind == YamlParseTree::Scalar) {
                items.append(scalar(item));
                continue;
            }
            items.append(DataTree());
            if (!node(items.last(), link.target, depth + 1))
                return false;
        }
        return true;
    }
    case YamlParseTree::Map: {
        const QMap<QString, DataTree> &entries = out.toMap();
        if (depth >= DocumentLimits::maxDepth)
            return true;
        for (auto l = from.firstLink; l != YamlParseTree::none; l = tree_.link(l).next) {
            const YamlParseTree::Link &link = tree_.link(l);
            if (link.isItem())
                continue;
            const int before = entries.size();
            DataTree &slot = out[cachedText(keys_, tree_.key(link))];
            if (entries.size() == before)
                return false;
            if (!node(slot, link.target, depth + 1))
                return false;
        }
        return true;
    }
    default:
        break;
    }
    out = scalar(from);
    return true;
}
