/*
 * Pins the binary form that DataTree writes and reads under the format name "ubjson". The tests
 * build trees in code, from YAML or from raw hex, write them through one helper and compare the
 * bytes with literals or SHA-256 fingerprints. Others read bytes back through a second helper and
 * compare dumps, keys or whole trees. The last test also sends the same bytes through YamlNode and
 * requires both ways of reading to agree. Both helpers check that the call succeeded, so a failed
 * write or read is reported even when the test looks at something else.
 */
#include "config/document/datatree.h"
#include "config/tests/datatreetestdump.h"
#include "config/tests/stationtree.h"
#include "config/yaml/yamlnode.h"
#include "core/io/bytebuffer.h"
#include "core/io/bytestream.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Big-endian is the default because fromUbjson names no byte order when it parses. Little-endian
// output is compared here as bytes or sizes and is not read back.
QByteArray ubjson(const DataTree &tree, QDataStream::ByteOrder order = QDataStream::BigEndian)
{
    QByteArray bytes;
    EXPECT_TRUE(tree.saveToBuffer(bytes, "ubjson", order));
    return bytes;
}

DataTree fromUbjson(const QByteArray &bytes)
{
    DataTree tree;
    // Success is expected for broken and empty input too, since BrokenInputLoadsAsFarAsItGoes
    // reads its cases through this helper.
    EXPECT_TRUE(tree.parse(bytes, "ubjson"));
    return tree;
}

// The declared type is set apart from the value's own type, so the two can disagree: the number 12
// declared "string" is written as the text "12".
DataTree typed(const QVariant &value, const char *type)
{
    DataTree tree(value);
    tree.setType(type);
    return tree;
}

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the literals
// merely group markers, lengths and payloads.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

struct BytesCase {
    const char *name;
    DataTree tree;
    QByteArray bytes;
};

TEST(DataTreeUbjson, WritesTheMarkers)
{
    // "b" goes in before "a", so the expected bytes show that entries follow the order of
    // insertion and not the sorted order.
    DataTree map;
    map["b"] = DataTree(1);
    map["a"] = DataTree("x");
    // A text's length counts its closing zero byte, so "abc" is 73 04 61 62 63 00. An integer
    // without a declared type is written as a double: 5 becomes 44 followed by 4014000000000000.
    // With the type "int" the same 5 becomes 49 00000005.
    const BytesCase cases[] = {
        {"text", DataTree("abc"), hex("7304616263 00")},
        {"untypedInt", DataTree(5), hex("44 4014000000000000")},
        {"untypedNumericText", DataTree("12"), hex("73 03 3132 00")},
        {"typedInt", typed(5, "int"), hex("49 00000005")},
        {"typedNegativeInt", typed(-5, "int64"), hex("49 fffffffb")},
        {"typedByte", typed(200, "byte"), hex("42 c8")},
        {"typedInt16", typed(-2, "int16"), hex("69 fffe")},
        {"typedFloat", typed(1.5, "float"), hex("64 3fc00000")},
        {"typedDouble", typed("2", "double"), hex("44 4000000000000000")},
        {"typedStringNumber", typed(12, "string"), hex("73 03 3132 00")},
        {"typedBool", typed("yes", "bool"), hex("54")},
        {"invalid", DataTree(), hex("5a")},
        {"false", DataTree(false), hex("46")},
        {"map", map, hex("6f 02 7302 6200 44 3ff0000000000000 7302 6100 7302 7800")},
    };
    for (const BytesCase &c : cases)
        EXPECT_EQ(ubjson(c.tree).toHex(' '), c.bytes.toHex(' ')) << c.name;
}

TEST(DataTreeUbjson, SmallAndLargeForms)
{
    // 253 (fd) is the last count that fits the one-byte form with the lowercase marker 61. At 254
    // (fe) the marker becomes 41 and the count takes four bytes.
    DataTree list253, list254;
    for (int i = 0; i < 253; ++i)
        list253.append(DataTree());
    list254 = list253;
    list254.append(DataTree());
    EXPECT_EQ(ubjson(list253).left(2), hex("61fd"));
    EXPECT_EQ(ubjson(list254).left(5), hex("41000000fe"));

    // The closing zero moves the limit for texts down by one character: 253 letters give length
    // 254 and the long form, 252 letters give length 253 and still the short one.
    const QString text253(253, 'x');
    const QByteArray bytes = ubjson(DataTree(text253));
    EXPECT_EQ(bytes.left(5), hex("53000000fe"));
    // Five bytes of marker and length, then 253 letters and the closing zero.
    EXPECT_EQ(bytes.size(), 5 + 254);
    EXPECT_EQ(ubjson(DataTree(QString(252, 'x'))).left(2), hex("73fd"));
    // The length counts UTF-8 bytes, not characters: 127 two-byte letters
    // make 254 bytes, 126 make 252.
    const QString wide127(127, QChar(0xE9));
    const QByteArray wideBytes = ubjson(DataTree(wide127));
    // 127 letters of two bytes each and the closing zero make 255, which is ff.
    EXPECT_EQ(wideBytes.left(5), hex("53000000ff"));
    EXPECT_EQ(wideBytes.mid(5), wide127.toUtf8() + QByteArray(1, '\0'));
    EXPECT_EQ(fromUbjson(wideBytes).scalar(), QVariant(wide127));
    EXPECT_EQ(ubjson(DataTree(QString(126, QChar(0xE9)))).left(2), hex("73fd"));
    EXPECT_EQ(ubjson(DataTree(QString(126, QChar(0xE9))), QDataStream::LittleEndian).left(2), hex("73fd"));
    // Byte order reverses the four length bytes but leaves the marker in front and the text bytes
    // as they are.
    EXPECT_EQ(ubjson(DataTree(wide127), QDataStream::LittleEndian).left(5), hex("53ff000000"));

    DataTree map254;
    for (int i = 0; i < 254; ++i)
        map254[QString::number(i)] = DataTree(i);
    EXPECT_EQ(ubjson(map254).left(5), hex("4f000000fe"));
    // Comparing the key lists checks the order of all 254 keys as well as their number.
    EXPECT_EQ(fromUbjson(ubjson(map254)).keys(), map254.keys());
    EXPECT_EQ(fromUbjson(ubjson(list254)).size(), 254);
    EXPECT_EQ(fromUbjson(ubjson(DataTree(text253))).scalar(), QVariant(text253));
}

TEST(DataTreeUbjson, ReadsBack)
{
    DataTree map;
    map["b"] = DataTree(1);
    map["a"] = DataTree("x");
    const DataTree back = fromUbjson(ubjson(map));
    // The untyped integer 1 was written as a double, so it comes back as d:1 and not as i:1.
    EXPECT_EQ(dumpTree(back), R"({b: d:1, a: "x"})");

    EXPECT_EQ(dumpTree(fromUbjson(ubjson(typed(5, "int")))), "i:5");
    // The single byte is read as signed: 200 is c8, and 200 - 256 = -56.
    EXPECT_EQ(dumpTree(fromUbjson(ubjson(typed(200, "byte")))), "i:-56");
    EXPECT_EQ(dumpTree(fromUbjson(ubjson(typed(1.5, "float")))), "d:1.5");
    EXPECT_EQ(dumpTree(fromUbjson(ubjson(DataTree("abc")))), R"("abc")");
    EXPECT_EQ(dumpTree(fromUbjson(hex("5a"))), "~");
    EXPECT_EQ(dumpTree(fromUbjson(hex("54"))), "true");
}

TEST(DataTreeUbjson, TextsStandAsWritten)
{
    const QStringList texts = {" true ", "true", "false", "~", "C:\\new", "a\\\"b", "  padded  ", "",
                               "line\r\n", QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8"),
                               // Texts that read as numbers stay texts.
                               "05", "1.50", "-0", "1e3", QString(52, '8')};
    DataTree tree;
    for (const QString &text : texts) {
        tree.append(DataTree(text));
        tree[0]; // keeps the list kind
    }
    DataTree keyed;
    // The index at the end makes each key distinct and keeps the key of the empty text from being
    // empty: text 7 is "" and gets the key "7".
    for (int i = 0; i < texts.size(); ++i)
        keyed[texts.at(i) + QString::number(i)] = DataTree(texts.at(i));
    keyed.setTypeCode(6);
    for (const DataTree &original : {tree, keyed}) {
        const DataTree back = fromUbjson(ubjson(original));
        EXPECT_EQ(back, original) << dumpTree(back);
        EXPECT_EQ(back.keys(), original.keys());
    }
    // Empty texts in both string forms.
    EXPECT_EQ(fromUbjson(hex("7300")).scalar(), QVariant(QString()));
    // This is the long string form with a four-byte length of zero. The next line has length 1,
    // which is just the closing zero byte.
    EXPECT_EQ(fromUbjson(hex("5300000000")).scalar(), QVariant(QString()));
    EXPECT_EQ(fromUbjson(hex("7301 00")).scalar(), QVariant(QString("")));
}

TEST(DataTreeUbjson, AnEmptyTextOfLengthZeroStaysATextWhenWrittenAgain)
{
    // Written again, it is an empty text, not a null.
    for (const char *bytes : {"7300", "5300000000", "6f01 730161 7300"}) {
        const DataTree once = fromUbjson(hex(bytes));
        const DataTree twice = fromUbjson(ubjson(once));
        // The dump tells the two outcomes apart: a text without characters prints as "", a null
        // value as ~.
        EXPECT_EQ(dumpTree(twice), dumpTree(once)) << bytes;
    }
}

TEST(DataTreeUbjson, KeysAreAlwaysTexts)
{
    // Neither the digits in "12" nor the declared key type "int" may turn the key into a number:
    // the bytes still open with the string marker 73 and length 3. The last 73 in the expected
    // prefix already belongs to the value "twelve".
    DataTree map;
    map["12"] = DataTree("twelve");
    map["x"] = DataTree(1);
    map.setKeyType("int");
    const QByteArray bytes = ubjson(map);
    EXPECT_EQ(bytes.left(8), hex("6f02 7303 3132 00 73"));
    EXPECT_EQ(fromUbjson(bytes).keys(), (QStringList{"12", "x"}));

    // Older files wrote keys that read as numbers as numbers.
    const DataTree old = fromUbjson(hex("6f03 44 4028000000000000 7302 6100"
                                        "49 00000007 7302 6200"
                                        "44 3ff8000000000000 7302 6300"));
    // The key 4028000000000000 is the double 12 and 3ff8000000000000 is 1.5. Both come back as the
    // shortest text of the number, without a trailing ".0" on 12.
    EXPECT_EQ(dumpTree(old), R"({12: "a", 7: "b", 1.5: "c"})");
}

TEST(DataTreeUbjson, WideIntegersAreNotCut)
{
    // 2^40 + 3 is too large for 32 bits but exact as a double, so it is written as one. 2^60 + 1
    // would lose its last digit in a double, so it is written as decimal text and reads back as a
    // text.
    const qint64 exact = (qint64(1) << 40) + 3;
    const qint64 wide = (qint64(1) << 60) + 1;
    EXPECT_EQ(ubjson(typed(exact, "int64")), hex("44") + ubjson(DataTree(QVariant(double(exact)))).mid(1));
    EXPECT_EQ(dumpTree(fromUbjson(ubjson(typed(exact, "int64")))), "d:1099511627779");
    EXPECT_EQ(dumpTree(fromUbjson(ubjson(typed(wide, "int64")))), R"("1152921504606846977")");
    EXPECT_EQ(dumpTree(fromUbjson(ubjson(typed(-wide, "int")))), R"("-1152921504606846977")");
    EXPECT_EQ(dumpTree(fromUbjson(ubjson(DataTree(QVariant(wide))))), R"("1152921504606846977")");
    EXPECT_EQ(dumpTree(fromUbjson(ubjson(DataTree(QVariant(quint64(-1)))))), R"("18446744073709551615")");
    EXPECT_EQ(dumpTree(fromUbjson(ubjson(DataTree(QVariant(exact))))), "d:1099511627779");
    // The smallest 32-bit value still takes the four-byte integer form, so the lower bound is
    // inclusive.
    EXPECT_EQ(ubjson(typed(qint64(INT32_MIN), "int64")), hex("4980000000"));
}

TEST(DataTreeUbjson, RepeatedKeysAreWrittenOnce)
{
    // A key repeated in the key order names one entry: it is written once,
    // and the count matches the pairs that follow, so nothing after it is
    // lost.
    DataTree tree = yamlTree("a:\n  - 1\nb: 2\na:\n  - 3\nc: 4\n");
    // The repeated "a" stands twice in the key order while the map holds one entry for it. That
    // gives four keys but three pairs to write.
    ASSERT_EQ(tree.keys(), (QStringList{"a", "b", "a", "c"}));
    const QByteArray bytes = ubjson(tree);
    EXPECT_EQ(bytes.left(2), hex("6f03"));
    const DataTree back = fromUbjson(bytes);
    EXPECT_EQ(back.keys(), (QStringList{"a", "b", "c"}));
    // The trees compare equal although their key lists differ in length, so this check alone would
    // not notice the dropped repeat. The key list is compared separately above.
    EXPECT_EQ(back, tree);
    // Writing the tree that was read back gives the same bytes, so further save and load cycles
    // change nothing.
    EXPECT_EQ(ubjson(back), bytes);
}

TEST(DataTreeUbjson, LittleEndianWriter)
{
    DataTree list254;
    for (int i = 0; i < 254; ++i)
        list254.append(DataTree());
    // The count 254 is 000000fe in big-endian order and fe000000 here.
    EXPECT_EQ(ubjson(list254, QDataStream::LittleEndian).left(5), hex("41fe000000"));
    EXPECT_EQ(ubjson(typed(5, "int"), QDataStream::LittleEndian), hex("4905000000"));
}

// A document of several hundred kilobytes that mixes every kind of value:
// texts of every length up to past the one-byte length (some with units
// from 0x80 up at changing places), numbers, number texts, nulls, flags,
// declared types, nested lists and maps. The writer hands its bytes out in
// blocks; the fingerprints pin the bytes themselves, in both byte orders.
DataTree mixedDocument()
{
    // Any change to the values or their order in this function changes both fingerprints in the
    // test below.
    DataTree tree;
    // Four UTF-16 units in all: one each for the first two characters and a surrogate pair for the
    // last.
    const QString wide = QStringLiteral("\u00e9\u20ac") + QString::fromUtf8("\xF0\x9F\x98\x80");
    for (int r = 0; r < 3000; ++r) {
        DataTree row;
        // Lengths run from 0 to 299 and so cross the one-byte limit in both directions as r wraps
        // around.
        QString text = QString(r % 300, QLatin1Char('a' + r % 26));
        // The emptiness check also keeps the modulo by text.size() from dividing by zero when r is
        // a multiple of 300. The inserted piece is 1 to 4 units long, so it can end inside the
        // surrogate pair: r = 6 inserts three units, the last of them half a pair.
        if (r % 3 == 0 && !text.isEmpty())
            text.insert(r % text.size(), wide.mid(r % 3, 1 + r % 4));
        row.append(DataTree(text));
        row.append(DataTree(r * 7 - 1000));
        row.append(DataTree(QVariant(r / 8.0)));
        row.append(DataTree(QString::number(r)));
        // One row in five holds a null text, the others an invalid value, two things that are
        // easily confused when written.
        row.append(r % 5 ? DataTree(QVariant()) : DataTree(QString()));
        row.append(DataTree(r % 2 == 0));
        row.append(typed(r, r % 2 ? "int16" : "float"));
        // Seven items have been appended, so index 7 adds the eighth, which the key assignments
        // below turn into a map.
        DataTree &cell = row[7];
        cell[QStringLiteral("key %1").arg(r % 17)] = DataTree(QStringLiteral("value\u00e9 %1").arg(r));
        cell["n"] = DataTree(QVariant(qint64(r) << 40));
        // The rows are dealt out in turn to seven lists, part0 to part6.
        tree[QStringLiteral("part%1").arg(r % 7)].append(row);
    }
    return tree;
}

TEST(DataTreeUbjson, LargeDocumentsAreWrittenByteForByteAsBefore)
{
    const DataTree tree = mixedDocument();
    const QByteArray big = ubjson(tree);
    const QByteArray little = ubjson(tree, QDataStream::LittleEndian);
    // The floor of 262144 bytes makes sure that the generator still yields a document large enough
    // for the purpose described above it.
    EXPECT_GT(big.size(), 4 * 64 * 1024);
    EXPECT_EQ(QCryptographicHash::hash(big, QCryptographicHash::Sha256).toHex().toStdString(), "220ea6dd9330a3fd05e3f713af396053c13bdc028f0e7b576b335cf23e8cebb7");
    EXPECT_EQ(QCryptographicHash::hash(little, QCryptographicHash::Sha256).toHex().toStdString(), "f68990d13e2d1b31e4517e5e62ca44d3b9ced2e33bdff400681927c69b87ce5e");

    // Through a file, the same bytes.
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.ubjson");
    // save is given no format or byte order. For a .ubjson path it must produce the same
    // big-endian bytes as saveToBuffer.
    ASSERT_TRUE(tree.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), big);
}

// Scalars whose type is declared, held in their own types or in others:
// every marker the declared type picks, and the conversions it makes.
TEST(DataTreeUbjson, TypedScalarsKeepTheirBytes)
{
    // Doubles round to the nearest integer (2.7 gives 3), and a text that is no number gives 0.
    // Narrow types keep the low bits: 300 as "byte" is 300 - 256 = 44 (2c), 70000 as "int16" is
    // 4464 (1170). A true value stays 54 even when declared "int". Size decides when an integer
    // becomes text, since 2^60 does so although a double could hold it. An invalid value is the
    // null marker 5a, except under "bool", where it is written as false.
    const struct {
        QVariant value;
        const char *type;
        const char *bytes;
    } cases[] = {
        {QVariant(5), "int", "4900000005"},
        {QVariant(-70000), "int", "49fffeee90"},
        {QVariant(qint64(1) << 40), "int", "4442700000000000 00"},
        {QVariant(qint64(1) << 60), "int64", "7314 31313532393231353034363036383436393736 00"},
        {QVariant(quint64(1) << 63), "int64", "7314 39323233333732303336383534373735383038 00"},
        {QVariant(2.7), "int", "4900000003"},
        {QVariant(QStringLiteral("12")), "int", "490000000c"},
        {QVariant(QStringLiteral("x")), "int", "4900000000"},
        {QVariant(true), "int", "54"},
        {QVariant(300), "byte", "422c"},
        {QVariant(-2), "int16", "69fffe"},
        {QVariant(70000), "int16", "691170"},
        {QVariant(0.1), "float", "643dcccccd"},
        {QVariant(float(0.1f)), "float", "643dcccccd"},
        {QVariant(0.1), "double", "443fb999999999999a"},
        {QVariant(-0.0), "double", "448000000000000000"},
        {QVariant(float(0.1f)), "double", "443fb99999a0000000"},
        {QVariant(7), "double", "44401c000000000000"},
        {QVariant(QStringLiteral("1e3")), "double", "44408f400000000000"},
        {QVariant(QStringLiteral("x")), "double", "440000000000000000"},
        {QVariant(true), "bool", "54"},
        {QVariant(false), "bool", "46"},
        {QVariant(0), "bool", "46"},
        {QVariant(QStringLiteral("true")), "bool", "54"},
        {QVariant(QStringLiteral("abc")), "string", "730461626300"},
        {QVariant(QString()), "string", "5a"},
        {QVariant(QStringLiteral("")), "string", "730100"},
        {QVariant(12), "string", "7303313200"},
        {QVariant(2.5), "string", "7304322e3500"},
        {QVariant(), "int", "5a"},
        {QVariant(), "double", "5a"},
        {QVariant(), "bool", "46"},
    };
    for (const auto &c : cases) {
        DataTree node(c.value);
        node.setType(c.type);
        EXPECT_EQ(ubjson(node).toHex().toStdString(), hex(c.bytes).toHex().toStdString())
            << c.type << " " << c.value.toString().toStdString();
        // Byte order may rearrange the bytes within a number or length but must not change which
        // form is chosen, so comparing sizes is enough here.
        EXPECT_EQ(ubjson(node, QDataStream::LittleEndian).size(), hex(c.bytes).size()) << c.type;
    }
}

// A configuration document of typed scalars (stations, bays, devices):
// the fingerprints pin its bytes in both byte orders.
TEST(DataTreeUbjson, StationTreesAreWrittenByteForByteAsBefore)
{
    // The fingerprints depend on makeStationTree as much as on the writer: a change to that
    // generator changes them too.
    const DataTree tree = makeStationTree(3);
    const QByteArray big = ubjson(tree);
    const QByteArray little = ubjson(tree, QDataStream::LittleEndian);
    EXPECT_GT(big.size(), 4 * 64 * 1024);
    EXPECT_EQ(QCryptographicHash::hash(big, QCryptographicHash::Sha256).toHex().toStdString(), "aa2e35549cbe51e3ecfa6551734b8fff4ee4adcd90346f9f82d0af819f7d57f2");
    EXPECT_EQ(QCryptographicHash::hash(little, QCryptographicHash::Sha256).toHex().toStdString(), "5e40889b9a9947cad0ac10ccadddd92f2994340fd2aebfcaffebf03233fe00e3");
}

// Entries are found by their keys' characters first: keys that share one
// buffer but differ in length, entries put in under a separate copy of their
// key text, and a key whose entry is gone, in small maps and in large ones.
TEST(DataTreeUbjson, MapEntriesAreFoundWhateverCopyOfTheKeyTheMapHolds)
{
    // QString::fromRawData does not copy, so these characters must outlive the trees whose keys
    // point at them. The keys k, ke, key and keys all start at the same address and differ in
    // length alone, so a lookup that compared just the addresses would mix them up.
    static const QChar units[] = {QLatin1Char('k'), QLatin1Char('e'), QLatin1Char('y'), QLatin1Char('s')};
    // Without extras the map has six keys, with them 46, to cover both a small and a large map.
    for (const int extra : {0, 40}) {
        DataTree tree;
        DataTree expected;
        for (int length = 1; length <= 4; ++length) {
            tree[QString::fromRawData(units, length)] = DataTree(length);
            expected[QString(units, length)] = DataTree(length);
        }
        for (int i = 0; i < extra; ++i) {
            tree[QStringLiteral("extra %1").arg(i)] = DataTree(QStringLiteral("v%1").arg(i));
            expected[QStringLiteral("extra %1").arg(i)] = DataTree(QStringLiteral("v%1").arg(i));
        }
        // The same text, held apart from the key order's copy.
        tree["moved"] = DataTree(1);
        // Removing through toMap() leaves the key order untouched, so "moved" keeps its place
        // there. The entry is then put back under a newly joined string, which shares no buffer
        // with the key in the order.
        tree.toMap().remove(QStringLiteral("moved"));
        tree.toMap().insert(QString(QStringLiteral("mov")) + QStringLiteral("ed"), DataTree("back"));
        expected["moved"] = DataTree("back");
        // A key whose entry is gone is written with a null value.
        tree["gone"] = DataTree(2);
        tree.toMap().remove(QStringLiteral("gone"));
        expected["gone"] = DataTree(QVariant());
        EXPECT_EQ(ubjson(tree), ubjson(expected)) << extra;
        const DataTree back = fromUbjson(ubjson(tree));
        // Six are the four prefixes, "moved" and "gone", which has a value again after reading
        // because it was written as a null.
        EXPECT_EQ(back.keys().size(), 6 + extra);
        EXPECT_EQ(back.value("key").scalar().toInt(), 3);
        EXPECT_EQ(back.value("moved").scalar().toString(), "back");
    }
}

TEST(DataTreeUbjson, BrokenInputLoadsAsFarAsItGoes)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        std::string tree;
    };
    // A truncated list still gets its three announced items, with nulls for what could not be
    // read, while a count of 4294967295 yields just the two items present. An unknown marker such
    // as 4c becomes a null and nothing after it is skipped, so the next byte is read as the next
    // marker. A key that is not a text or number becomes the empty key. A repeated key collects
    // its items into one list, and does so once per occurrence, hence four items from two.
    const Case cases[] = {
        {"truncatedList", hex("6103 7302 6100 73"), R"(["a", ~, ~])"},
        {"hugeCount", hex("41ffffffff 5a5a"), "[~, ~]"},
        {"hugeMapCount", hex("4fffffffff 7302 6100 5a"), "{a: ~}"},
        {"hugeTextLength", hex("53ffffffff 6162"), "~"},
        {"unknownMarkerThenValue", hex("6102 4c 54"), "[~, true]"},
        {"int64MarkerBytesRead", hex("6102 4c 0000000000000005"), "[~, ~]"},
        {"nonTextKey", hex("6f01 5a 7302 6100"), R"({: "a"})"},
        {"repeatedKey", hex("6f02 7302 6b00 6101 54 7302 6b00 6101 46"), "{k: [true, false, true, false], k: [true, false, true, false]}"},
        {"empty", QByteArray(), "~"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dumpTree(fromUbjson(c.bytes)), c.tree) << c.name;
}

TEST(DataTreeUbjson, NestingIsBounded)
{
    QByteArray bytes;
    // Each 61 01 opens a list of one item, so the value 54 lies 5000 levels deep.
    for (int i = 0; i < 5000; ++i)
        bytes += hex("6101");
    bytes += hex("54");
    const DataTree tree = fromUbjson(bytes);
    int depth = 0;
    const DataTree *node = &tree;
    while (node->kind() == DataTree::List && node->size() > 0) {
        // The walk moves a pointer down the first items, so no subtree is copied on the way.
        node = &node->at(0);
        ++depth;
    }
    // The exact cut-off is left open: the tree may stop anywhere from 201 to 256 levels, deep
    // enough for real documents yet independent of the input's nesting.
    EXPECT_LE(depth, 256);
    EXPECT_GT(depth, 200);
}

// Whole documents are read straight into the tree; the tree must be the one
// that the parse tree converts into, down to the null and the empty text.
TEST(DataTreeUbjson, DirectReadMatchesTheParseTree)
{
    DataTree nested;
    nested["list"].append(typed(7, "byte"));
    nested["list"].append(typed(-300, "int16"));
    nested["list"].append(typed(70000, "int"));
    nested["list"].append(typed(1.5, "float"));
    nested["list"].append(DataTree(QVariant(-2.25)));
    nested["list"].append(DataTree(true));
    nested["list"].append(DataTree(false));
    nested["list"].append(DataTree());
    nested["map"]["x y"] = DataTree(QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    nested["map"]["empty"].toMap();
    nested["map"]["none"].toList();
    // 300 letters here and 300 items below go past the one-byte limit, so the long string and list
    // forms are read as well.
    nested["long"] = DataTree(QString(300, 'z'));
    for (int i = 0; i < 300; ++i)
        nested["many"].append(DataTree(QString::number(i % 7)));
    const QByteArray documents[] = {
        ubjson(nested),
        hex("7300"),                  // the null text
        hex("7301 00"),               // the empty text
        hex("5300000000"),
        hex("6f02 7300 5a 7301 00 5a"), // a null and an empty key
        hex("6102 6100 6f00"),
        hex("41 00000002 5a 54"),
        hex("4f 00000001 7302 6b00 5a"),
    };
    for (const QByteArray &bytes : documents) {
        QByteArray loaded = bytes;
        // Both readers get the same two extra zero bytes after the root value, so the comparison
        // covers trailing bytes too.
        loaded.append(2, '\0');
        const DataTree direct = fromUbjson(loaded);

        // ByteBuffer takes a pointer to a vector, so the bytes are copied out of the QByteArray.
        // The vector has to stay alive while the stream reads from it.
        std::vector<char> copy(loaded.begin(), loaded.end());
        ByteBuffer buffer(&copy);
        ByteStream stream(&buffer, ByteStream::defaultByteOrder());
        YamlNode node;
        ASSERT_TRUE(node.readUbjson(stream));
        DataTree converted;
        converted.fromYamlNode(node);

        EXPECT_EQ(dumpTree(direct), dumpTree(converted)) << bytes.toHex().constData();
        EXPECT_EQ(direct.keys(), converted.keys());
        // Writing both trees again compares what the dump leaves out, such as whether a number
        // would be stored in the same form.
        EXPECT_EQ(ubjson(direct).toHex(), ubjson(converted).toHex()) << bytes.toHex().constData();
        // The dump prints a null text and an empty one alike as "", so for a scalar root the
        // difference is checked here.
        EXPECT_EQ(direct.scalar().toString().isNull(), converted.scalar().toString().isNull());
    }
}

} // namespace
