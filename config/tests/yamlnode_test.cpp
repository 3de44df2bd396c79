/*
 * Exercises single nodes: how scalar text is classified, how values convert to text and numbers,
 * and how nodes are copied and merged. Most checks build nodes through constructors and setters,
 * while the merge test parses two small documents and compares the result through dumpYaml.
 */
#include "config/tests/yamltestdump.h"
#include "config/yaml/yamlnode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(YamlNode, SetScalarMarkers)
{
    struct Case {
        std::string token;
        char marker;
    };
    // Only the exact tokens "~", "true" and "false" get their own marker. One trailing blank or a
    // capital letter makes the token ordinary text.
    for (const Case &c : {Case{"~", 'Z'}, Case{"true", 'T'}, Case{"false", 'F'}, Case{"~ ", 'S'},
                          Case{"True", 'S'}, Case{"", 'S'}, Case{"x", 'S'}}) {
        YamlNode node(c.token.data(), c.token.size());
        EXPECT_EQ(node.marker(), c.marker) << c.token;
        EXPECT_EQ(node.kind(), YamlNode::Scalar);
    }
}

TEST(YamlNode, TextAndNumbers)
{
    YamlNode map;
    map.setDouble("d", 1.5);
    // The value lies above 32 bits on purpose: 2^32 + 7 is read back below as 7, because only the
    // low 32 bits survive the conversion.
    map.setInt("i", (std::int64_t(1) << 32) + 7);
    map.setText("s", "12abc");
    map.setText("c", "1,5");
    map.setText("e", "");
    map.setText("x", "x");
    EXPECT_EQ(map.kind(), YamlNode::Map);
    // The setters store entries without recording key order, so dumpYaml, which walks that order,
    // would print this map as "{}".
    EXPECT_TRUE(map.keyOrder().empty());

    EXPECT_EQ(map.child("d").toText(), "1.500000");
    EXPECT_EQ(map.child("i").toText(), "7");
    EXPECT_EQ(map.child("s").toText(), "12abc");
    EXPECT_EQ(map.child("missing").toText(), "");
    EXPECT_EQ(map.toText(), "");

    bool ok = false;
    EXPECT_EQ(map.child("d").toInt(&ok), 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(map.child("i").toInt(&ok), 7);
    // Leading digits are enough for success: "12abc" gives 12. Likewise a comma is accepted as
    // decimal sign, so "1,5" gives 1.5.
    EXPECT_EQ(map.child("s").toInt(&ok), 12);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(map.child("c").toDouble(&ok), 1.5);
    EXPECT_TRUE(ok);
    // Empty text, text without a leading number and a missing key all give 0, so only the ok flag
    // tells them from a real zero.
    for (const char *key : {"e", "x", "missing"}) {
        EXPECT_EQ(map.child(key).toInt(&ok), 0);
        EXPECT_FALSE(ok) << key;
        EXPECT_EQ(map.child(key).toDouble(&ok), 0.0);
        EXPECT_FALSE(ok) << key;
    }
    EXPECT_EQ(map.textOf("x"), "x");
    EXPECT_EQ(map.textOf("missing"), "");
    EXPECT_EQ(map.count("x"), 1);
    EXPECT_EQ(map.count("y"), 0);

    YamlNode yes("true", 4), no("false", 5);
    EXPECT_EQ(yes.toText(), "1");
    EXPECT_EQ(no.toText(), "0");
    EXPECT_EQ(yes.toInt(), 1);
    std::string out = "old";
    // Reading a null node succeeds and clears the old content of the output.
    EXPECT_TRUE(YamlNode::null().getText(out));
    EXPECT_EQ(out, "");
}

TEST(YamlNode, CopiesKeepTheirOwnTexts)
{
    YamlNode target;
    {
        // Source, copy and the temporary strings are all gone when the block ends, so the checks
        // below pass only if target owns its key and its text.
        YamlNode source;
        source.setText(std::string("alpha"), std::string("first"));
        source.setName(std::string("named"));
        YamlNode copy = source;
        target.addMissing(copy);
    }
    EXPECT_EQ(target.textOf("alpha"), "first");
    ASSERT_EQ(target.keyOrder().size(), 1u);
    EXPECT_EQ(target.keyOrder()[0], "alpha");
}

TEST(YamlNode, AddMissingKeepsExistingEntries)
{
    const std::string text = "a: 1\nb: 2\n";
    const std::string more = "b: 9\nc: 3\n";
    YamlNode first, second;
    first.parseText(text.c_str());
    second.parseText(more.c_str());
    // Key b exists in both, so it stays "2" and the 9 is dropped; c is new and goes to the end of
    // the key order.
    first.addMissing(second);
    EXPECT_EQ(dumpYaml(first), R"({a: "1", b: "2", c: "3"})");
}

} // namespace
