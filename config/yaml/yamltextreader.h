#pragma once

#include "config/yaml/yamlparsetree.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class YamlNode;

// The reader of the YAML subset: one pass over the bytes, driven by an
// indentation counter rather than by columns (every ':' and every "- " adds
// 2, each line counts its leading blanks). It never fails; bytes outside the
// subset are skipped. Tokens and keys stay slices into the bytes. It reads
// into a YamlParseTree; given a YamlNode, it copies that tree into the node
// once read.
//
// Where the text leaves the reader no node to put the next content into (a
// '{' with no pending node, a '[' with neither a pending node nor a list to
// add an item to, or a bracket right after another, which the one-bracket-per-
// cycle reading cannot place) or a limit of DocumentLimits is reached, the
// reader stops there and keeps what it has read; stopReason() and
// stopOffset() tell.
class YamlTextReader
{
public:
    enum class StopReason : std::uint8_t {
        EndOfText,      // read to the end (or to a 0 byte)
        NoPendingNode,  // a bracket with no node to hold the collection
        BracketAfterBracket, // "[[", "[{" or "{[": an opening bracket right after another
        TooDeep,        // nesting beyond DocumentLimits::maxDepth
        TooManyNodes,   // more than DocumentLimits::maxNodes nodes
        TooLarge,       // a text of 4 GiB or more, of which nothing is read
    };

    explicit YamlTextReader(YamlParseTree &tree);
    explicit YamlTextReader(YamlNode &top);

    // Reads up to `length` bytes (fewer when a 0 byte comes first) into the
    // top node given to the constructor.
    void read(const char *bytes, std::size_t length);

    StopReason stopReason() const { return stopReason_; }
    // Offset of the byte where the reader stopped; the text's length when it
    // read everything.
    std::size_t stopOffset() const { return stopOffset_; }
    // Nodes in the tree read, the top node included.
    std::size_t nodeCount() const { return nodes_ + 1; }

private:
    enum class Mode : std::uint8_t { Block, FlowList, FlowMap };

    unsigned char byteAt(std::size_t pos) const
    {
        return pos < length_ ? static_cast<unsigned char>(bytes_[pos]) : 0;
    }
    using Index = YamlParseTree::Index;
    static constexpr Index none = YamlParseTree::none;

    YamlParseTree::Node &node(Index index) { return tree_.node(index); }
    // Whether parent may have one more child; past a limit the reader stops.
    bool mayAddChild(Index parent);
    // A new item of list, or none past a limit.
    Index appendItem(Index list);
    // The pending token, if any, as a new item of the current flow list;
    // false when a limit stopped the reader.
    bool storeFlowListToken();
    // The entry for the token as a key of map, the key added to the key
    // order; none past a limit.
    Index entryFor(Index map);
    void storeToken(Index node);
    // The pending node becomes the current node and a flow collection.
    void openCollection(std::uint8_t kind, Mode mode);
    void pushMode(Mode mode);
    void popMode();
    void moveToParent();
    void stop(StopReason reason, std::size_t offset);
    void copyInto(YamlNode &out, Index index) const;

    YamlParseTree own_;
    YamlParseTree &tree_;
    YamlNode *top_ = nullptr;
    const char *bytes_ = nullptr;
    std::size_t length_ = 0;
    Index current_ = none;
    Index pending_ = none;
    long long indent_ = 0;
    std::size_t token_ = 0;
    std::size_t tokenLength_ = 0;
    bool tokenPresent_ = false;
    Mode mode_ = Mode::Block;
    std::vector<Mode> modes_;
    std::size_t nodes_ = 0;
    bool stopped_ = false;
    StopReason stopReason_ = StopReason::EndOfText;
    std::size_t stopOffset_ = 0;
};
