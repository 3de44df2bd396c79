#pragma once

#include <cstdint>
#include <string>

class YamlNode;

// Typed reads of a node's scalar with the C library's scanf conversions:
// true reads 1, false 0; a text is parsed from its start (blanks skipped,
// the number ends where it cannot go on, a text without a number gives 0,
// unsigned reads take a minus and wrap); null and empty texts give 0. The
// node's structure kind is not looked at. Only the scalar's own characters
// are read, never what follows them in the file.
class ScalarReader
{
public:
    static std::int32_t readInt(const YamlNode &node);
    static std::uint32_t readUint32(const YamlNode &node);
    static std::uint64_t readUint64(const YamlNode &node);
    // Every ',' counts as '.'.
    static double readDouble(const YamlNode &node);
    // A text scalar's raw text, "1" or "0" for the truth values, empty for
    // null and for list and map nodes.
    static std::string readText(const YamlNode &node);
};
