#include "config/yaml/yamlparsetree.h"

#include "config/yaml/documentlimits.h"

#include <algorithm>

namespace {

std::uint64_t hashKey(std::uint32_t map, std::string_view key)
{
    // FNV-1a: keys are short, and the map index keeps equal keys of
    // different maps apart.
    std::uint64_t hash = 0xcbf29ce484222325ull ^ (std::uint64_t(map) * 0x9E3779B97F4A7C15ull);
    for (const char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash ^ (hash >> 29);
}

} // namespace

void YamlParseTree::reset(const char *bytes, std::size_t length)
{
    bytes_ = bytes;
    nodes_.clear();
    links_.clear();
    keyIndex_.clear();
    keysIndexed_ = 0;
    // A node takes a dozen bytes of text or more; room reserved and not
    // used costs address space only. Growing step by step would copy the
    // arrays and ask the heap for ever larger blocks.
    const std::size_t expected = std::min<std::size_t>(length / 12, DocumentLimits::maxNodes) + 1;
    nodes_.reserve(expected);
    links_.reserve(expected);
    growKeyIndex(64);
    nodes_.emplace_back();
}

YamlParseTree::Index YamlParseTree::addNode(Index parent)
{
    const Index index = Index(nodes_.size());
    Node &node = nodes_.emplace_back();
    node.parent = parent;
    node.depth = std::uint16_t(nodes_[parent].depth + 1);
    return index;
}

void YamlParseTree::link(Index from, Index keyOffset, Index keyLength, Index target)
{
    const Index index = Index(links_.size());
    links_.push_back(Link{keyOffset, keyLength, target, none});
    Node &node = nodes_[from];
    if (node.lastLink == none)
        node.firstLink = index;
    else
        links_[node.lastLink].next = index;
    node.lastLink = index;
    // A map this large finds its keys through the index from now on.
    if (++node.links == kScanned) {
        for (Index l = node.firstLink; l != none; l = links_[l].next) {
            if (!links_[l].isItem())
                indexKey(from, l);
        }
    }
}

void YamlParseTree::indexKey(Index map, Index linkIndex)
{
    if ((keysIndexed_ + 1) * 2 > keyIndex_.size())
        growKeyIndex(keyIndex_.size() * 2);
    KeySlot &slot = keyIndex_[slotOf(map, key(links_[linkIndex]))];
    if (slot.link != none)
        return; // a repeated key: the first link stays
    slot = KeySlot{map, linkIndex};
    ++keysIndexed_;
}

YamlParseTree::Index YamlParseTree::addItem(Index list)
{
    const Index item = addNode(list);
    link(list, none, 0, item);
    return item;
}

std::size_t YamlParseTree::slotOf(Index map, std::string_view key) const
{
    // The slot holding the key's first link, or the empty slot it would go to.
    const std::size_t mask = keyIndex_.size() - 1;
    std::size_t slot = std::size_t(hashKey(map, key)) & mask;
    for (;;) {
        const KeySlot &entry = keyIndex_[slot];
        if (entry.link == none || (entry.map == map && this->key(links_[entry.link]) == key))
            return slot;
        slot = (slot + 1) & mask;
    }
}

YamlParseTree::Index YamlParseTree::findEntry(Index map, Index keyOffset, Index keyLength) const
{
    const std::string_view wanted(bytes_ + keyOffset, keyLength);
    const Node &node = nodes_[map];
    if (node.links < kScanned) {
        for (Index l = node.firstLink; l != none; l = links_[l].next) {
            const Link &link = links_[l];
            if (!link.isItem() && key(link) == wanted)
                return link.target;
        }
        return none;
    }
    const KeySlot &entry = keyIndex_[slotOf(map, wanted)];
    return entry.link == none ? none : links_[entry.link].target;
}

void YamlParseTree::growKeyIndex(std::size_t slots)
{
    std::vector<KeySlot> old;
    old.swap(keyIndex_);
    keyIndex_.assign(slots, KeySlot());
    for (const KeySlot &entry : old) {
        if (entry.link != none)
            keyIndex_[slotOf(entry.map, key(links_[entry.link]))] = entry;
    }
}

YamlParseTree::Index YamlParseTree::addEntry(Index map, Index keyOffset, Index keyLength)
{
    const Index entry = addNode(map);
    link(map, keyOffset, keyLength, entry);
    if (nodes_[map].links > kScanned)
        indexKey(map, Index(links_.size() - 1));
    return entry;
}

void YamlParseTree::addKey(Index map, Index keyOffset, Index keyLength, Index entry)
{
    link(map, keyOffset, keyLength, entry);
}

void YamlParseTree::setScalar(Index index, Index offset, Index length)
{
    Node &node = nodes_[index];
    const std::string_view token(bytes_ + offset, length);
    if (token == "~") {
        node.marker = 'Z';
    } else if (token == "true") {
        node.marker = 'T';
    } else if (token == "false") {
        node.marker = 'F';
    } else {
        node.marker = 'S';
        node.textOffset = offset;
        node.textLength = length;
    }
}
