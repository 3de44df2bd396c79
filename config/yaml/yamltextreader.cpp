/*
 * Reads the YAML subset by running a byte loop over the text, with an indentation counter deciding
 * which node is current. A key or list marker creates a node and leaves it pending, and the next
 * content indented deeper than the current node enters it. A scalar is held as a token slice until
 * its node is left, a flow separator or closer comes, or the text ends; only then is it stored in
 * the tree. Flow brackets push a mode that keeps line ends from resetting the counter. After the
 * loop the tree is copied into a YamlNode if the reader was built with one.
 */
#include "config/yaml/yamltextreader.h"

#include "config/yaml/documentlimits.h"
#include "config/yaml/yamlnode.h"
#include "config/yaml/yamlparsetree.h"

#include <climits>

namespace {

constexpr bool isTokenStartByte(int c)
{
    // Bytes from 0x80 up let UTF-8 letters start a token. The parameter is an int from 0 to 255; a
    // negative char value would fail that test.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
        || c == '_' || c == '~' || c >= 0x80;
}

bool isTokenStart(unsigned char c)
{
    return isTokenStartByte(c);
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The bytes that carry a plain token on, looked up once per byte.
struct TokenBytes {
    bool continues[256] = {};
    constexpr TokenBytes()
    {
        // Byte 0 stays false, so a token scan ends at the end of the text, where byteAt() gives 0.
        // The blank keeps "New York" one token.
        for (int c = 1; c < 256; ++c)
            continues[c] = (isTokenStartByte(c) && c != '~') || c == '+' || c == ' ';
    }
    bool test(unsigned char c) const { return continues[c]; }
};

constexpr TokenBytes kContinuesToken;

// Node indents are 32-bit; the counter only grows by 2 per ':' or "- ", so
// clamping matters for texts of gigabytes only.
int clampIndent(long long indent)
{
    return indent > INT_MAX ? INT_MAX : int(indent);
}

} // namespace

// The caller owns the tree and must keep it alive as long as the reader; top_ stays null, so
// read() copies nothing.
YamlTextReader::YamlTextReader(YamlParseTree &tree)
    : tree_(tree)
{
}

YamlTextReader::YamlTextReader(YamlNode &top)
    : tree_(own_)
    , top_(&top)
{
}

void YamlTextReader::stop(StopReason reason, std::size_t offset)
{
    stopped_ = true;
    stopReason_ = reason;
    stopOffset_ = offset;
}

// Sets the reason but not the offset, which callers in read() fill in. Success already counts the
// node, so exactly one must be added afterwards. The top node is not in nodes_.
bool YamlTextReader::mayAddChild(Index parent)
{
    if (node(parent).depth >= DocumentLimits::maxDepth) {
        stopReason_ = StopReason::TooDeep;
        stopped_ = true;
        return false;
    }
    if (nodes_ >= DocumentLimits::maxNodes) {
        stopReason_ = StopReason::TooManyNodes;
        stopped_ = true;
        return false;
    }
    ++nodes_;
    return true;
}

YamlTextReader::Index YamlTextReader::appendItem(Index list)
{
    if (!mayAddChild(list))
        return none;
    // Nodes are passed on as indexes because adding one may move the tree's arrays and leave
    // references dangling.
    const Index item = tree_.addItem(list);
    node(item).indent = clampIndent(indent_);
    return item;
}

bool YamlTextReader::storeFlowListToken()
{
    // No token is no error: in "[ [a], b]" the comma after the inner list finds none and adds no
    // item.
    if (!tokenPresent_)
        return true;
    const Index item = appendItem(current_);
    if (item == none)
        return false;
    storeToken(item);
    return true;
}

// A repeated key costs no node: "a: 1" followed by "a: 2" leaves one entry holding "2", with a
// twice in the key order. The casts fit because read() refuses texts whose offsets would not.
YamlTextReader::Index YamlTextReader::entryFor(Index map)
{
    const auto offset = Index(token_);
    const auto length = Index(tokenLength_);
    Index entry = tree_.findEntry(map, offset, length);
    if (entry != none) {
        tree_.addKey(map, offset, length, entry);
        return entry;
    }
    if (!mayAddChild(map))
        return none;
    return tree_.addEntry(map, offset, length);
}

void YamlTextReader::storeToken(Index index)
{
    tree_.setScalar(index, Index(token_), Index(tokenLength_));
    tokenPresent_ = false;
}

void YamlTextReader::pushMode(Mode mode)
{
    // The stack starts as one Block, so a first '[' makes it Block, Block with mode_ at FlowList,
    // and the matching ']' restores the single Block.
    modes_.push_back(mode_);
    mode_ = mode;
}

// Needs a pending node. Raising the counter by 2 puts the content deeper than the collection
// itself.
void YamlTextReader::openCollection(std::uint8_t kind, Mode mode)
{
    pushMode(mode);
    current_ = pending_;
    node(current_).kind = YamlParseTree::Kind(kind);
    pending_ = none;
    tokenPresent_ = false;
    indent_ += 2;
}

void YamlTextReader::popMode()
{
    // The bottom of the stack is block mode; an unmatched closer finds it
    // and stays there.
    mode_ = modes_.back();
    if (modes_.size() > 1)
        modes_.pop_back();
}

void YamlTextReader::moveToParent()
{
    // A closer with no enclosing node (the top node's own flow collection
    // ends, or the closer has no opening bracket) stays on the top node.
    const Index parent = node(current_).parent;
    if (parent != none)
        current_ = parent;
}

// Recurses once per nesting level, which mayAddChild() bounds. It adds to out without clearing it,
// so out should come in empty.
void YamlTextReader::copyInto(YamlNode &out, Index index) const
{
    const YamlParseTree::Node &from = tree_.node(index);
    out.kind_ = YamlNode::Kind(from.kind);
    out.marker_ = from.marker;
    // The offset decides, not the marker: a later "~" or "true" changes the marker but keeps the
    // last text.
    if (from.textOffset != none)
        out.text_ = tree_.text(from);
    out.indent_ = from.indent;
    out.depth_ = from.depth;
    for (Index l = from.firstLink; l != none; l = tree_.link(l).next) {
        const YamlParseTree::Link &link = tree_.link(l);
        if (link.isItem()) {
            YamlNode &item = out.items_.emplace_back();
            item.parent_ = &out;
            copyInto(item, link.target);
            continue;
        }
        const std::string_view key = tree_.key(link);
        // A repeated key's links share one target, so the first copies the node and later ones
        // only extend the key order.
        auto it = out.entries_.find(key);
        if (it == out.entries_.end()) {
            it = out.entries_.emplace(key, YamlNode()).first;
            it->second.parent_ = &out;
            copyInto(it->second, link.target);
        }
        out.keyOrder_.push_back(key);
    }
}

void YamlTextReader::read(const char *bytes, std::size_t length)
{
    bytes_ = bytes;
    // Null bytes count as an empty text, so byteAt() never touches the pointer.
    length_ = bytes ? length : 0;
    tree_.reset(bytes_, length_ < std::size_t(none) ? length_ : 0);
    // Below any line's indentation, so content at column 0 can enter the top node.
    node(YamlParseTree::top()).indent = -1;
    current_ = YamlParseTree::top();
    pending_ = YamlParseTree::top();
    indent_ = 0;
    token_ = 0;
    tokenLength_ = 0;
    tokenPresent_ = false;
    mode_ = Mode::Block;
    modes_.assign(1, Mode::Block);
    nodes_ = 0;
    stopped_ = false;
    stopReason_ = StopReason::EndOfText;

    std::size_t pos = 0;
    // Texts and keys are 32-bit offsets into the bytes.
    if (length_ >= std::size_t(none))
        stop(StopReason::TooLarge, 0);
    // A UTF-8 byte-order mark would otherwise join the first key's token.
    if (byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF)
        pos = 3;

    while (!stopped_ && byteAt(pos) != 0) {
        unsigned char c = byteAt(pos);

        // Line ends.
        if (c == '\n' || c == '\r') {
            while (c == '\n' || c == '\r') {
                ++pos;
                if (mode_ == Mode::Block)
                    indent_ = 0;
                c = byteAt(pos);
            }
            if (c == 0)
                break;
        }

        // Indentation: blanks only, a tab is just another byte.
        if (indent_ == 0 && c == ' ') {
            while (c == ' ') {
                ++pos;
                if (mode_ == Mode::Block)
                    ++indent_;
                c = byteAt(pos);
            }
            if (c == 0)
                break;
            // A line of blanks only: its blanks must not count as the
            // indentation of the line after it.
            if (c == '\n' || c == '\r')
                continue;
        }

        // Comment, up to the LF.
        if (c == '#') {
            // The LF is left for the next cycle, which resets the counter. A '#' in quotes never
            // gets here, as the quote branch takes the whole text at once.
            while (c != 0 && c != '\n')
                c = byteAt(++pos);
            if (c == 0)
                break;
            if (mode_ != Mode::Block)
                indent_ = 0;
            continue;
        }

        if (c == '[') {
            // After "- " or "key:" the pending node takes the list; inside an open flow list there
            // is none, so a new item is made for it.
            if (pending_ == none) {
                if (node(current_).kind != YamlParseTree::List) {
                    stop(StopReason::NoPendingNode, pos);
                    break;
                }
                pending_ = appendItem(current_);
                if (pending_ == none) {
                    stopOffset_ = pos;
                    break;
                }
            }
            openCollection(YamlParseTree::List, Mode::FlowList);
            c = byteAt(++pos);
        }

        if (c == '{') {
            if (pending_ == none) {
                stop(StopReason::NoPendingNode, pos);
                break;
            }
            openCollection(YamlParseTree::Map, Mode::FlowMap);
            c = byteAt(++pos);
        }

        // Entering the pending node.
        if (pending_ != none && indent_ > node(current_).indent) {
            current_ = pending_;
            pending_ = none;
        }

        // Leaving nodes whose content has ended.
        while (indent_ < node(current_).indent && node(current_).parent != none) {
            if (tokenPresent_)
                storeToken(current_);
            current_ = node(current_).parent;
        }

        const unsigned char next = byteAt(pos + 1);
        if (c == '[' || c == '{') {
            // Only one opening bracket is taken per cycle.
            stop(StopReason::BracketAfterBracket, pos);
            break;
        } else if (c == '-' && (next == ' ' || next == '\r' || next == '\n')) {
            ++pos;
            while (byteAt(pos) == ' ')
                ++pos;
            if (byteAt(pos) == 0)
                break;
            node(current_).kind = YamlParseTree::List;
            // Matches the width of "- ": after "- a: 1", a line "b: 2" indented by two blanks
            // equals the item's indent and joins its map.
            indent_ += 2;
            pending_ = appendItem(current_);
            if (pending_ == none) {
                stopOffset_ = pos;
                break;
            }
        } else if (c == ',') {
            ++pos;
            if (mode_ == Mode::FlowList) {
                if (!storeFlowListToken()) {
                    stopOffset_ = pos;
                    break;
                }
            } else if (mode_ == Mode::FlowMap) {
                if (tokenPresent_)
                    storeToken(current_);
                // Goes from the finished entry back to its map, so in "{a: 1, b: 2}" b lands
                // beside a.
                moveToParent();
            }
            tokenPresent_ = false;
        } else if (c == ']') {
            ++pos;
            if (mode_ == Mode::FlowList && !storeFlowListToken()) {
                stopOffset_ = pos;
                break;
            }
            tokenPresent_ = false;
            moveToParent();
            popMode();
        } else if (c == '}') {
            ++pos;
            if (mode_ == Mode::FlowMap && tokenPresent_)
                storeToken(current_);
            tokenPresent_ = false;
            moveToParent();
            popMode();
        } else if (c == ':') {
            // No blank is required after the colon, so "a:1" reads like "a: 1" and a text
            // containing a colon needs quotes.
            ++pos;
            while (byteAt(pos) == ' ')
                ++pos;
            if (byteAt(pos) == 0)
                break;
            node(current_).kind = YamlParseTree::Map;
            // The key is whatever the token last held, present or not.
            tokenPresent_ = false;
            const Index entry = entryFor(current_);
            if (entry == none) {
                stopOffset_ = pos;
                break;
            }
            indent_ += 2;
            node(entry).indent = clampIndent(indent_);
            pending_ = entry;
        } else if (c == '"' || c == '\'') {
            // A backslash always takes the byte after it, so an escaped quote
            // or backslash never ends the token.
            const std::size_t start = ++pos;
            unsigned char b = byteAt(pos);
            while (b != 0 && b != c) {
                // The slice keeps its backslashes. Checking the following byte keeps the scan from
                // stepping past the end of the text.
                if (b == '\\' && byteAt(pos + 1) != 0)
                    ++pos;
                b = byteAt(++pos);
            }
            token_ = start;
            tokenLength_ = pos - start;
            tokenPresent_ = true;
            if (b == c)
                ++pos;
        } else if (isTokenStart(c)) {
            const std::size_t start = pos;
            for (;;) {
                const unsigned char b = byteAt(++pos);
                if (kContinuesToken.test(b))
                    continue;
                // Keeps "1.5" and "1,5" whole, so numbers in a flow list need a blank after the
                // comma, as in "[1, 2]".
                if ((b == ',' || b == '.') && isDigit(byteAt(pos + 1)))
                    continue;
                break;
            }
            token_ = start;
            tokenLength_ = pos - start;
            tokenPresent_ = true;
        } else if (c != 0) {
            // Skipping one byte guarantees that the loop moves on.
            ++pos;
        }
    }

    // The last value has no later line to make its node be left.
    if (tokenPresent_)
        storeToken(current_);
    if (!stopped_)
        stopOffset_ = pos;
    if (top_) {
        top_->parent_ = nullptr;
        copyInto(*top_, YamlParseTree::top());
    }
}
