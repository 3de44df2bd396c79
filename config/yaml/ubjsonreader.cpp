#include "config/yaml/ubjsonreader.h"

#include "config/yaml/documentlimits.h"
#include "config/yaml/yamlnode.h"
#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

UbjsonReader::UbjsonReader(ByteStream &stream)
    : stream_(stream)
    , padding_(std::size_t(std::max<std::ptrdiff_t>(stream.buffer()->readable(), 0)))
{
}

bool UbjsonReader::read(YamlNode &node)
{
    if (stream_.failed())
        return false;
    readValue(node);
    return true;
}

bool UbjsonReader::readCount(std::uint8_t marker, std::uint32_t &count)
{
    if (marker == 'a' || marker == 'o') {
        std::uint8_t small = 0;
        stream_.get8(small);
        count = small;
    } else {
        stream_.get32(count);
    }
    return !stream_.failed();
}

std::size_t UbjsonReader::boundedCount(std::uint32_t count, std::size_t minBytes) const
{
    const std::ptrdiff_t readable = stream_.buffer()->readable();
    const std::size_t present = readable > 0 ? std::size_t(readable) / minBytes : 0;
    return std::min<std::size_t>(count, present);
}

bool UbjsonReader::charge()
{
    if (nodes_ >= DocumentLimits::maxNodes) {
        stopped_ = true;
        return false;
    }
    ++nodes_;
    return true;
}

void UbjsonReader::readList(YamlNode &node, std::uint32_t count)
{
    node.kind_ = YamlNode::List;
    if (count == 0)
        return;
    if (node.depth_ >= DocumentLimits::maxDepth) {
        stopped_ = true;
        return;
    }
    // Items are made as they are read: a count that only the enclosing
    // lists' bytes could hold would otherwise be made once per nesting level.
    // A repeated map key reads a second list into the same node: its items
    // join the earlier ones.
    const std::size_t n = boundedCount(count, 1);
    std::size_t made = 0;
    for (; made < n && !stopped_ && !stream_.failed() && charge(); ++made) {
        YamlNode &item = node.items_.emplace_back();
        item.verbatim_ = true;
        item.depth_ = node.depth_ + 1;
        readValue(item);
    }
    // The items a broken document cut off stay null, as far as the bytes of
    // the whole document allow.
    for (; made < n && stream_.failed() && padding_ > 0 && charge(); ++made) {
        --padding_;
        YamlNode &item = node.items_.emplace_back();
        item.verbatim_ = true;
        item.depth_ = node.depth_ + 1;
    }
}

void UbjsonReader::readMap(YamlNode &node, std::uint32_t count)
{
    node.kind_ = YamlNode::Map;
    if (count == 0)
        return;
    if (node.depth_ >= DocumentLimits::maxDepth) {
        stopped_ = true;
        return;
    }
    const std::size_t n = boundedCount(count, 2);
    for (std::size_t i = 0; i < n && !stopped_ && !stream_.failed() && charge(); ++i) {
        YamlNode keyNode;
        keyNode.depth_ = node.depth_ + 1;
        readValue(keyNode);
        if (stopped_ || stream_.failed())
            break; // a pair cut short adds no key
        // Keys are texts; a number written by older files as a key stands
        // for its decimal text.
        std::string_view key;
        if (keyNode.marker_ == 'S') {
            key = keyNode.text_;
        } else if (keyNode.marker_ == 'I' || keyNode.marker_ == 'D') {
            char digits[64];
            const auto result = keyNode.marker_ == 'I'
                ? std::to_chars(digits, digits + sizeof digits, keyNode.integer_)
                : std::to_chars(digits, digits + sizeof digits, keyNode.floating_);
            key = node.keep(std::string_view(digits, std::size_t(result.ptr - digits)));
        }
        node.keyOrder_.push_back(key);
        auto it = node.entries_.find(key);
        if (it == node.entries_.end()) {
            it = node.entries_.emplace(key, YamlNode()).first;
            it->second.verbatim_ = true;
            it->second.depth_ = node.depth_ + 1;
        }
        readValue(it->second);
    }
}

void UbjsonReader::readValue(YamlNode &node)
{
    if (stopped_ || stream_.failed())
        return;
    std::uint8_t marker = 0;
    stream_.get8(marker);
    if (stream_.failed())
        return;
    node.verbatim_ = true;
    switch (marker) {
    case 'T':
    case 'F':
    case 'Z':
        node.marker_ = char(marker);
        break;
    case 'B': {
        std::int8_t v = 0;
        if (!stream_.get8(v).failed()) {
            node.integer_ = v;
            node.marker_ = 'I';
        }
        break;
    }
    case 'i': {
        std::int16_t v = 0;
        if (!stream_.get16(v).failed()) {
            node.integer_ = v;
            node.marker_ = 'I';
        }
        break;
    }
    case 'I': {
        std::int32_t v = 0;
        if (!stream_.get32(v).failed()) {
            node.integer_ = v;
            node.marker_ = 'I';
        }
        break;
    }
    case 'd': {
        float v = 0;
        if (!stream_.getFloat(v).failed()) {
            node.floating_ = v;
            node.marker_ = 'D';
        }
        break;
    }
    case 'D': {
        double v = 0;
        if (!stream_.getDouble(v).failed()) {
            node.floating_ = v;
            node.marker_ = 'D';
        }
        break;
    }
    case 's':
    case 'S': {
        const char *block = nullptr;
        std::uint32_t length = 0;
        if (!stream_.getBlock(block, length, marker == 's' ? 1 : 4))
            break;
        // The length counts the 0 byte after the text; a length of 0 is an
        // empty text. The slice must not be a null one: that would convert
        // to a null text, which is written back as a null.
        node.text_ = length ? std::string_view(block, length - 1) : std::string_view("", 0);
        node.marker_ = 'S';
        break;
    }
    case 'a':
    case 'A': {
        std::uint32_t count = 0;
        if (readCount(marker, count))
            readList(node, count);
        break;
    }
    case 'o':
    case 'O': {
        std::uint32_t count = 0;
        if (readCount(marker, count))
            readMap(node, count);
        break;
    }
    default:
        // Unknown markers (a 64-bit integer among them) leave the node null;
        // reading goes on with the next byte.
        break;
    }
}

bool YamlNode::readUbjson(ByteStream &stream)
{
    UbjsonReader reader(stream);
    return reader.read(*this);
}

bool YamlNode::readUbjsonFile(const std::string &path, std::vector<char> &buffer)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0)
        return false;
    file.seekg(0, std::ios::beg);
    buffer.assign(std::size_t(size) + 1, 0);
    if (!file.read(buffer.data(), size) || file.gcount() != size)
        return false;
    ByteBuffer bytes(&buffer);
    ByteStream stream(&bytes, ByteStream::defaultByteOrder());
    return readUbjson(stream);
}
