/*
 * Checks an in-memory tree whose nodes are a scalar, a list or a map. The tests build trees by
 * assignment, from QVariant values or from short YAML texts, change them, and mostly compare the
 * one-line text of dumpTree() with the expected one. In that text ~ is a null value, i: stands
 * before an integer and strings are in quotes. Scalars read from YAML arrive as strings, so their
 * numbers show quoted. Equality ignores key order, so order is checked through keys() or the dump.
 */
#include "config/document/datatree.h"
#include "config/tests/datatreetestdump.h"
#include "config/yaml/documentlimits.h"

#include <QDebug>

#include <gtest/gtest.h>

namespace {

TEST(DataTree, LookupsOnTheWrongKindFindNothing)
{
    DataTree list;
    list.append(DataTree(1));
    EXPECT_TRUE(list.value("a").isEmpty());
    EXPECT_FALSE(list.contains("a"));

    DataTree map;
    map["b"] = DataTree(2);
    EXPECT_TRUE(map.value("a").isEmpty());
    EXPECT_FALSE(map.contains("a"));
    EXPECT_TRUE(map.contains("b"));

    // Writing through a text key turns the list into a map. The item appended above no longer
    // counts: size() reports the one entry a.
    list["a"] = DataTree("x");
    EXPECT_EQ(list.kind(), DataTree::Map);
    EXPECT_EQ(list.keys(), QStringList{"a"});
    EXPECT_EQ(list.size(), 1); // the children stay but are ignored
    EXPECT_EQ(dumpTree(list), R"({a: "x"})");
}

TEST(DataTree, KeyOrderIsFirstSetOrder)
{
    DataTree map;
    map["b"] = DataTree(1);
    map["a"] = DataTree(2);
    map["b"] = DataTree(3);
    EXPECT_EQ(map.keys(), (QStringList{"b", "a"}));
    EXPECT_EQ(dumpTree(map), "{b: i:3, a: i:2}");
}

TEST(DataTree, IndexGrowsAList)
{
    DataTree tree;
    tree[3] = DataTree("x");
    EXPECT_EQ(tree.kind(), DataTree::List);
    EXPECT_EQ(dumpTree(tree), R"([~, ~, ~, "x"])");
    EXPECT_TRUE(tree.at(-1).isEmpty());
    EXPECT_TRUE(tree.at(4).isEmpty());
    // An index out of range yields a reference to the one shared empty node, so the address is
    // compared, not just the content.
    EXPECT_EQ(&tree.at(4), &DataTree::empty());
}

TEST(DataTree, FromVariantSortsMapKeys)
{
    QVariantMap map;
    map["z"] = 1;
    map["a"] = QVariantList{QVariant("x"), QVariant(true)};
    map["m"] = QStringList{"p", "q"};
    // QVariantMap is itself sorted by key, so the insertion order z, a, m is gone before the
    // conversion starts. QVariantList and QStringList both become plain lists.
    const DataTree tree = DataTree::fromVariant(map);
    EXPECT_EQ(dumpTree(tree), R"({a: ["x", true], m: ["p", "q"], z: i:1})");
    EXPECT_EQ(DataTree::fromVariant(tree.toVariant()), tree);
    EXPECT_EQ(tree.toVariantMap().value("z"), QVariant(1));
}

TEST(DataTree, FromVariantBoundsNesting)
{
    QVariant deep = QVariant(1);
    for (int i = 0; i < 2000; ++i)
        deep = QVariantList{deep};
    const DataTree tree = DataTree::fromVariant(deep);
    int depth = 0;
    const DataTree *node = &tree;
    // Follows the first child down until a node is no list or has no items. Each step is one level
    // of nesting, so the 2000 lists built above must have been cut at the limit.
    while (node->kind() == DataTree::List && node->size() > 0) {
        node = &node->at(0);
        ++depth;
    }
    EXPECT_EQ(depth, DocumentLimits::maxDepth);
}

TEST(DataTree, Merge)
{
    const DataTree base = yamlTree("a: 1\nb: [1, 2]\n");
    const DataTree other = yamlTree("b: [3]\nc: 2\n");

    DataTree appended = base;
    appended.merge(other);
    EXPECT_EQ(dumpTree(appended), R"({a: "1", b: ["1", "2", "3"], c: "2"})");

    DataTree merged = base;
    // With both flags set, the list from other takes the place of the old one instead of being
    // appended.
    merged.merge(other, {}, true, true);
    EXPECT_EQ(dumpTree(merged), R"({a: "1", b: ["3"], c: "2"})");

    // A scalar never merges into a map: it replaces the entry.
    DataTree nested = yamlTree("m:\n  x: 1\n  y: 2\nk: 1\n");
    nested.merge(yamlTree("m: 5\n"));
    EXPECT_EQ(dumpTree(nested), R"({m: "5", k: "1"})");

    // Maps merge key by key unless the key is to be replaced.
    DataTree deep = yamlTree("m:\n  x: 1\n  y: 2\n");
    deep.merge(yamlTree("m:\n  y: 3\n  z: 4\n"));
    EXPECT_EQ(dumpTree(deep), R"({m: {x: "1", y: "3", z: "4"}})");
    DataTree replaced = yamlTree("m:\n  x: 1\n  y: 2\n");
    // A key named in the second argument is replaced whole, so x is lost here although other does
    // not mention it.
    replaced.merge(yamlTree("m:\n  y: 3\n"), {"m"});
    EXPECT_EQ(dumpTree(replaced), R"({m: {y: "3"}})");

    DataTree empty;
    empty.merge(base);
    EXPECT_EQ(empty, base);
    EXPECT_EQ(empty.keys(), base.keys());
}

TEST(DataTree, MergeWithItself)
{
    // The items to merge are those other held when the merge began, also
    // when other is this very list.
    DataTree list = yamlTree("- 1\n- 2\n");
    // A loop that asked for the size of other anew at each step would chase the items it appends
    // and never end.
    list.merge(list);
    EXPECT_EQ(dumpTree(list), R"(["1", "2", "1", "2"])");

    DataTree map = yamlTree("a: [x]\nb: 1\n");
    map.merge(map);
    EXPECT_EQ(dumpTree(map), R"({a: ["x", "x"], b: "1"})");
}

TEST(DataTree, RemoveEmptyPrunesMapEntriesOnly)
{
    DataTree tree = yamlTree("a: ~\nb:\n  c: ~\nd: [~]\n");
    // Pruning has to work from the inside out: b becomes empty only once its null entry c is gone,
    // and then goes too. The list d keeps its null item.
    tree.removeEmpty();
    EXPECT_EQ(dumpTree(tree), "{d: [~]}");

    DataTree nothing = yamlTree("a: ~\n");
    nothing.removeEmpty();
    EXPECT_EQ(nothing.kind(), DataTree::Map);
    EXPECT_TRUE(nothing.isEmpty());
}

TEST(DataTree, Equality)
{
    DataTree ab, ba;
    ab["a"] = DataTree(1);
    ab["b"] = DataTree(2);
    ba["b"] = DataTree(2);
    ba["a"] = DataTree(1);
    ba.setTypeCode(4);
    EXPECT_TRUE(ab == ba); // the key order and type codes are not compared
    EXPECT_FALSE(ab != ba);

    EXPECT_TRUE(DataTree(1) == DataTree(QVariant(1)));
    EXPECT_FALSE(DataTree(1) == DataTree(2));
    // An empty text is still a value, so it differs from a node that holds nothing.
    EXPECT_FALSE(DataTree() == DataTree(QVariant(QString())));

    DataTree list;
    list.append(DataTree("x"));
    DataTree map;
    map["0"] = DataTree("x");
    EXPECT_FALSE(list == map);
    EXPECT_TRUE(list != map);

    // operator!= looks at every part whatever the kind: two maps with equal
    // entries but different hidden values are both equal and unequal.
    DataTree left = ab;
    left.setKind(DataTree::Scalar);
    // The text stays in the scalar part when the next lines turn the node into a map; operator==
    // skips it there, operator!= does not.
    left = DataTree(QVariant("hidden"));
    left["a"] = DataTree(1);
    left["b"] = DataTree(2);
    EXPECT_TRUE(left == ab);
    EXPECT_TRUE(left != ab);
}

TEST(DataTree, TypeCodes)
{
    EXPECT_EQ(DataTree::typeCode("int"), 4);
    EXPECT_EQ(DataTree::typeCode("uint8"), 0);
    EXPECT_EQ(DataTree::typeCode("Int"), 0);
    EXPECT_EQ(DataTree::typeCode("double"), 8);
    EXPECT_EQ(DataTree::typeCode(""), 0);
    DataTree tree;
    tree.setType("string");
    tree.setKeyType("int16");
    EXPECT_EQ(tree.typeCode(), 6);
    EXPECT_EQ(tree.keyTypeCode(), 3);
}

TEST(DataTree, Get)
{
    DataTree tree = yamlTree("n: 12\nt: text\nb: true\nl: [1]\n");
    int n = -1;
    QString t;
    QVariant v;
    bool b = false;
    EXPECT_TRUE(tree.get("n", n));
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(tree.get("t", t));
    EXPECT_EQ(t, "text");
    EXPECT_TRUE(tree.get("b", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(tree.get("n", v));
    EXPECT_EQ(v, QVariant("12"));

    // A list entry has no scalar value.
    EXPECT_TRUE(tree.get("l", n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(tree.get("l", t));
    EXPECT_EQ(t, "");

    // Missing: out unchanged, except a non-empty default for a text.
    n = 7;
    EXPECT_FALSE(tree.get("x", n));
    EXPECT_EQ(n, 7);
    t = "kept";
    EXPECT_FALSE(tree.get("x", t));
    EXPECT_EQ(t, "kept");
    EXPECT_FALSE(tree.get("x", t, "default"));
    EXPECT_EQ(t, "default");

    // get() does not test the kind.
    tree.setKind(DataTree::List);
    EXPECT_TRUE(tree.get("n", n));
}

TEST(DataTree, ListsAndMapsHelpers)
{
    DataTree tree;
    tree.declareLists("rows", "", "cols");
    tree.declareMaps("meta");
    EXPECT_EQ(tree.keys(), (QStringList{"rows", "cols", "meta"}));
    EXPECT_EQ(tree.value("rows").kind(), DataTree::List);
    EXPECT_EQ(tree.value("meta").kind(), DataTree::Map);

    DataTree rows = yamlTree("- {id: a, t: 1}\n- {id: b, t: 2}\n- x\n");
    // Looks for the item whose entry id equals the given value. The result is null when no item
    // fits, and also when the tree is a map.
    const DataTree *found = rows.findInList("id", DataTree("b"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->value("t"), DataTree("2"));
    EXPECT_EQ(rows.findInList("id", DataTree("c")), nullptr);
    EXPECT_EQ(tree.findInList("id", DataTree("b")), nullptr);

    DataTree strings;
    strings.setStringList({"a", "b"});
    EXPECT_EQ(strings.toStringList(), (QStringList{"a", "b"}));
    // Positions are joined in the order asked for. Position 5 does not exist and adds an empty
    // text, yet keeps its separator: b, nothing, a.
    EXPECT_EQ(strings.joinListValues({1, 5, 0}, "/"), "b//a");

    DataTree map = yamlTree("x: 1\ny: two\nz: [1]\n");
    EXPECT_EQ(map.toStringMap(), (QMap<QString, QString>{{"x", "1"}, {"y", "two"}, {"z", ""}}));
    EXPECT_EQ(map.joinMapValues({"y", "missing", "x"}, ","), "two,,1");
    EXPECT_TRUE(map.toStringList().isEmpty());
    EXPECT_TRUE(strings.toStringMap().isEmpty());

    DataTree repeated = yamlTree("a: 1\nb: 2\na: 3\n");
    EXPECT_EQ(repeated.keys(), (QStringList{"a", "b", "a"}));
    // The YAML reader keeps a repeated key as two entries. remove() drops both and returns how
    // many there were.
    EXPECT_EQ(repeated.remove("a"), 2);
    EXPECT_EQ(repeated.keys(), QStringList{"b"});
    EXPECT_EQ(repeated.remove("a"), 0);

    DataTree cleared = map;
    cleared.setTypeCode(5);
    // clear() drops the content but keeps the kind and the type code.
    cleared.clear();
    EXPECT_EQ(cleared.kind(), DataTree::Map);
    EXPECT_EQ(cleared.typeCode(), 5);
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_TRUE(cleared.keys().isEmpty());
}

TEST(DataTree, DebugOutput)
{
    QString text;
    QDebug(&text) << yamlTree("a: 1\nb: x y\n") << DataTree::List;
    EXPECT_TRUE(text.startsWith("{a: 1, b: \"x y\"}")) << text.toStdString();
    EXPECT_TRUE(text.contains("list ")) << text.toStdString();
}

} // namespace
