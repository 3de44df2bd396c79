#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class YamlNode;

// The YAML subset reader as it was before it read into a YamlParseTree,
// kept to compare the two over the fuzz corpus. The reader of the YAML subset: one pass over the bytes, driven by an
// indentation counter rather than by columns (every ':' and every "- " adds
// 2, each line counts its leading blanks). It never fails; bytes outside the
// subset are skipped. Tokens and keys stay slices into the bytes.
//
// Where the text leaves the reader no node to put the next content into (a
// '{' with no pending node, a '[' with neither a pending node nor a list to
// add an item to, or a bracket right after another, which the one-bracket-per-
// cycle reading cannot place) or a limit of DocumentLimits is reached, the
// reader stops there and keeps what it has read; stopReason() and
// stopOffset() tell.
class LegacyYamlTextReader
{
public:
    enum class StopReason : std::uint8_t {
        EndOfText,      // read to the end (or to a 0 byte)
        NoPendingNode,  // a bracket with no node to hold the collection
        BracketAfterBracket, // "[[", "[{" or "{[": an opening bracket right after another
        TooDeep,        // nesting beyond DocumentLimits::maxDepth
        TooManyNodes,   // more than DocumentLimits::maxNodes nodes
    };

    explicit LegacyYamlTextReader(YamlNode &top);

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
    // A new child of parent, or null (and the reader stops) past a limit.
    YamlNode *newChild(YamlNode &parent);
    YamlNode *appendItem(YamlNode &list);
    // The pending token, if any, as a new item of the current flow list;
    // false when a limit stopped the reader.
    bool storeFlowListToken();
    YamlNode *entryFor(YamlNode &map, const char *key, std::size_t keyLength);
    void storeToken(YamlNode &node);
    // The pending node becomes the current node and a flow collection.
    void openCollection(std::uint8_t kind, Mode mode);
    void pushMode(Mode mode);
    void popMode();
    void moveToParent();
    void stop(StopReason reason, std::size_t offset);

    YamlNode &top_;
    const char *bytes_ = nullptr;
    std::size_t length_ = 0;
    YamlNode *current_ = nullptr;
    YamlNode *pending_ = nullptr;
    long long indent_ = 0;
    const char *token_ = nullptr;
    std::size_t tokenLength_ = 0;
    bool tokenPresent_ = false;
    Mode mode_ = Mode::Block;
    std::vector<Mode> modes_;
    std::size_t nodes_ = 0;
    bool stopped_ = false;
    StopReason stopReason_ = StopReason::EndOfText;
    std::size_t stopOffset_ = 0;
};
