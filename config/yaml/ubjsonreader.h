#pragma once

#include <cstddef>
#include <cstdint>

class ByteStream;
class YamlNode;

// Reads one UBJSON value (the marker set of DataTree::writeUbjson) from a
// ByteStream into a YamlNode. Texts stay slices into the stream's bytes and
// are marked verbatim. Counts are bounded by the bytes that remain, nesting
// by DocumentLimits; a truncated document leaves the nodes after the break
// null, and past a limit the reader reads nothing more.
class UbjsonReader
{
public:
    explicit UbjsonReader(ByteStream &stream);

    // False only when the stream had failed before the value.
    bool read(YamlNode &node);
    // True when a limit of DocumentLimits stopped the reader.
    bool stopped() const { return stopped_; }

private:
    void readValue(YamlNode &node);
    bool readCount(std::uint8_t marker, std::uint32_t &count);
    // How many of `count` values can be present when each takes at least
    // `minBytes` bytes.
    std::size_t boundedCount(std::uint32_t count, std::size_t minBytes) const;
    // Counts one more node; false (and the reader stops) past the limit.
    bool charge();
    void readList(YamlNode &node, std::uint32_t count);
    void readMap(YamlNode &node, std::uint32_t count);

    ByteStream &stream_;
    std::size_t nodes_ = 0;
    // Null items left for lists that a broken document cut short: at most
    // one per byte of the document, however deep the lists nest.
    std::size_t padding_ = 0;
    bool stopped_ = false;
};
