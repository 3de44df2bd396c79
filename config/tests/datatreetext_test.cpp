#include "config/document/datatree.h"
#include "config/tests/datatreetestdump.h"
#include "config/tests/stationtree.h"
#include "config/yaml/yamlnode.h"
#include "testsupport/heapwatch.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QString yamlText(const DataTree &tree, bool json = false)
{
    QString out;
    EXPECT_TRUE(tree.emitText(out, json, 0));
    return out;
}

int countNodes(const DataTree &tree)
{
    int count = 1;
    for (const DataTree &child : tree.list())
        count += countNodes(child);
    for (const DataTree &entry : tree.map())
        count += countNodes(entry);
    return count;
}

DataTree scalars(int count)
{
    DataTree map;
    for (int i = 0; i < count; ++i)
        map[QStringLiteral("k%1").arg(i)] = DataTree(i);
    return map;
}

// `size` blocks, each the same chain of `size` nested keys "k" ending in a
// list item.
std::string repeatedKeyChains(int size)
{
    std::string text;
    for (int block = 0; block < size; ++block) {
        for (int level = 0; level < size; ++level)
            text += std::string(std::size_t(level) * 2, ' ') + "k:\n";
        text += std::string(std::size_t(size) * 2, ' ') + "- x\n";
    }
    return text;
}

TEST(DataTreeText, FlowAndBlockForms)
{
    DataTree small;
    small["a"] = DataTree(1);
    small["b"] = DataTree("x y");
    EXPECT_EQ(yamlText(small), "{a: 1, b: \"x y\"}");

    EXPECT_EQ(yamlText(scalars(6)), "k0: 0\r\nk1: 1\r\nk2: 2\r\nk3: 3\r\nk4: 4\r\nk5: 5\r\n");
    EXPECT_EQ(yamlText(scalars(5)), "{k0: 0, k1: 1, k2: 2, k3: 3, k4: 4}");

    DataTree nested;
    nested["a"][0]["b"] = DataTree(1);
    EXPECT_EQ(yamlText(nested), "a: \r\n  - {b: 1}\r\n");

    const DataTree table = yamlTree("cols: [a, b]\nrows:\n  - [1, x]\n  - [2, y]\n");
    const QString tableText = "cols: [a, b]\r\nrows: \r\n  - [1, x]\r\n  - [2, y]\r\n";
    EXPECT_EQ(yamlText(table), tableText);
    EXPECT_EQ(yamlTree(tableText.toStdString()), table);
    EXPECT_EQ(dumpTree(yamlTree(tableText.toStdString())), R"({cols: ["a", "b"], rows: [["1", "x"], ["2", "y"]]})");

    DataTree deep;
    deep["m"] = scalars(6);
    deep["l"].append(scalars(6));
    EXPECT_EQ(yamlText(deep),
              "m: \r\n  k0: 0\r\n  k1: 1\r\n  k2: 2\r\n  k3: 3\r\n  k4: 4\r\n  k5: 5\r\n"
              "l: \r\n  - \r\n    k0: 0\r\n    k1: 1\r\n    k2: 2\r\n    k3: 3\r\n    k4: 4\r\n    k5: 5\r\n");
    EXPECT_EQ(yamlTree(yamlText(deep).toStdString()), yamlTree("m: {k0: 0, k1: 1, k2: 2, k3: 3, k4: 4, k5: 5}\n"
                                                               "l:\n  - {k0: 0, k1: 1, k2: 2, k3: 3, k4: 4, k5: 5}\n"));
}

TEST(DataTreeText, Scalars)
{
    struct Case {
        DataTree tree;
        QString text;
    };
    DataTree emptyList;
    emptyList.setKind(DataTree::List);
    DataTree emptyMap;
    emptyMap.setKind(DataTree::Map);
    const Case cases[] = {
        {DataTree(), "~"},
        {DataTree(true), "true"},
        {DataTree(QVariant(1.5)), "1.5"},
        {DataTree("12"), "12"},
        {DataTree("abc"), "abc"},
        {DataTree("true"), "true"},
        {DataTree("a\"b"), "\"a\\\"b\""},
        {DataTree("C:\\new"), "\"C:\\\\new\""},
        {emptyList, "[]"},
        {emptyMap, "{}"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(yamlText(c.tree), c.text);
}

TEST(DataTreeText, QuoteText)
{
    const QString letters24(24, 'a');
    const QString letters25(25, 'a');
    const std::pair<QString, QString> cases[] = {
        {"abc", "abc"},
        {"A_9", "A_9"},
        {letters24, letters24},
        {letters25, "\"" + letters25 + "\""},
        {"x-y", "\"x-y\""},
        {"a b", "\"a b\""},
        {"", "\"\""},
        {"\xC3\xA9", "\"\xC3\xA9\""},
        {"q\"\\\r\n", "\"q\\\"\\\\\\r\\n\""},
    };
    for (const auto &[text, quoted] : cases)
        EXPECT_EQ(DataTree::quoteText(text), quoted) << text.toStdString();
}

TEST(DataTreeText, UnescapeInOnePass)
{
    const std::pair<QString, QString> cases[] = {
        {"  spaced  ", "spaced"},
        {"x\\\"y", "x\"y"},
        {"a\\r\\nb", "a\r\nb"},
        {"C:\\\\new", "C:\\new"},
        {"\\\\\\\"", "\\\""},
        {"\\\\n", "\\n"},
        {"C:\\temp", "C:\\temp"},
        {"end\\", "end\\"},
        {"\\x\\", "\\x\\"},
    };
    for (const auto &[text, plain] : cases)
        EXPECT_EQ(DataTree::unescapeText(text), plain) << text.toStdString();
}

TEST(DataTreeText, Conversion)
{
    struct Case {
        std::string text;
        std::string tree;
    };
    const Case cases[] = {
        {"a: \"true\"\nb: false\nc: ~\nd: ~ # note\n", R"({a: true, b: false, c: ~, d: "~"})"},
        {"a:   spaced   \nb: \"  q  \"\n", R"({a: "spaced", b: "q"})"},
        {"a: \"x\\\"y\"\n", R"({a: "x"y"})"},
        {"f:\n  title: A\n  title: B\n", R"({f: {title: "B", title: "B"}})"},
        {"a:\n  - 1\na:\n  - 2\n", R"({a: ["1", "2", "1", "2"], a: ["1", "2", "1", "2"]})"},
        {"\"k \": 1\nk: 2\n", R"({k: "2", k: "2"})"},
        {"# only a comment\n", "~"},
        {"a: \"\\u0041\"\n", R"({a: "\u0041"})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dumpTree(yamlTree(c.text)), c.tree) << c.text;
}

TEST(DataTreeText, ConversionBudgetStopsRepeatedKeyBlowUp)
{
    // Each block repeats the same chain of keys; every repetition converts
    // the shared nodes again, 10^10 times in all without a budget.
    const std::string text = repeatedKeyChains(10);
    YamlNode node;
    node.parseText(text.c_str());
    DataTree tree;
    tree.fromYamlNode(node, 10000);
    EXPECT_EQ(tree.kind(), DataTree::Map);
    EXPECT_FALSE(tree.keys().isEmpty());
    EXPECT_LE(countNodes(tree), 10000);

    // By default the budget follows the size of the parse tree.
    DataTree bounded;
    bounded.fromYamlNode(node);
    EXPECT_LE(countNodes(bounded), 8 * 200 + 1024);
    EXPECT_EQ(yamlTree(text), bounded);
}

// A key given again converts into the node it named before, so n repeats of
// a key whose value holds n keys or items give that node n * n of them, up
// to the conversion's budget. The node grows without being copied whole at
// each repeat: the heap asked for per key or item stays the same at twice n.
TEST(DataTreeText, RepeatedKeysGrowTheirNodeWithoutCopyingItEachTime)
{
    if (!HeapWatch::available)
        GTEST_SKIP() << "counted through the address sanitizer's allocator hooks";
    const struct
    {
        const char *name;
        const char *block;
        bool list;
    } cases[] = {{"map", "a:\n  k: x\n", false}, {"list", "a:\n  - x\n", true}};
    for (const auto &c : cases) {
        double perEntry[2] = {};
        const int repeats[2] = {100, 200};
        for (int i = 0; i < 2; ++i) {
            std::string text;
            for (int r = 0; r < repeats[i]; ++r)
                text += c.block;
            YamlNode node;
            node.parseText(text.c_str());
            DataTree tree;
            long long bytes = 0;
            {
                HeapWatch heap;
                tree.fromYamlNode(node, std::size_t(1) << 20);
                bytes = heap.allocatedBytes();
            }
            DataTree &a = tree["a"];
            const int entries = c.list ? a.size() : int(a.keys().size());
            EXPECT_EQ(entries, repeats[i] * repeats[i]) << c.name;
            perEntry[i] = double(bytes) / entries;
        }
        EXPECT_LT(perEntry[1], perEntry[0] * 1.5)
            << c.name << ": " << perEntry[0] << " bytes an entry at 100 repeats, " << perEntry[1] << " at 200";
    }
}

// Texts and keys are trimmed and unescaped exactly as unescapeText does it,
// whether their bytes need it or not.
TEST(DataTreeText, ParsedTextsReadAsUnescapeTextReadsThem)
{
    const char *const tokens[] = {
        "plain", "two words", "  padded  ", "x\\\"y", "C:\\\\dir", "\xC3\xA9 ", " \xC3\xA9",
        "\xC3\xA9", "\xC2\xA0nbsp\xC2\xA0", "\ttab", "true ", " false", "\xE2\x80\x83wide", "",
    };
    for (const char *token : tokens) {
        const std::string text = std::string("v: \"") + token + "\"\n\"" + token + "\": 1\n";
        const DataTree tree = yamlTree(text);
        const QString expected = DataTree::unescapeText(QString::fromUtf8(token));
        const DataTree value = tree.value("v");
        if (expected == "true" || expected == "false")
            EXPECT_EQ(value.scalar(), QVariant(expected == "true")) << token;
        else
            EXPECT_EQ(value.scalar().toString(), expected) << token;
        EXPECT_EQ(tree.keys().value(1), expected) << token;
    }
}

// Loading a text bounds the conversion by the nodes its reader counted,
// the same bound that converting its parse tree takes.
TEST(DataTreeText, LoadingBoundsTheConversionLikeTheParseTree)
{
    const std::string text = repeatedKeyChains(12);
    YamlNode node;
    node.parseText(text.c_str());
    DataTree converted;
    converted.fromYamlNode(node);
    const DataTree loaded = yamlTree(text);
    EXPECT_EQ(loaded, converted);
    EXPECT_LE(countNodes(loaded), 8 * 300 + 1024);
}

TEST(DataTreeText, RepeatedKeysAreWrittenOnce)
{
    // Written once per key, a document with repeated keys settles after one
    // save and load instead of growing with every cycle.
    const DataTree first = yamlTree("a:\n  - 1\nb: 2\na:\n  - 3\n");
    EXPECT_EQ(dumpTree(first), R"({a: ["1", "3", "1", "3"], b: "2", a: ["1", "3", "1", "3"]})");
    const QString text = yamlText(first);
    EXPECT_EQ(text, "a: [1, 3, 1, 3]\r\nb: 2\r\n");
    const DataTree second = yamlTree(text.toStdString());
    EXPECT_EQ(second, first);
    EXPECT_EQ(yamlText(second), text);

    // Chains of repeated keys cost the writers no more than the tree's size.
    std::string chain;
    for (int block = 0; block < 2; ++block) {
        for (int level = 0; level < 200; ++level)
            chain += std::string(std::size_t(level) * 2, ' ') + "k:\n";
    }
    const DataTree deep = yamlTree(chain);
    EXPECT_LT(yamlText(deep).size(), 200 * 200 * 2 + 200 * 10);
    QByteArray bytes;
    EXPECT_TRUE(deep.saveToBuffer(bytes, "ubjson"));
    EXPECT_LT(bytes.size(), 200 * 10);

    DataTree merged = yamlTree("a: [0]\n");
    merged.merge(first);
    EXPECT_EQ(dumpTree(merged), R"({a: ["0", "1", "3", "1", "3"], b: "2"})");
}

TEST(DataTreeText, TextsSurviveARoundTrip)
{
    const QStringList texts = {"C:\\new", "a\"b", "\"\"", "\"\\", "x\\", "line\r\nnext", "tab\there",
                               "a: b", "- item", "# hash", "[1, 2]", "{x}", "1,5", "\xD0\x9F\xD1\x80\xD0\xB8",
                               "q'uote", "x/y", "Hello, world", "~x", "12abc"};
    DataTree tree;
    for (int i = 0; i < texts.size(); ++i) {
        tree[QStringLiteral("k%1").arg(i)] = DataTree(texts.at(i));
        tree["list"].append(DataTree(texts.at(i)));
    }
    const QString text = yamlText(tree);
    const DataTree back = yamlTree(text.toStdString());
    EXPECT_EQ(back, tree) << text.toStdString();
}

TEST(DataTreeText, NumberLikeTextsSurviveARoundTrip)
{
    // Texts that convert to a number are written bare only when the reader
    // takes them back whole: a leading '+' or '.' is not a token start, and a
    // '.' not followed by a digit ends the token.
    const QStringList texts = {".5", "+5", "+79001234567", "1.e5", "-.5", "12", "-3", "1.5", "1e+20", "0.25"};
    DataTree tree;
    for (int i = 0; i < texts.size(); ++i) {
        tree[QStringLiteral("k%1").arg(i)] = DataTree(texts.at(i));
        tree["list"].append(DataTree(texts.at(i)));
    }
    const QString text = yamlText(tree);
    EXPECT_EQ(yamlTree(text.toStdString()), tree) << text.toStdString();

    // Numbers the system writes stay bare.
    const std::pair<DataTree, QString> bare[] = {
        {DataTree("12"), "12"},         {DataTree("-3"), "-3"},
        {DataTree(QVariant(0.5)), "0.5"}, {DataTree(QVariant(-1e-05)), "-1e-05"},
        {DataTree(QVariant(1e+20)), "1e+20"}, {DataTree(QVariant(-7)), "-7"},
    };
    for (const auto &[scalar, written] : bare)
        EXPECT_EQ(yamlText(scalar), written);
    EXPECT_EQ(yamlText(DataTree(".5")), "\".5\"");
}

TEST(DataTreeText, JsonForm)
{
    DataTree tree;
    tree["name"] = DataTree("x y");
    tree["n"] = DataTree(QVariant(2.5));
    tree["none"] = DataTree();
    tree["flag"] = DataTree(false);
    tree["list"].append(DataTree("a"));
    tree["list"].append(DataTree(1));
    tree["rows"].append(scalars(2));
    tree["odd"] = DataTree("inf");
    tree["numberText"] = DataTree("1.50");
    // Keys and texts are quoted and invalid values are null: the JSON form
    // is strict JSON.
    const QString text = yamlText(tree, true);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    const QJsonObject object = document.object();
    EXPECT_EQ(object.value("name").toString(), "x y");
    EXPECT_EQ(object.value("n").toDouble(), 2.5);
    EXPECT_TRUE(object.value("none").isNull());
    EXPECT_EQ(object.value("flag"), QJsonValue(false));
    EXPECT_EQ(object.value("list").toArray(), (QJsonArray{"a", 1}));
    EXPECT_EQ(object.value("rows").toArray().at(0).toObject().value("k1").toInt(), 1);
    EXPECT_EQ(object.value("odd").toString(), "inf");
    EXPECT_EQ(object.value("numberText"), QJsonValue("1.50")) << "a text stays a text";
    EXPECT_TRUE(text.startsWith("{\r\n\"name\": \"x y\",\r\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("}\r\n"));

    DataTree list;
    list.append(scalars(6));
    list.append(DataTree("t"));
    EXPECT_EQ(QJsonDocument::fromJson(yamlText(list, true).toUtf8()).array().size(), 2);
}

// U+FEFF in a key or text is written escaped: Qt's JSON reader takes it at
// the start of a string for a byte order mark and drops it.
TEST(DataTreeText, ByteOrderMarksInTextsComeBackFromQtsJsonReader)
{
    const QString mark(QChar(0xFEFF));
    const QString texts[] = {mark + "5e3mA", "a" + mark + "b", mark, mark + mark + "x",
                             QString::fromUtf8("\xC3\xA9") + mark};
    for (const QString &t : texts) {
        DataTree tree;
        tree[mark + "k"] = DataTree(t);
        const QString json = yamlText(tree, true);
        EXPECT_FALSE(json.contains(mark)) << json.toStdString();
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(json.toUtf8(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
        EXPECT_EQ(object.keys(), QStringList{mark + "k"});
        EXPECT_EQ(object.value(mark + "k").toString(), t) << json.toStdString();
    }
}

// A configuration document of typed scalars in both text forms: the
// fingerprints pin the bytes, and the JSON form reads back as strict JSON
// with its numbers as they were.
TEST(DataTreeText, StationTreesAreWrittenByteForByteAsBefore)
{
    const DataTree tree = makeStationTree(2);
    QByteArray json;
    QByteArray yaml;
    ASSERT_TRUE(tree.saveToBuffer(json, "json"));
    ASSERT_TRUE(tree.saveToBuffer(yaml, "yaml"));
    // Texts of string fields that read as numbers (the firmware versions)
    // are quoted, so that a JSON reader keeps them texts.
    EXPECT_EQ(QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex().toStdString(), "d52cf1d8da4d2ac41276062c853da719b9450c9c3d7b9d68d59c0fa5967f4972");
    EXPECT_EQ(QCryptographicHash::hash(yaml, QCryptographicHash::Sha256).toHex().toStdString(), "7caa9ed0f29f05f7f604efc980f156c3e79105b84d8d61eb6b9e42cb7513351e");
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject device = object.value("stations").toObject().value("station_1").toObject().value("bays")
                                   .toObject().value("bay_0").toObject().value("devices").toArray().at(3).toObject();
    EXPECT_EQ(device.value("pickup").toDouble(), 1.05 + 0.01 * (83 % 37));
    EXPECT_EQ(device.value("serialNumber").toDouble(), 5000000000.0 + 83 * 7919.0);
    EXPECT_EQ(device.value("enabled"), QJsonValue(true));
    EXPECT_TRUE(device.value("firmware").isString());
    EXPECT_TRUE(device.value("pollMs").isDouble()) << "an int field held as text stays a number";
}

// Scalars in their own types, as each text form writes them.
TEST(DataTreeText, TypedScalarsKeepTheirText)
{
    const struct {
        QVariant value;
        const char *json;
        const char *yaml;
    } cases[] = {
        {QVariant(0.1), "0.1", "0.1"},
        {QVariant(-0.0), "0", "0"},
        {QVariant(1e20), "1e+20", "1e+20"},
        {QVariant(1e21), "1e+21", "1e+21"},
        {QVariant(1.5e-7), "1.5e-07", "1.5e-07"},
        {QVariant(123456789.25), "123456789.25", "123456789.25"},
        {QVariant(qQNaN()), "\"nan\"", "nan"},
        {QVariant(qInf()), "\"inf\"", "inf"},
        {QVariant(-qInf()), "\"-inf\"", "-inf"},
        {QVariant(float(0.1f)), "0.10000000149011612", "0.10000000149011612"},
        {QVariant(qint64(5000000000LL)), "5000000000", "5000000000"},
        {QVariant(-(qint64(1) << 62)), "-4611686018427387904", "-4611686018427387904"},
        {QVariant(quint64(1) << 63), "9223372036854775808", "9223372036854775808"},
        {QVariant(uint(4000000000u)), "4000000000", "4000000000"},
        {QVariant(true), "true", "true"},
        {QVariant(QString()), "\"\"", "\"\""},
        {QVariant(QStringLiteral("1.5")), "1.5", "1.5"},
        {QVariant(QStringLiteral("a\"b")), "\"a\\\"b\"", "\"a\\\"b\""},
    };
    for (const auto &c : cases) {
        DataTree node(c.value);
        node.setType("double");
        EXPECT_EQ(yamlText(node, true).toStdString(), c.json) << c.value.toString().toStdString();
        EXPECT_EQ(yamlText(node, false).toStdString(), c.yaml) << c.value.toString().toStdString();
    }
}

} // namespace
