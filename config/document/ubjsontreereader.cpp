/*
 * Decodes a binary document in one forward pass by recursive descent: value() reads a marker byte
 * and either stores a scalar or hands the node to list() or map(), which call value() again for
 * their children. The methods share the cursor pos_, which only moves forward, and the node total
 * nodes_. A false from any step passes straight up to read(), and whatever was filled until then
 * stays in the tree.
 */
#include "config/document/ubjsontreereader.h"

#include "config/document/datatree.h"
#include "config/yaml/documentlimits.h"

#include <QtEndian>

#include <cstring>

UbjsonTreeReader::UbjsonTreeReader(const char *bytes, std::size_t size)
    : pos_(reinterpret_cast<const unsigned char *>(bytes))
    , end_(reinterpret_cast<const unsigned char *>(bytes) + size)
{
}

// Stops after one value, so bytes that follow it are neither read nor reported. The root has depth
// 0 and is not charged: the list [1, 2] counts two nodes.
bool UbjsonTreeReader::read(const char *bytes, std::size_t size, DataTree &tree)
{
    UbjsonTreeReader reader(bytes, size);
    return reader.value(tree, 0);
}

bool UbjsonTreeReader::take(std::size_t n, const unsigned char *&out)
{
    // Compares with the bytes left instead of forming pos_ + n, which for a large n would point
    // past the buffer.
    if (std::size_t(end_ - pos_) < n)
        return false;
    out = pos_;
    pos_ += n;
    return true;
}

bool UbjsonTreeReader::charge()
{
    if (nodes_ >= DocumentLimits::maxNodes)
        return false;
    ++nodes_;
    return true;
}

bool UbjsonTreeReader::count(unsigned char marker, std::uint32_t &out)
{
    const unsigned char *p = nullptr;
    // Lower-case markers carry a one-byte count, the others four bytes: 'a' 03 and 'A' 00 00 00 03
    // both announce three items.
    if (marker == 'a' || marker == 'o' || marker == 's') {
        if (!take(1, p))
            return false;
        out = p[0];
        return true;
    }
    if (!take(4, p))
        return false;
    out = qFromBigEndian<quint32>(p);
    return true;
}

bool UbjsonTreeReader::text(unsigned char marker, std::string_view &out)
{
    std::uint32_t length = 0;
    const unsigned char *p = nullptr;
    // For 's' 03 'h' 'i' 00 the length is 3, all three bytes are taken and the slice keeps two.
    if (!count(marker, length) || !take(length, p))
        return false;
    // The length counts the 0 byte after the text; 0 is the empty text. The
    // slice must not be a null one: that would read as a null text, which is
    // written back as a null.
    out = length ? std::string_view(reinterpret_cast<const char *>(p), length - 1) : std::string_view("", 0);
    return true;
}

bool UbjsonTreeReader::list(DataTree &node, std::uint32_t count, int depth)
{
    node.kind_ = DataTree::List;
    // An empty list passes even at the depth limit, as there is no child to descend into.
    if (count == 0)
        return true;
    // Each value takes at least one byte.
    if (depth >= DocumentLimits::maxDepth || count > std::size_t(end_ - pos_))
        return false;
    // The check above bounds this by the bytes left, so a short document claiming billions of
    // items fails before memory is set aside.
    node.children_.reserve(int(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!charge())
            return false;
        node.children_.append(DataTree());
        if (!value(node.children_.last(), depth + 1))
            return false;
    }
    return true;
}

bool UbjsonTreeReader::map(DataTree &node, std::uint32_t count, int depth)
{
    node.kind_ = DataTree::Map;
    if (count == 0)
        return true;
    // Each pair takes at least two bytes.
    if (depth >= DocumentLimits::maxDepth || count > std::size_t(end_ - pos_) / 2)
        return false;
    node.keyOrder_.reserve(int(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!charge() || pos_ == end_)
            return false;
        const unsigned char marker = *pos_++;
        std::string_view key;
        if ((marker != 's' && marker != 'S') || !text(marker, key))
            return false;
        const QString name = DataTree::fromUtf8Slice(key);
        auto it = node.entries_.find(name);
        // Rejecting a repeat keeps each name once in keyOrder_, in step with entries_.
        if (it != node.entries_.end())
            return false;
        it = node.entries_.insert(name, DataTree());
        node.keyOrder_.append(name);
        if (!value(it.value(), depth + 1))
            return false;
    }
    return true;
}

bool UbjsonTreeReader::value(DataTree &node, int depth)
{
    const unsigned char *p = nullptr;
    if (!take(1, p))
        return false;
    const unsigned char marker = *p;
    switch (marker) {
    case 'T':
    case 'F':
        node.value_ = marker == 'T';
        return true;
    case 'Z':
        // Nothing is stored: a null is the node as its caller made it.
        return true;
    case 'B':
        if (!take(1, p))
            return false;
        // The cast to a signed byte restores the sign: 0xFF becomes -1, not 255.
        node.value_ = int(std::int8_t(p[0]));
        return true;
    case 'i':
        if (!take(2, p))
            return false;
        node.value_ = int(qFromBigEndian<qint16>(p));
        return true;
    case 'I':
        if (!take(4, p))
            return false;
        node.value_ = int(qFromBigEndian<qint32>(p));
        return true;
    case 'd': {
        if (!take(4, p))
            return false;
        const quint32 bits = qFromBigEndian<quint32>(p);
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        node.value_ = double(v);
        return true;
    }
    case 'D': {
        if (!take(8, p))
            return false;
        const quint64 bits = qFromBigEndian<quint64>(p);
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        node.value_ = v;
        return true;
    }
    case 's':
    case 'S': {
        std::string_view slice;
        if (!text(marker, slice))
            return false;
        node.value_ = DataTree::fromUtf8Slice(slice);
        return true;
    }
    case 'a':
    case 'A': {
        std::uint32_t n = 0;
        return count(marker, n) && list(node, n, depth);
    }
    case 'o':
    case 'O': {
        std::uint32_t n = 0;
        return count(marker, n) && map(node, n, depth);
    }
    default:
        return false;
    }
}
