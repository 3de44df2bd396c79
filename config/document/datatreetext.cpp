/*
 * Copies a YamlNode tree into a DataTree, and turns raw bytes and escaped texts into QStrings. The
 * conversion descends recursively and draws on one node budget, taken from the caller or derived
 * from a count of the source nodes. Depth and budget limits cut the result short without reporting
 * it. It adds to what the tree already holds, so callers that want a fresh document reset the tree
 * first.
 */
#include "config/document/datatree.h"

#include "config/document/parsedtext.h"

#include "config/yaml/documentlimits.h"
#include "config/yaml/yamlnode.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

QString DataTree::fromUtf8Slice(std::string_view bytes)
{
    return ParsedText::fromBytes(bytes, true);
}

// Each escape is consumed as a pair, from left to right, so an escaped backslash before an n gives
// a backslash and an n, not a line feed. A lone backslash at the end stays.
QString DataTree::unescapeText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.contains(QLatin1Char('\\')))
        return trimmed;
    QString out;
    out.reserve(trimmed.size());
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c != QLatin1Char('\\') || i + 1 == trimmed.size()) {
            out += c;
            continue;
        }
        const QChar next = trimmed.at(i + 1);
        switch (next.unicode()) {
        case '"':
            out += QLatin1Char('"');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            // Not an escape: the backslash stands as written.
            out += c;
            continue;
        }
        ++i;
    }
    return out;
}

namespace {

// Stops at the same depth as the conversion: a node at the limit counts, its children do not.
std::size_t countNodes(const YamlNode &node, int depth)
{
    std::size_t count = 1;
    if (depth >= DocumentLimits::maxDepth)
        return count;
    for (const YamlNode &item : node.items())
        count += countNodes(item, depth + 1);
    for (const auto &entry : node.entries())
        count += countNodes(entry.second, depth + 1);
    return count;
}

} // namespace

void DataTree::fromYamlNode(const YamlNode &node)
{
    fromYamlNode(node, DocumentLimits::conversionBudget(countNodes(node, 0)));
}

void DataTree::fromYamlNode(const YamlNode &node, std::size_t maxNodes)
{
    fromYamlNode(node, 0, maxNodes);
}

// Every converted node takes one from the budget shared by the whole recursion. With 3 left, a
// list of five scalars spends one on itself and keeps two items.
void DataTree::fromYamlNode(const YamlNode &node, int depth, std::size_t &budget)
{
    if (budget == 0)
        return;
    --budget;
    switch (node.kind()) {
    case YamlNode::List:
        kind_ = List;
        // The kind is set before this test, so a list at the depth limit becomes an empty list,
        // not a scalar.
        if (depth >= DocumentLimits::maxDepth)
            return;
        // Room for every item at once: growing step by step asks the heap
        // for ever larger blocks. Only into an empty list: a repeated key
        // converts into its node again, and an exact reserve each time would
        // copy the whole list per repeat.
        if (children_.isEmpty())
            children_.reserve(int(std::min<std::size_t>(node.items().size(), budget)));
        for (const YamlNode &item : node.items()) {
            // Tested before the append, so that no blank item stands for an unconverted node.
            if (budget == 0)
                return;
            children_.append(DataTree());
            children_.last().fromYamlNode(item, depth + 1, budget);
        }
        return;
    case YamlNode::Map:
        kind_ = Map;
        if (depth >= DocumentLimits::maxDepth)
            return;
        if (keyOrder_.isEmpty())
            keyOrder_.reserve(int(std::min<std::size_t>(node.keyOrder().size(), budget)));
        for (std::string_view key : node.keyOrder()) {
            if (budget == 0)
                return;
            const QString text = ParsedText::fromBytes(key, node.isVerbatim());
            // One search: a key seen before leaves the size as it was.
            const int before = entries_.size();
            // The reference stays valid through the recursion, which changes only the slot's own
            // members, not this map.
            DataTree &slot = entries_[text];
            // From here on keyOrder_ holds duplicates, and writers need distinctKeys().
            if (entries_.size() == before)
                keysRepeat_ = true;
            slot.fromYamlNode(node.child(key), depth + 1, budget);
            keyOrder_.append(text);
        }
        return;
    default:
        break;
    }
    kind_ = Scalar;
    switch (node.marker()) {
    case 'T':
        value_ = true;
        break;
    case 'F':
        value_ = false;
        break;
    case 'I':
        // Keeps the low 32 bits, read as signed: 0xffffffff gives -1.
        value_ = int(std::int32_t(std::uint32_t(node.integer())));
        break;
    case 'D':
        value_ = node.floating();
        break;
    case 'S': {
        if (node.isVerbatim()) {
            value_ = fromUtf8Slice(node.text());
            break;
        }
        value_ = ParsedText::scalarOf(ParsedText::fromBytes(node.text(), false));
        break;
    }
    default:
        // An invalid variant is what the text writer puts out as null or '~'.
        value_ = QVariant();
    }
}
