/*
 * Turns YAML scalars into numbers and text according to the node's marker. The numeric readers
 * share scan() and differ only in type and format, so they have the same fallback to 0.
 */
#include "orlanthe/com/config/scalarreader.h"

#include "config/yaml/yamlnode.h"

#include <cinttypes>
#include <cstdio>

namespace {

// 1 or 0 for the truth values, the scanf result for a text, else 0.
template <class T>
T scan(const YamlNode &node, const char *format, bool commaAsPoint = false)
{
    switch (node.marker()) {
    case 'T':
        return T(1);
    case 'F':
        return T(0);
    case 'S': {
        // A copy, so that the conversion stops at the scalar's end.
        std::string text(node.text());
        // With this set, "3,5" reads as 3.5, while "1,234.5" becomes "1.234.5" and reads as 1.234.
        if (commaAsPoint)
            for (char &c : text)
                if (c == ',')
                    c = '.';
        T value{};
        // sscanf gives 0 for "abc" and EOF for an empty text, so only 1 means that value was
        // written. "12abc" gives 12.
        if (std::sscanf(text.c_str(), format, &value) != 1)
            return T(0);
        return value;
    }
    default:
        return T(0);
    }
}

} // namespace

std::int32_t ScalarReader::readInt(const YamlNode &node)
{
    return scan<int>(node, "%d");
}

std::uint32_t ScalarReader::readUint32(const YamlNode &node)
{
    return scan<unsigned>(node, "%u");
}

std::uint64_t ScalarReader::readUint64(const YamlNode &node)
{
    // The format must match T exactly, since sscanf writes through the pointer unchecked; SCNu64
    // fits the platform's 64-bit type.
    return scan<std::uint64_t>(node, "%" SCNu64);
}

double ScalarReader::readDouble(const YamlNode &node)
{
    return scan<double>(node, "%lf", true);
}

std::string ScalarReader::readText(const YamlNode &node)
{
    if (node.kind() != YamlNode::Scalar)
        return std::string();
    switch (node.marker()) {
    case 'T':
        return "1";
    case 'F':
        return "0";
    case 'S':
        return std::string(node.text());
    default:
        return std::string();
    }
}
