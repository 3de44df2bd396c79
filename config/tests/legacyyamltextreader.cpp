/*
 * Turns a YAML subset into a tree of YamlNode in one pass, steered by an indentation counter. A
 * ':' or "- " makes a child and parks it in pending_; the next content that lies deeper makes it
 * current_. Scalars wait in the token fields until a less indented line, a comma, a closing
 * bracket or the end of the text stores them in a node. Opening brackets push a mode in which line
 * breaks and blanks no longer change the counter, and closers pop it. Limits and unplaceable
 * brackets set stopped_, which ends the loop with the tree read so far.
 */
#include "config/tests/legacyyamltextreader.h"

#include "config/yaml/documentlimits.h"
#include "config/yaml/yamlnode.h"

#include <climits>

namespace {

bool isTokenStart(unsigned char c)
{
    // Bytes from 0x80 up count as token bytes, so UTF-8 text passes through undecoded.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
        || c == '_' || c == '~' || c >= 0x80;
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Node indents are 32-bit; the counter only grows by 2 per ':' or "- ", so
// clamping matters for texts of gigabytes only.
int clampIndent(long long indent)
{
    return indent > INT_MAX ? INT_MAX : int(indent);
}

} // namespace

LegacyYamlTextReader::LegacyYamlTextReader(YamlNode &top)
    : top_(top)
{
}

void LegacyYamlTextReader::stop(StopReason reason, std::size_t offset)
{
    stopped_ = true;
    stopReason_ = reason;
    stopOffset_ = offset;
}

// Only checks the limits and counts; the result is a non-null marker, not the child. A node at
// depth maxDepth can exist but gets no children. The stop offset is not set here, so read() must
// set stopOffset_ whenever a null or false comes back through appendItem, entryFor or
// storeFlowListToken.
YamlNode *LegacyYamlTextReader::newChild(YamlNode &parent)
{
    if (parent.depth_ >= DocumentLimits::maxDepth) {
        stopReason_ = StopReason::TooDeep;
        stopped_ = true;
        return nullptr;
    }
    if (nodes_ >= DocumentLimits::maxNodes) {
        stopReason_ = StopReason::TooManyNodes;
        stopped_ = true;
        return nullptr;
    }
    ++nodes_;
    return &parent; // caller creates the node; see appendItem and entryFor
}

YamlNode *LegacyYamlTextReader::appendItem(YamlNode &list)
{
    if (!newChild(list))
        return nullptr;
    // parent_ holds the address of a node that itself lives in a container of its parent, so these
    // links hold only while the containers keep their elements in place.
    YamlNode &item = list.items_.emplace_back();
    item.parent_ = &list;
    item.depth_ = list.depth_ + 1;
    item.indent_ = clampIndent(indent_);
    return &item;
}

bool LegacyYamlTextReader::storeFlowListToken()
{
    // No token is not an error: in "[ [1], 2]" the inner list has already made its own item, so
    // the comma after it must not add another.
    if (!tokenPresent_)
        return true;
    YamlNode *item = appendItem(*current_);
    if (!item)
        return false;
    storeToken(*item);
    return true;
}

YamlNode *LegacyYamlTextReader::entryFor(YamlNode &map, const char *key, std::size_t keyLength)
{
    const std::string_view k(key, keyLength);
    auto it = map.entries_.find(k);
    // A repeated key gets its existing entry back and does not count towards the node limit again.
    if (it == map.entries_.end()) {
        if (!newChild(map))
            return nullptr;
        it = map.entries_.emplace(k, YamlNode()).first;
    }
    YamlNode &entry = it->second;
    entry.parent_ = &map;
    entry.depth_ = map.depth_ + 1;
    return &entry;
}

void LegacyYamlTextReader::storeToken(YamlNode &node)
{
    node.setScalar(token_, tokenLength_);
    // Only the flag is cleared. token_ and tokenLength_ keep their values, and the ':' branch of
    // read() may still use them as a key.
    tokenPresent_ = false;
}

void LegacyYamlTextReader::pushMode(Mode mode)
{
    modes_.push_back(mode_);
    mode_ = mode;
}

// Needs a non-null pending_. The counter rises by 2 so that it stays above the collection's own
// indent: for "k: [1]" k has indent 2 and its content is read at 4.
void LegacyYamlTextReader::openCollection(std::uint8_t kind, Mode mode)
{
    pushMode(mode);
    current_ = pending_;
    current_->kind_ = YamlNode::Kind(kind);
    pending_ = nullptr;
    tokenPresent_ = false;
    indent_ += 2;
}

void LegacyYamlTextReader::popMode()
{
    // The bottom of the stack is block mode; an unmatched closer finds it
    // and stays there.
    mode_ = modes_.back();
    if (modes_.size() > 1)
        modes_.pop_back();
}

void LegacyYamlTextReader::moveToParent()
{
    // A closer with no enclosing node (the top node's own flow collection
    // ends, or the closer has no opening bracket) stays on the top node.
    if (current_->parent_)
        current_ = current_->parent_;
}

// Resets the reader's own state, so it can be called again, but does not empty the top node: a
// second call adds to what that node already holds. Null bytes read as an empty text.
void LegacyYamlTextReader::read(const char *bytes, std::size_t length)
{
    bytes_ = bytes;
    length_ = bytes ? length : 0;
    // Below every real indentation, so that content in column 0 already counts as deeper and
    // enters the top node.
    top_.indent_ = -1;
    top_.parent_ = nullptr;
    top_.depth_ = 0;
    current_ = &top_;
    // The top node is also pending, which lets a text begin with a bracket.
    pending_ = &top_;
    indent_ = 0;
    token_ = bytes_;
    tokenLength_ = 0;
    tokenPresent_ = false;
    mode_ = Mode::Block;
    modes_.assign(1, Mode::Block);
    nodes_ = 0;
    stopped_ = false;
    stopReason_ = StopReason::EndOfText;

    std::size_t pos = 0;
    // A UTF-8 byte-order mark would otherwise join the first key's token.
    if (byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF)
        pos = 3;

    while (!stopped_ && byteAt(pos) != 0) {
        unsigned char c = byteAt(pos);

        // Line ends.
        if (c == '\n' || c == '\r') {
            while (c == '\n' || c == '\r') {
                ++pos;
                // Inside brackets the counter stays put, so a collection may span lines without
                // its nodes being left.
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
            while (c != 0 && c != '\n')
                c = byteAt(++pos);
            if (c == 0)
                break;
            if (mode_ != Mode::Block)
                indent_ = 0;
            continue;
        }

        if (c == '[') {
            if (!pending_) {
                if (current_->kind_ != YamlNode::List) {
                    stop(StopReason::NoPendingNode, pos);
                    break;
                }
                // A list inside a flow list gets its item here, as no ':' or "- " has prepared
                // one.
                pending_ = appendItem(*current_);
                if (!pending_) {
                    stopOffset_ = pos;
                    break;
                }
            }
            openCollection(YamlNode::List, Mode::FlowList);
            c = byteAt(++pos);
        }

        if (c == '{') {
            if (!pending_) {
                stop(StopReason::NoPendingNode, pos);
                break;
            }
            openCollection(YamlNode::Map, Mode::FlowMap);
            c = byteAt(++pos);
        }

        // Entering the pending node.
        if (indent_ > current_->indent_ && pending_) {
            current_ = pending_;
            pending_ = nullptr;
        }

        // Leaving nodes whose content has ended.
        while (indent_ < current_->indent_ && current_->parent_) {
            // The token belongs to the innermost node, so it is stored before climbing. In "a: 1"
            // followed by "b: 2", the 'b' arrives with indent 0 against 2 for a's entry: "1" goes
            // there and the top node becomes current again.
            if (tokenPresent_)
                storeToken(*current_);
            current_ = current_->parent_;
        }

        const unsigned char next = byteAt(pos + 1);
        if (c == '[' || c == '{') {
            // Only one opening bracket is taken per cycle.
            stop(StopReason::BracketAfterBracket, pos);
            break;
        } else if (c == '-' && (next == ' ' || next == '\r' || next == '\n')) {
            ++pos;
            // Blanks are skipped before the end check, so a dash that ends the text adds no item.
            while (byteAt(pos) == ' ')
                ++pos;
            if (byteAt(pos) == 0)
                break;
            YamlNode &list = *current_;
            list.kind_ = YamlNode::List;
            indent_ += 2;
            pending_ = appendItem(list);
            if (!pending_) {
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
                // After a scalar value current_ is the entry, so the token goes there and the step
                // up returns to the map for the next key.
                if (tokenPresent_)
                    storeToken(*current_);
                moveToParent();
            }
            tokenPresent_ = false;
        } else if (c == ']') {
            ++pos;
            // The last item has no comma after it. It must be stored while current_ is still the
            // list and mode_ still tells the kind of bracket.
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
                storeToken(*current_);
            tokenPresent_ = false;
            moveToParent();
            popMode();
        } else if (c == ':') {
            // No blank is required after ':', so an unquoted "t: 10:30" makes t a map with key
            // "10" and value "30".
            ++pos;
            while (byteAt(pos) == ' ')
                ++pos;
            if (byteAt(pos) == 0)
                break;
            YamlNode &map = *current_;
            map.kind_ = YamlNode::Map;
            // The key is whatever the token last held, present or not.
            tokenPresent_ = false;
            YamlNode *entry = entryFor(map, token_, tokenLength_);
            if (!entry) {
                stopOffset_ = pos;
                break;
            }
            // Gets one element per ':' read, while entries_ keeps one node per key.
            map.keyOrder_.emplace_back(token_, tokenLength_);
            indent_ += 2;
            entry->indent_ = clampIndent(indent_);
            pending_ = entry;
        } else if (c == '"' || c == '\'') {
            // A backslash always takes the byte after it, so an escaped quote
            // or backslash never ends the token.
            const std::size_t start = ++pos;
            unsigned char b = byteAt(pos);
            while (b != 0 && b != c) {
                if (b == '\\' && byteAt(pos + 1) != 0)
                    ++pos;
                b = byteAt(++pos);
            }
            // The slice leaves out the quotes but keeps backslashes as written. An empty string
            // has length 0 and still counts as present; an unclosed quote runs to the end of the
            // text.
            token_ = bytes_ + start;
            tokenLength_ = pos - start;
            tokenPresent_ = true;
            if (b == c)
                ++pos;
        } else if (isTokenStart(c)) {
            const std::size_t start = pos;
            for (;;) {
                const unsigned char b = byteAt(++pos);
                if (b == 0)
                    break;
                if (isTokenStart(b) && b != '~')
                    continue;
                if (b == '+' || b == ' ')
                    continue;
                // A comma or dot before a digit stays in the token: "[1,2]" gives one item "1,2",
                // "[1, 2]" gives two.
                if ((b == ',' || b == '.') && isDigit(byteAt(pos + 1)))
                    continue;
                break;
            }
            token_ = bytes_ + start;
            tokenLength_ = pos - start;
            tokenPresent_ = true;
        } else if (c != 0) {
            // Not reached when an opening bracket was the last byte, so pos never passes the end.
            ++pos;
        }
    }

    // The last scalar has no later line to store it. This also runs after a stop, so a token
    // already read is kept.
    if (tokenPresent_)
        storeToken(*current_);
    if (!stopped_)
        stopOffset_ = pos;
}
