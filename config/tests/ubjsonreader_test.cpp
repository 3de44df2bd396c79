/*
 * Feeds hand-written UBJSON bytes to the reader and compares the tree it builds with a text dump
 * or with properties of single nodes. In memory the path is the same throughout: a ByteBuffer
 * spans the bytes, a big-endian ByteStream walks over it, and the reader fills a YamlNode. Texts
 * can point into those bytes, so the string has to outlive the node. Cut-off values, huge counts
 * and deep nesting must still end in a tree.
 */
#include "config/tests/yamltestdump.h"
#include "config/yaml/ubjsonreader.h"
#include "config/yaml/yamlnode.h"
#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The dump is made before returning because the stream and buffer are local. read() has to succeed
// even when the reader stops early, so only stopped tells that case apart.
std::string readUbjsonDump(const std::string &bytes, bool *stopped = nullptr)
{
    ByteBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    ByteStream stream(&buffer, ByteStream::BigEndian);
    YamlNode node;
    UbjsonReader reader(stream);
    EXPECT_TRUE(reader.read(node));
    if (stopped)
        *stopped = reader.stopped();
    return dumpYaml(node);
}

TEST(UbjsonReader, Markers)
{
    // Explicit lengths keep the NUL bytes in. The length of an s or S text counts its closing NUL,
    // hence 4 before abc, while length 0 is an empty text too. 0xC8 is 200, read as 200 - 256 =
    // -56.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("B\xC8", 2), "I-56"},
        {std::string("i\xFF\xFE", 3), "I-2"},
        {std::string("I\x00\x00\x01\x00", 5), "I256"},
        {std::string("d\x3F\xC0\x00\x00", 5), "D1.500000"},
        {std::string("s\x04" "abc\0", 6), R"("abc")"},
        {std::string("s\x00", 2), R"("")"},
        {std::string("S\x00\x00\x00\x03" "ab\0", 8), R"("ab")"},
        {std::string("a\x02TF", 4), "[T, F]"},
        {std::string("o\x01s\x02k\0Z", 7), "{k: ~}"},
        {"Z", "~"},
    };
    for (const auto &[bytes, tree] : cases)
        EXPECT_EQ(readUbjsonDump(bytes), tree);
}

TEST(UbjsonReader, TextsAreVerbatimSlices)
{
    const std::string bytes("s\x05 a\\n\0", 7);
    ByteBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    ByteStream stream(&buffer, ByteStream::BigEndian);
    YamlNode node;
    ASSERT_TRUE(node.readUbjson(stream));
    EXPECT_TRUE(node.isVerbatim());
    EXPECT_EQ(node.text(), " a\\n");
    // The text starts right after the marker and the length byte, at the same address: nothing was
    // copied.
    EXPECT_EQ(node.text().data(), bytes.data() + 2);
}

TEST(UbjsonReader, FailedStreamReadsNothing)
{
    const std::string bytes("I\x01", 2);
    ByteBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    ByteStream stream(&buffer, ByteStream::BigEndian);
    YamlNode node;
    EXPECT_TRUE(node.readUbjson(stream)); // the value is cut short
    EXPECT_EQ(node.marker(), 'Z');
    EXPECT_FALSE(node.readUbjson(stream)); // the stream had failed before
}

// Counts the node itself, its list items and its map values, but not the map keys.
std::size_t countNodes(const YamlNode &node)
{
    std::size_t count = 1;
    for (const YamlNode &item : node.items())
        count += countNodes(item);
    for (const auto &entry : node.entries())
        count += countNodes(entry.second);
    return count;
}

TEST(UbjsonReader, NestedHugeCountsShareTheRemainingBytes)
{
    // Every list claims more items than the file holds. The items read take
    // a byte each, and the null items that stand for what the broken file
    // cut off are shared by all lists: together no more than the bytes.
    std::string bytes;
    // 200 list heads of 5 bytes and 3000 nulls make 4000 bytes, so at most 8000 nodes may appear.
    for (int i = 0; i < 200; ++i)
        bytes += std::string("A\x7F\xFF\xFF\xFF", 5);
    bytes += std::string(3000, 'Z');
    ByteBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    ByteStream stream(&buffer, ByteStream::BigEndian);
    YamlNode node;
    ASSERT_TRUE(node.readUbjson(stream));
    EXPECT_LE(countNodes(node), 2 * bytes.size());
    // The innermost list takes the 'Z' values; the others end with the bytes.
    const YamlNode *inner = &node;
    for (int i = 0; i < 199 && !inner->items().empty(); ++i)
        inner = &inner->items().front();
    EXPECT_EQ(inner->kind(), YamlNode::List);
}

TEST(UbjsonReader, DepthLimitStopsTheReader)
{
    std::string bytes;
    // Each pair of bytes opens a list as the first item of the one before, so 2000 bytes nest 1000
    // deep.
    for (int i = 0; i < 1000; ++i)
        bytes += std::string("a\x02", 2);
    bool stopped = false;
    readUbjsonDump(bytes, &stopped);
    EXPECT_TRUE(stopped);
}

TEST(UbjsonReader, ReadsAFile)
{
    char path[] = "/tmp/korvex-ubjson-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string bytes("o\x01s\x02k\0s\x03xy\0", 11);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    std::vector<char> buffer;
    YamlNode node;
    EXPECT_TRUE(node.readUbjsonFile(path, buffer));
    EXPECT_EQ(dumpYaml(node), R"({k: "xy"})");
    // The buffer ends up one byte longer than the file: 12 for 11.
    EXPECT_EQ(buffer.size(), bytes.size() + 1);
    std::remove(path);
    YamlNode missing;
    EXPECT_FALSE(missing.readUbjsonFile(path, buffer));
}

} // namespace
