#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The parse tree of one YAML text, held in a few flat arrays so that reading
// a document costs a handful of allocations instead of one per node. Texts
// and keys are offsets into the parsed bytes, which must outlive the tree.
//
// A node's content is a chain of links in reading order: list items, and the
// key order of a map (a repeated key links to the entry it named first).
// A node whose kind changed keeps the links of its former kind; readers of
// the tree look only at the links of the node's present kind.
class YamlParseTree
{
public:
    using Index = std::uint32_t;
    static constexpr Index none = 0xFFFFFFFFu;
    enum Kind : std::uint8_t { Scalar = 0, List = 1, Map = 2 };

    struct Node {
        // The last text stored (marker 'S'); textOffset is none before one.
        Index textOffset = none;
        Index textLength = 0;
        Index parent = none;
        Index firstLink = none;
        Index lastLink = none;
        // Items and keys linked, of both kinds.
        Index links = 0;
        std::int32_t indent = 0;
        std::uint16_t depth = 0;
        Kind kind = Scalar;
        // 'Z' null, 'T' true, 'F' false, 'S' text.
        char marker = 'Z';
    };
    struct Link {
        // keyOffset is none for a list item.
        Index keyOffset;
        Index keyLength;
        Index target;
        Index next;
        bool isItem() const { return keyOffset == none; }
    };

    // Empties the tree down to a null top node (index 0) over bytes, with
    // room for about as many nodes as a text of `length` bytes holds.
    void reset(const char *bytes, std::size_t length);

    static constexpr Index top() { return 0; }
    Node &node(Index index) { return nodes_[index]; }
    const Node &node(Index index) const { return nodes_[index]; }
    const Link &link(Index index) const { return links_[index]; }
    // Nodes, the top node included.
    std::size_t size() const { return nodes_.size(); }

    std::string_view text(const Node &node) const
    {
        return node.textOffset == none ? std::string_view()
                                       : std::string_view(bytes_ + node.textOffset, node.textLength);
    }
    std::string_view key(const Link &link) const { return std::string_view(bytes_ + link.keyOffset, link.keyLength); }

    // A new node appended to list's items.
    Index addItem(Index list);
    // The entry of map named by the key at offset, or none.
    Index findEntry(Index map, Index keyOffset, Index keyLength) const;
    // A new node as map's entry for a key that findEntry did not find; the
    // key joins the key order.
    Index addEntry(Index map, Index keyOffset, Index keyLength);
    // Appends a key that findEntry found to map's key order once more.
    void addKey(Index map, Index keyOffset, Index keyLength, Index entry);
    // "~" makes a null, "true" and "false" the two truth values, anything
    // else a text. The kind stays.
    void setScalar(Index node, Index offset, Index length);

private:
    Index addNode(Index parent);
    void link(Index from, Index keyOffset, Index keyLength, Index target);
    std::size_t slotOf(Index map, std::string_view key) const;
    void growKeyIndex(std::size_t slots);
    // Indexes the key of a map's link, unless the key is indexed already.
    void indexKey(Index map, Index linkIndex);

    const char *bytes_ = nullptr;
    std::vector<Node> nodes_;
    std::vector<Link> links_;
    // Maps with fewer links than this find a key by walking their links;
    // larger ones through the key index.
    static constexpr Index kScanned = 16;

    // Open addressing over (map, key) for the maps of kScanned links or
    // more: the first link of each distinct key. Kept at most half full.
    struct KeySlot {
        Index map = none;
        Index link = none;
    };
    std::vector<KeySlot> keyIndex_;
    std::size_t keysIndexed_ = 0;
};
