#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class DataTree;

// Reads a well-formed UBJSON document straight into a DataTree, without the
// parse tree in between: the tree it builds is the one the parse tree would
// convert into. It gives up (and the caller takes the parse-tree path, which
// knows how to read what is left of a broken document) on anything but a
// whole, plain document: bytes missing, an unknown marker, a key that is not
// a text, a key repeated in one map, or a limit of DocumentLimits reached.
// Numbers wider than a byte are big-endian.
class UbjsonTreeReader
{
public:
    // Reads one value from the start of the bytes into tree, which must be
    // empty; false when it gave up (tree is then in no useful state).
    static bool read(const char *bytes, std::size_t size, DataTree &tree);

private:
    UbjsonTreeReader(const char *bytes, std::size_t size);

    bool value(DataTree &node, int depth);
    bool list(DataTree &node, std::uint32_t count, int depth);
    bool map(DataTree &node, std::uint32_t count, int depth);
    bool count(unsigned char marker, std::uint32_t &out);
    bool text(unsigned char marker, std::string_view &out);
    // Takes n bytes; false when fewer remain.
    bool take(std::size_t n, const unsigned char *&out);
    // Counts one more node; false past the limit.
    bool charge();

    const unsigned char *pos_;
    const unsigned char *end_;
    std::size_t nodes_ = 0;
};
