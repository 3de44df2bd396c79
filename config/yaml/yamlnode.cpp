#include "config/yaml/yamlnode.h"

#include "config/yaml/yamltextreader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

YamlNode::YamlNode() = default;

YamlNode::YamlNode(const char *text, std::size_t length)
{
    setScalar(text, length);
}

bool YamlNode::parseText(const char *bytes)
{
    // A null pointer is passed on as an empty text, since length() must not be called on it.
    return parseText(bytes, bytes ? std::char_traits<char>::length(bytes) : 0);
}

bool YamlNode::parseText(const char *bytes, std::size_t length)
{
    YamlTextReader reader(*this);
    reader.read(bytes, length);
    return true;
}

void YamlNode::setScalar(const char *text, std::size_t length)
{
    const std::string_view token(text, length);
    if (token == "~") {
        marker_ = 'Z';
    } else if (token == "true") {
        marker_ = 'T';
    } else if (token == "false") {
        marker_ = 'F';
    } else {
        marker_ = 'S';
        // Stores a view, not a copy, so the caller's bytes must stay alive as long as this node
        // uses them.
        text_ = token;
    }
}

const YamlNode &YamlNode::null()
{
    static const YamlNode node;
    return node;
}

const YamlNode &YamlNode::child(std::string_view key) const
{
    const auto it = entries_.find(key);
    return it == entries_.end() ? null() : it->second;
}

// Existing entries win and are not merged. New keys join keyOrder_ in the sorted order of other's
// map, not in other's own key order.
void YamlNode::addMissing(const YamlNode &other)
{
    bool copied = false;
    for (const auto &[key, entry] : other.entries_) {
        if (entries_.count(key))
            continue;
        entries_.emplace(key, entry);
        keyOrder_.push_back(key);
        copied = true;
    }
    // The copied keys may live in storage that other keeps.
    if (copied)
        kept_.insert(kept_.end(), other.kept_.begin(), other.kept_.end());
}

std::string YamlNode::toText() const
{
    if (kind_ != Scalar)
        return {};
    switch (marker_) {
    case 'D': {
        char buffer[512];
        // The largest double has 309 digits before the point; with sign, point, six decimals and
        // the final 0 byte it needs 318 bytes, so the buffer suffices.
        std::snprintf(buffer, sizeof buffer, "%lf", floating_);
        return buffer;
    }
    case 'I':
        // Wraps rather than clamps: 4294967295 becomes "-1".
        return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(integer_)));
    case 'T':
        return "1";
    case 'F':
        return "0";
    case 'S':
        return std::string(text_);
    default:
        return {};
    }
}

bool YamlNode::getText(std::string &out) const
{
    out = toText();
    return true;
}

namespace {

// Converting a double outside the int range is undefined behaviour, so the limits are tested
// before the cast. NaN fails both comparisons and needs its own test. Other values lose their
// fraction: -2.9 gives -2.
int clampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

int YamlNode::toInt(bool *ok) const
{
    bool good = kind_ == Scalar;
    int result = 0;
    if (good) {
        switch (marker_) {
        case 'D':
            result = clampToInt(floating_);
            break;
        case 'I':
            result = static_cast<std::int32_t>(static_cast<std::uint32_t>(integer_));
            break;
        case 'T':
            result = 1;
            break;
        case 'F':
            break;
        case 'S': {
            // strtoll needs a terminating 0 byte, which a slice does not promise, hence the copy.
            const std::string text(text_);
            char *end = nullptr;
            errno = 0;
            const long long value = std::strtoll(text.c_str(), &end, 10);
            // No digits consumed means no number; trailing characters are accepted, so "12abc"
            // gives 12.
            good = end != text.c_str();
            if (good)
                result = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
            break;
        }
        default:
            good = false;
        }
    }
    if (ok)
        *ok = good;
    return good ? result : 0;
}

double YamlNode::toDouble(bool *ok) const
{
    bool good = kind_ == Scalar;
    double result = 0;
    if (good) {
        switch (marker_) {
        case 'D':
            result = floating_;
            break;
        case 'I':
            // Uses the whole 64-bit value, unlike toInt and toText, which take the low 32 bits.
            result = double(integer_);
            break;
        case 'T':
            result = 1;
            break;
        case 'F':
            break;
        case 'S': {
            std::string text(text_);
            // Lets a decimal comma pass as a point, so "3,5" and "3.5" read alike.
            for (char &c : text) {
                if (c == ',')
                    c = '.';
            }
            char *end = nullptr;
            result = std::strtod(text.c_str(), &end);
            good = end != text.c_str();
            break;
        }
        default:
            good = false;
        }
    }
    if (ok)
        *ok = good;
    return good ? result : 0;
}

std::string_view YamlNode::keep(std::string_view bytes)
{
    // The string sits behind a shared pointer, so its bytes stay put when kept_ grows, and copies
    // of the node share them.
    auto copy = std::make_shared<const std::string>(bytes);
    kept_.push_back(copy);
    return *copy;
}

YamlNode &YamlNode::setEntry(std::string_view key)
{
    kind_ = Map;
    auto it = entries_.find(key);
    // The key is copied only for a new entry, because the map holds just a view of it; the storage
    // belongs to this node, not to the entry.
    if (it == entries_.end())
        it = entries_.emplace(keep(key), YamlNode()).first;
    YamlNode &entry = it->second;
    entry.kind_ = Scalar;
    entry.items_.clear();
    entry.entries_.clear();
    entry.keyOrder_.clear();
    entry.text_ = {};
    return entry;
}

void YamlNode::setText(std::string_view key, std::string_view text)
{
    YamlNode &entry = setEntry(key);
    entry.marker_ = 'S';
    // The bytes are kept by the entry itself, so a copy of the entry alone, as addMissing makes,
    // still has its text.
    entry.text_ = entry.keep(text);
}

void YamlNode::setInt(std::string_view key, std::int64_t value)
{
    YamlNode &entry = setEntry(key);
    entry.marker_ = 'I';
    entry.integer_ = value;
}

void YamlNode::setDouble(std::string_view key, double value)
{
    YamlNode &entry = setEntry(key);
    entry.marker_ = 'D';
    entry.floating_ = value;
}

std::string YamlNode::textOf(std::string_view key) const
{
    const auto it = entries_.find(key);
    // Reads the raw slice without conversion: an entry set by setInt gives an empty string here,
    // while its toText gives the digits.
    return it == entries_.end() ? std::string() : std::string(it->second.text_);
}

void YamlNode::setName(std::string_view text)
{
    name_ = keep(text);
}
