/*
 * Fixes the exact trees the YAML reader builds, including its own reading of unusual input. One
 * table holds texts that are read normally; a second holds texts where the reader loses its place,
 * with the reason and offset at which it stopped. Each row runs as its own test: the text is read
 * into a top node, dumpYaml turns the tree into a compact string, and that string is compared with
 * the expected one. The remaining tests cover buffer bounds, zero bytes, nesting depth and very
 * long lines.
 */
#include "config/tests/yamltestdump.h"
#include "config/yaml/documentlimits.h"
#include "config/yaml/yamlnode.h"
#include "config/yaml/yamltextreader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct ReadCase {
    // Becomes the last part of the test name, so it must be unique within the table and consist of
    // letters and digits.
    const char *name;
    std::string text;
    std::string tree;
};

std::string readDump(const std::string &text)
{
    YamlNode top;
    // Parsing must report success for every row, even for empty text. The caller's string stays
    // alive until the dump is made.
    EXPECT_TRUE(top.parseText(text.c_str()));
    return dumpYaml(top);
}

class YamlTextReaderGolden : public ::testing::TestWithParam<ReadCase> {};

TEST_P(YamlTextReaderGolden, ReadsTheTree)
{
    EXPECT_EQ(readDump(GetParam().text), GetParam().tree) << GetParam().text;
}

// A comma splits only when a blank follows: "[1, 2]" has two items, "[1,2]" has the single item
// "1,2". Quoted "true" is still the marker T, and backslashes of escapes stay in the text. A
// repeated key has one entry but appears twice in the key order, so titles A and B print "B"
// twice, while repeated lists are joined. A closing "]" inside a flow map also ends that map, so
// in "m: {a: [1], b: 2}" the key b lands at the top.
const ReadCase kReadCases[] = {
    {"KeyNoBlank", "key:value", R"({key: "value"})"},
    {"KeyBlank", "key: value", R"({key: "value"})"},
    {"KeyDigit", "default:0", R"({default: "0"})"},
    {"KeyBlankBeforeColon", "key : value", R"({key : "value"})"},
    {"FlowList", "a: [1, 2]", R"({a: ["1", "2"]})"},
    {"FlowListCommaDigit", "a: [1,2]", R"({a: ["1,2"]})"},
    {"DecimalComma", "a: 1,5", R"({a: "1,5"})"},
    {"DecimalPoint", "a: 1.5", R"({a: "1.5"})"},
    {"FlowMap", "a: {c: 1, d: x}", R"({a: {c: "1", d: "x"}})"},
    {"FlowMapItem", "k:\n  - {id: a, t: 1}\n", R"({k: [{id: "a", t: "1"}]})"},
    {"QuotedTrue", "a: \"true\"", "{a: T}"},
    {"BareFalse", "a: false", "{a: F}"},
    {"Tilde", "c: ~", "{c: ~}"},
    {"TildeBlankComment", "b: ~ # note", R"({b: "~ "})"},
    {"BlanksKept", "a:   spaced   ", R"({a: "spaced   "})"},
    {"QuotedBlanks", "b: \"  q  \"", R"({b: "  q  "})"},
    {"EscapedQuote", "a: \"x\\\"y\"", R"({a: "x\"y"})"},
    {"EscapedBackslashBeforeClose", "a: \"C:\\\\\"\nb: 1", R"({a: "C:\\", b: "1"})"},
    {"TwoEscapedQuotes", "a: \"\\\"\\\"\"\nb: 1", R"({a: "\"\"", b: "1"})"},
    {"QuoteThenBackslash", "a: \"\\\"\\\\\"\nb: 1", R"({a: "\"\\", b: "1"})"},
    {"SingleQuotes", "a: 'x y'", R"({a: "x y"})"},
    {"DoubledSingleQuoteEndsToken", "a: 'it''s'", R"({a: "s"})"},
    {"UnterminatedQuote", "a: \"open", R"({a: "open"})"},
    {"ItemsUnindentedMakeTopList", "a:\n- a\n- b\n", R"(["a", "b"])"},
    {"ItemsIndented", "a:\n  - a\n  - b\n", R"({a: ["a", "b"]})"},
    {"DeeperIndentation", "a:\n      - a\n      - b\nc: 1\n", R"({a: ["a", "b"], c: "1"})"},
    {"RepeatedScalarKey", "f:\n  title: A\n  title: B\n", R"({f: {title: "B", title: "B"}})"},
    {"RepeatedListKey", "a:\n  - 1\na:\n  - 2\n", R"({a: ["1", "2"], a: ["1", "2"]})"},
    {"OnlyComment", "# nothing here\n", "~"},
    {"Empty", "", "~"},
    {"ByteOrderMarkBeforeKey", "\xEF\xBB\xBFkey: v", R"({key: "v"})"},
    {"ByteOrderMarkBeforeComment", "\xEF\xBB\xBF# c\r\nkey: v\r\n", R"({key: "v"})"},
    {"TimeLike", "t: 12:30", R"({t: {12: "30"}})"},
    {"Slash", "a: x/y", R"({a: "y"})"},
    {"CommaBlankDropsToken", "a: Hello, world", R"({a: "world"})"},
    {"BlanksInsideToken", "title: Device list", R"({title: "Device list"})"},
    {"Utf8Token", "t: \xD0\x9F\xD1\x80\xD0\xB8", "{t: \"\xD0\x9F\xD1\x80\xD0\xB8\"}"},
    {"CrLf", "a: 1\r\nb:\r\n  c: 2\r\n  d: 3\r\ne: 4\r\n", R"({a: "1", b: {c: "2", d: "3"}, e: "4"})"},
    {"TabLineClosesBlock", "a:\n\tb: 1\n", R"({a: ~, b: "1"})"},
    {"TabAndBlanksBetweenTopKeys", "a: 1\n\t  \nb: 2\n", R"({a: "1", b: "2"})"},
    {"BlankLines", "a:\n\n    \n  b: 1\n", R"({a: {b: "1"}})"},
    {"BlankLineAfterValue", "a: 1\n  \nb: 2", R"({a: "1", b: "2"})"},
    {"BlankLineAfterValueCrLf", "a: 1\r\n  \r\nb: 2\r\n", R"({a: "1", b: "2"})"},
    {"BlankLinesInNestedMap", "a:\n  b: 1\n      \n \n  c: 2\nd: 3\n", R"({a: {b: "1", c: "2"}, d: "3"})"},
    {"BlankLinesInNestedMapCrLf", "a:\r\n  b: 1\r\n      \r\n \r\n  c: 2\r\nd: 3\r\n",
     R"({a: {b: "1", c: "2"}, d: "3"})"},
    {"BlankLineBetweenItems", "a:\n  - x\n   \n  - y\nb: z\n", R"({a: ["x", "y"], b: "z"})"},
    {"BlankLineBeforeFirstKey", "  \na: 1\n", R"({a: "1"})"},
    {"BlankLineAtEnd", "a: 1\n   ", R"({a: "1"})"},
    {"TopFlowList", "[1, 2]", R"(["1", "2"])"},
    {"TopFlowMap", "{a: 1, b: x}", R"({a: "1", b: "x"})"},
    {"EmptyFlowList", "a: []", "{a: []}"},
    {"TableExport", "cols: [a, b]\r\nrows: \r\n  - [1, x]\r\n  - [2, y]\r\n",
     R"({cols: ["a", "b"], rows: [["1", "x"], ["2", "y"]]})"},
    {"ListOfBlockMaps", "- \r\n  a: 1\r\n  b: 2\r\n- \r\n  a: 3\r\n", R"([{a: "1", b: "2"}, {a: "3"}])"},
    {"KeyAtEndOfText", "a:", R"("a")"},
    {"DashAtEndOfText", "- ", "~"},
    {"NestedFlowInFlowMapLeavesEarly", "m: {a: [1], b: 2}\nc: 3", R"({m: {a: ["1"]}, b: "2", c: "3"})"},
};

INSTANTIATE_TEST_SUITE_P(Cases, YamlTextReaderGolden, ::testing::ValuesIn(kReadCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Texts that make the reader lose its place: the reader keeps what it read
// and never crashes; where no node can take a collection it stops there.
struct LostCase {
    const char *name;
    std::string text;
    std::string tree;
    YamlTextReader::StopReason reason;
    // Index of the byte where reading stopped. With EndOfText it equals the text length, as 8 for
    // "[1]\nb: 2".
    std::size_t offset;
};

class YamlTextReaderLost : public ::testing::TestWithParam<LostCase> {};

TEST_P(YamlTextReaderLost, KeepsWhatItRead)
{
    const LostCase &c = GetParam();
    YamlNode top;
    // The reader is used directly here, and not through parseText, because the stop reason and
    // offset are read from it afterwards.
    YamlTextReader reader(top);
    reader.read(c.text.data(), c.text.size());
    EXPECT_EQ(dumpYaml(top), c.tree);
    EXPECT_EQ(reader.stopReason(), c.reason);
    EXPECT_EQ(reader.stopOffset(), c.offset);
}

using Stop = YamlTextReader::StopReason;

// A collection needs a node waiting for a value. In "a: {b: 1} {c: 2}" the value of a is complete,
// so reading stops at the second "{", byte 10, and c is lost. Unmatched closers do not stop the
// reader: at the top they are skipped, but inside a block they close it, so in
// "UnmatchedBracketInBlock" the key c moves from a to the top. A comment ends an open flow
// collection in the same way, and later keys go to the top.
const LostCase kLostCases[] = {
    {"BraceInFlowList", "[a, {b: 1}]", R"(["a"])", Stop::NoPendingNode, 4},
    {"BraceDirectlyAfterBracket", "a: [{b: 1}]", "{a: []}", Stop::NoPendingNode, 4},
    {"BraceAfterCompleteValue", "a: {b: 1} {c: 2}", R"({a: {b: "1"}})", Stop::NoPendingNode, 10},
    {"BracketAfterCompleteValue", "a: {b: 1} [c]", R"({a: {b: "1"}})", Stop::NoPendingNode, 10},
    {"TwoBracketsAtTop", "[[1]]\nb: 2", "[]", Stop::BracketAfterBracket, 1},
    {"TwoBracketsUnderKey", "a: [[1, 2], [3]]", "{a: []}", Stop::BracketAfterBracket, 4},
    {"BracketAfterBrace", "a: {[1]}", "{a: {}}", Stop::BracketAfterBracket, 4},
    {"TopFlowListThenKeys", "[1]\nb: 2", R"({b: "2"})", Stop::EndOfText, 8},
    {"UnmatchedBracketAtTop", "a: 1\n]\nb: 2", R"({a: "1", b: "2"})", Stop::EndOfText, 11},
    {"UnmatchedBraceAtTop", "}a: 1", R"({a: "1"})", Stop::EndOfText, 5},
    {"UnmatchedBracketInBlock", "a:\n  b: 1\n  ]\n  c: 2\n", R"({a: {b: "1"}, c: "2"})", Stop::EndOfText, 21},
    {"CommentInFlowList", "a: [1, # c\n  2]\nb: 3", R"({a: ["1"], b: "3"})", Stop::EndOfText, 20},
    {"CommentInFlowMap", "m: {a: 1, # c\n b: 2}\nc: 3", R"({m: {a: "1"}, b: "2", c: "3"})", Stop::EndOfText, 25},
};

INSTANTIATE_TEST_SUITE_P(Cases, YamlTextReaderLost, ::testing::ValuesIn(kLostCases),
                         [](const auto &info) { return std::string(info.param.name); });

// One node can hold items and entries at once. The key b turns the kind into Map, so a dump shows
// only b, yet the item "1" is still stored.
TEST(YamlTextReader, TopFlowListFollowedByKeysHidesItsItems)
{
    YamlNode top;
    top.parseText("[1]\nb: 2");
    EXPECT_EQ(top.kind(), YamlNode::Map);
    ASSERT_EQ(top.items().size(), 1u);
    EXPECT_EQ(dumpYaml(top.items().front()), R"("1")");
}

TEST(YamlTextReader, ReadsNoByteBeyondTheLength)
{
    // Exact-size heap blocks: the sanitizer reports any read past them.
    const std::vector<std::string> texts = {"a: x", "a: \"open", "a: 'x", "k: [1, 2", "- ", "a:", "# c",
                                            "a: {b: 1", "x,", "\xEF\xBB"};
    for (const std::string &text : texts) {
        // There is no room for a closing zero byte, so a reader that looks for one instead of
        // obeying the length would leave the block.
        std::unique_ptr<char[]> bytes(new char[text.size()]);
        std::copy(text.begin(), text.end(), bytes.get());
        YamlNode top;
        EXPECT_TRUE(top.parseText(bytes.get(), text.size()));
    }
    // The limit must not cut too early either: x is the very last byte and still has to arrive as
    // the value.
    std::unique_ptr<char[]> bytes(new char[4]{'a', ':', ' ', 'x'});
    YamlNode top;
    top.parseText(bytes.get(), 4);
    EXPECT_EQ(dumpYaml(top), R"({a: "x"})");
}

TEST(YamlTextReader, StopsAtAZeroByte)
{
    // The explicit length of 9 keeps the bytes after the zero in the string; without it the
    // constructor would stop at "a: 1". Offset 4 below is the index of the zero.
    const std::string text("a: 1\0b: 2", 9);
    YamlNode top;
    YamlTextReader reader(top);
    reader.read(text.data(), text.size());
    EXPECT_EQ(dumpYaml(top), R"({a: "1"})");
    EXPECT_EQ(reader.stopOffset(), 4u);
}

TEST(YamlTextReader, BoundsNesting)
{
    // Three ways to nest 1000 levels: flow maps on one line, dashes on one line, and block keys
    // that are each indented two blanks more than the line before.
    std::string brackets;
    for (int i = 0; i < 1000; ++i)
        brackets += "a: {";
    std::string dashes;
    for (int i = 0; i < 1000; ++i)
        dashes += "- ";
    dashes += "x";
    std::string keys;
    for (int i = 0; i < 1000; ++i)
        keys += std::string(std::size_t(i) * 2, ' ') + "k:\n";
    for (const std::string &text : {brackets, dashes, keys}) {
        YamlNode top;
        YamlTextReader reader(top);
        reader.read(text.data(), text.size());
        EXPECT_EQ(reader.stopReason(), YamlTextReader::StopReason::TooDeep);
        int depth = 0;
        const YamlNode *node = &top;
        // Follows the first child down until it meets a scalar or an empty collection. Each input
        // nests a single child per level, so this one path measures the whole depth.
        while ((node->kind() == YamlNode::List && !node->items().empty())
               || (node->kind() == YamlNode::Map && !node->entries().empty())) {
            node = node->kind() == YamlNode::List ? &node->items().front() : &node->entries().begin()->second;
            ++depth;
        }
        // The tree built before the stop must itself stay within the limit, so that code walking
        // it recursively has a bounded depth.
        EXPECT_LE(depth, DocumentLimits::maxDepth);
    }
}

TEST(YamlTextReader, LongFlowLineKeepsCounting)
{
    // Every ':' in a flow map adds 2 to the indent; a long line stays one map.
    std::string text = "m: {";
    // The last pair closes the brace instead of adding a comma, so the text is one complete flow
    // map with keys k0 to k1999.
    for (int i = 0; i < 2000; ++i)
        text += "k" + std::to_string(i) + ": " + std::to_string(i) + (i < 1999 ? ", " : "}");
    YamlNode top;
    top.parseText(text.c_str());
    // Only m may be at the top. If the growing indent were misjudged, some of the 2000 keys would
    // end up here or be missing from m.
    ASSERT_EQ(top.keyOrder().size(), 1u);
    ASSERT_EQ(top.child("m").keyOrder().size(), 2000u);
    EXPECT_EQ(top.child("m").child("k1999").text(), "1999");
}

} // namespace
