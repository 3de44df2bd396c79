/*
 * Checks how a tree is written to and read from files, buffers and devices as YAML, UBJSON and
 * JSON, the last of which is written only. Most tests put bytes into a QTemporaryDir of their own,
 * load them and compare trees, dumps or raw bytes. Two rules run through them: a failed save
 * leaves the old file as it was, and YAML the reader cannot follow to its end is an error with a
 * place, not a partial tree. A 0 byte, by contrast, ends the text, and the load succeeds with a
 * log line.
 */
#include "config/document/datatree.h"
#include "config/tests/datatreetestdump.h"
#include "core/tests/logcapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Gives empty bytes both for an empty file and for one that cannot be opened, so a test that
// depends on the content has to check for that itself.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT macros return from this function only: after a failed write the calling test goes on,
// with the failure recorded. Opening with WriteOnly also cuts an old file to zero length first.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Holds values that are easy to get wrong in text form: backslashes, quotes, a CR LF inside a
// string, a bool, a null, lists within a list and a nested map.
DataTree sample()
{
    DataTree tree;
    tree["title"] = DataTree("Device list");
    tree["path"] = DataTree("C:\\new\\table");
    tree["quote"] = DataTree("say \"hi\"\r\nbye");
    tree["flag"] = DataTree(true);
    tree["none"] = DataTree();
    tree["cols"].setStringList({"a", "b"});
    for (int i = 0; i < 3; ++i) {
        DataTree row;
        row.append(DataTree(QString::number(i)));
        row.append(DataTree(QStringLiteral("x %1").arg(i)));
        tree["rows"].append(row);
    }
    for (int i = 0; i < 7; ++i)
        tree["settings"][QStringLiteral("s%1").arg(i)] = DataTree(QStringLiteral("v%1").arg(i));
    return tree;
}

// A device that accepts a few bytes and then fails every write.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 room)
        : room_(room)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        // A block that does not fit is refused whole and uses up no room. With 16 bytes, a block
        // of 10 passes and leaves 6; another of 10 then fails.
        if (length > room_)
            return -1;
        room_ -= length;
        return length;
    }

private:
    qint64 room_;
};

TEST(DataTreeFile, FormatGuess)
{
    // The ending counts only in lower case and after a dot or a hyphen. A bare yaml has neither in
    // front, and a.yaml.bak ends in something else; such names give extensionGuess back, meaning
    // no format was found.
    const std::pair<QString, QString> cases[] = {
        {"a.yaml", "yaml"},      {"tables-yaml", "yaml"},   {"a.json", "json"},
        {"a.ubjson", "ubjson"}, {"a.YAML", "extensionGuess"}, {"a.yml", "extensionGuess"},
        {"yaml", "extensionGuess"}, {"a.yaml.bak", "extensionGuess"}, {"", "extensionGuess"},
    };
    for (const auto &[name, format] : cases)
        EXPECT_EQ(DataTree::guessFormat(name, "extensionGuess"), format) << name.toStdString();
    EXPECT_EQ(DataTree::guessFormat("a.yaml", "ubjson"), "ubjson");
}

TEST(DataTreeFile, RoundTrips)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const DataTree tree = sample();
    for (const char *name : {"doc.yaml", "doc-yaml", "doc.ubjson"}) {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(tree.save(path)) << name;
        DataTree back;
        ASSERT_TRUE(back.load(path)) << name;
        EXPECT_EQ(back, tree) << name;
        EXPECT_EQ(back.keys(), tree.keys()) << name;
        // Hidden files are listed too, and the filter matches part of a name: a leftover whose
        // name contains the document's would make the count 2.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(name).size(), 1)
            << "no temporary file stays behind";
    }
    // Explicit formats ignore the name.
    const QString path = dir.filePath("doc.bin");
    ASSERT_TRUE(tree.save(path, "ubjson"));
    DataTree back;
    ASSERT_TRUE(back.load(path, "ubjson"));
    EXPECT_EQ(back, tree);
    EXPECT_TRUE(readAll(path).startsWith("o"));
}

TEST(DataTreeFile, YamlFileBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.yaml");
    DataTree tree;
    tree["a"] = DataTree(QStringLiteral("\u00e9t\u00e9 x"));
    for (int i = 0; i < 6; ++i)
        tree[QStringLiteral("k%1").arg(i)] = DataTree(i);
    ASSERT_TRUE(tree.save(path));
    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith("a: \"\xC3\xA9t\xC3\xA9 x\"\r\nk0: 0\r\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.endsWith("k5: 5\r\n"));

    // A byte-order mark and CR LF line ends read as usual.
    writeAll(path, "\xEF\xBB\xBF# header\r\nname: x\r\nlist:\r\n  - 1\r\n");
    DataTree back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(dumpTree(back), R"({name: "x", list: ["1"]})");
}

TEST(DataTreeFile, LoadFailures)
{
    QTemporaryDir dir;
    const DataTree before = sample();

    DataTree tree = before;
    EXPECT_FALSE(tree.load(dir.filePath("missing.yaml")));
    EXPECT_EQ(tree, before);

    for (const char *name : {"upper.YAML", "doc.json", "doc.txt"}) {
        const QString path = dir.filePath(name);
        writeAll(path, "a: 1\n");
        DataTree loaded = before;
        // The file opens but its format cannot be read, and load() then empties the tree. A file
        // that cannot be opened, as above, leaves it unchanged.
        EXPECT_FALSE(loaded.load(path)) << name;
        EXPECT_TRUE(loaded.isEmpty()) << name;
        EXPECT_EQ(loaded.kind(), DataTree::Scalar) << name;
    }

    // Unterminated text and truncated bytes still load, as far as they go.
    writeAll(dir.filePath("open.yaml"), "a: \"open");
    EXPECT_TRUE(tree.load(dir.filePath("open.yaml")));
    EXPECT_EQ(dumpTree(tree), R"({a: "open"})");
    writeAll(dir.filePath("cut.ubjson"), QByteArray::fromHex("6f0273026100"));
    EXPECT_TRUE(tree.load(dir.filePath("cut.ubjson")));
    // The two 0 bytes that load appends read as unknown markers: null values.
    EXPECT_EQ(dumpTree(tree), "{a: ~, : ~}");

    DataTree parsed = before;
    // Unlike load(), parse() leaves the tree alone when the format cannot be read.
    EXPECT_FALSE(parsed.parse("a: 1", "json"));
    EXPECT_EQ(parsed, before);
}

TEST(DataTreeFile, UnwritableFormatLeavesTheFileAlone)
{
    QTemporaryDir dir;
    for (const auto &[name, format] : {std::pair<const char *, const char *>{"old.txt", "extensionGuess"},
                                       {"old.yaml", "xml"}}) {
        const QString path = dir.filePath(name);
        writeAll(path, "old contents");
        // One name has no known ending, the other comes with an unknown explicit format. Either
        // must be noticed before the old file is replaced.
        EXPECT_FALSE(sample().save(path, format));
        EXPECT_EQ(readAll(path), "old contents");
    }
    QByteArray buffer = "kept";
    EXPECT_FALSE(sample().saveToBuffer(buffer, "xml"));
    EXPECT_EQ(buffer, "kept");
}

TEST(DataTreeFile, SavingIntoAFilledBufferReplacesItsBytes)
{
    for (const char *format : {"yaml", "json", "ubjson"}) {
        SCOPED_TRACE(format);
        QByteArray fresh;
        ASSERT_TRUE(sample().saveToBuffer(fresh, format));
        // The buffer starts out 4096 bytes longer than the result, so bytes written over its front
        // without cutting the rest would leave a tail of x.
        QByteArray reused(fresh.size() + 4096, 'x');
        ASSERT_TRUE(sample().saveToBuffer(reused, format));
        EXPECT_EQ(reused, fresh);
    }
}

TEST(DataTreeFile, FailedSaveKeepsTheOldFile)
{
    // procfs takes no new files, not even from root: the temporary file
    // cannot be made and the old file stays as it was.
    const QByteArray version = readAll("/proc/version");
    ASSERT_FALSE(version.isEmpty());
    // The format is given because the name has no ending to guess from. Without it the save would
    // fail for that reason and never reach the temporary file.
    EXPECT_FALSE(sample().save("/proc/version", "yaml"));
    EXPECT_EQ(readAll("/proc/version"), version);

    QTemporaryDir dir;
    EXPECT_FALSE(sample().save(dir.filePath("no/such/folder/doc.yaml")));
}

TEST(DataTreeFile, ReadOnlyFolderKeepsTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir dir;
    const QString folder = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/doc.yaml";
    writeAll(path, "a: old\n");
    // Without write permission the folder takes no new files, while doc.yaml itself stays
    // writable. A save that wrote straight into the old file would succeed and be noticed here.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_FALSE(sample().save(path));
    // Write permission has to come back, or QTemporaryDir could not delete the file inside.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readAll(path), "a: old\n");
}

TEST(DataTreeFile, WriteReportsDeviceFailures)
{
    const DataTree tree = sample();
    for (const char *format : {"yaml", "json", "ubjson"}) {
        FailingDevice device(16);
        EXPECT_FALSE(tree.write(&device, format)) << format;
        FailingDevice roomy(1 << 20);
        EXPECT_TRUE(tree.write(&roomy, format)) << format;
    }
    EXPECT_FALSE(tree.write(nullptr, "yaml"));
}

// Texts the reader cannot follow to their end: the keys after the stop would
// be lost, so the load fails, says where and leaves the tree empty.
struct PartialCase {
    const char *name;
    QByteArray text;
    const char *place;
    const char *why;
};

TEST(DataTreeFile, PartialYamlIsNeverSuccess)
{
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "a: {";
    // Columns count from 1: in the first text the brace is the eighth character. CR LF counts as
    // one line end, so the third case names the same place as the second.
    const PartialCase cases[] = {
        {"BraceInPlainValue", "a: use {x} here\nb: 2\n", "line 1, column 8", "'{' or '['"},
        {"BracketInPlainValue", "a: 1\nb: x [y] z\nc: 3\n", "line 2, column 6", "'{' or '['"},
        {"BracketInPlainValueCrLf", "a: 1\r\nb: x [y] z\r\nc: 3\r\n", "line 2, column 6", "'{' or '['"},
        {"BracketInListItem", "l:\n  - one [1]\n  - two\n", "line 2, column 9", "'{' or '['"},
        {"BracketAfterBracket", "a: [[1, 2], [3]]\nb: 1\n", "line 1, column 5", "after another"},
        {"TooDeep", QByteArray::fromStdString(deep), "line 1, column", "nesting deeper"},
    };
    QTemporaryDir dir;
    for (const PartialCase &c : cases) {
        DataTree tree = sample();
        QString error;
        EXPECT_FALSE(tree.parse(c.text, "yaml", &error)) << c.name;
        EXPECT_TRUE(tree.isEmpty()) << c.name;
        EXPECT_TRUE(error.contains(c.place)) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(c.why)) << c.name << ": " << error.toStdString();

        const QString path = dir.filePath(QStringLiteral("%1.yaml").arg(c.name));
        writeAll(path, c.text);
        QString loadError;
        EXPECT_FALSE(tree.load(path, "extensionGuess", &loadError)) << c.name;
        EXPECT_EQ(loadError, error) << c.name;
    }

    // The same values quoted read whole, and flow collections still read.
    DataTree tree;
    QString error;
    EXPECT_TRUE(tree.parse("a: \"use {x} here\"\nb: [1, 2]\nc: {d: 3}\n", "yaml", &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(dumpTree(tree), R"({a: "use {x} here", b: ["1", "2"], c: {d: "3"}})");
}

// The log lines written while it lives, from every context.
struct TopLogCapture {
    // The old plugin is fetched before the new one is set, since the destructor has to put it
    // back. Captures may nest, as long as the last one made goes first.
    TopLogCapture()
        : previous(LogContext::top()->plugin())
        , capture(std::make_shared<LogCapture>())
    {
        LogContext::top()->setPlugin(capture);
    }
    ~TopLogCapture() { LogContext::top()->setPlugin(previous); }
    std::shared_ptr<LogContext::LoggerPlugin> previous;
    std::shared_ptr<LogCapture> capture;
};

// A YAML text ends at its first 0 byte: a file padded with zeros, or with a
// 0 byte and more bytes after it, loads what stands before, and the log
// names the offset of the 0 byte.
TEST(DataTreeFile, YamlTextEndsAtItsFirstZeroByte)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        int zeroAt;
    };
    // The lengths are passed because a QByteArray made from a plain char pointer would stop at the
    // first 0 byte.
    const Case cases[] = {
        {"TrailingText", QByteArray("a: 1\nb: 2\0c: 3\n", 15), 9},
        {"PaddedWithZeros", QByteArray("a: 1\nb: 2\n") + QByteArray(4096, '\0'), 10},
        {"TrailingBinary", QByteArray("a: 1\r\nb: 2\r\n\0\xff\xfe{[\0\x01", 17), 12},
        {"InsideAQuote", QByteArray("a: 1\nb: \"2\0\"\nc: 3\n", 18), 10},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("%1.yaml").arg(c.name));
        writeAll(path, c.bytes);
        const QString offset = QStringLiteral("offset %1").arg(c.zeroAt);
        {
            TopLogCapture log;
            DataTree tree;
            QString error;
            EXPECT_TRUE(tree.load(path, "extensionGuess", &error)) << error.toStdString();
            EXPECT_EQ(dumpTree(tree), R"({a: "1", b: "2"})");
            EXPECT_EQ(log.capture->count(path.toStdString()), 1);
            EXPECT_EQ(log.capture->count(offset.toStdString()), 1);
        }
        EXPECT_EQ(readAll(path), c.bytes) << "loading never writes";

        // A buffer the same, but for the 0 bytes alone after the text that
        // loaders append.
        TopLogCapture log;
        DataTree tree;
        EXPECT_TRUE(tree.parse(c.bytes, "yaml"));
        EXPECT_EQ(dumpTree(tree), R"({a: "1", b: "2"})");
        // True when everything from the first 0 byte on is 0: the padded case has 4096 zeros in
        // 4096 bytes, and parse() stays silent. In TrailingText just one of the last six bytes is
        // 0, so the loss is logged.
        const bool zerosOnly = c.bytes.mid(c.zeroAt).count('\0') == c.bytes.size() - c.zeroAt;
        EXPECT_EQ(log.capture->count(offset.toStdString()), zerosOnly ? 0 : 1);
    }
}

TEST(DataTreeFile, YamlFormRefusesU0000)
{
    DataTree tree = sample();
    tree["nul"] = DataTree(QStringLiteral("before") + QChar(0) + QStringLiteral("after"));
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.yaml");
    writeAll(path, "a: old\n");
    QString error;
    EXPECT_FALSE(tree.save(path, "extensionGuess", QDataStream::BigEndian, &error));
    EXPECT_TRUE(error.contains("U+0000")) << error.toStdString();
    EXPECT_EQ(readAll(path), "a: old\n");

    // In a key too.
    DataTree keyed;
    keyed[QStringLiteral("k") + QChar(0)] = DataTree(1);
    QByteArray bytes;
    EXPECT_FALSE(keyed.saveToBuffer(bytes, "yaml"));

    // UBJSON keeps the text whole; the JSON form escapes it.
    const QString binary = dir.filePath("doc.ubjson");
    ASSERT_TRUE(tree.save(binary));
    DataTree back;
    ASSERT_TRUE(back.load(binary));
    // QString compares the full length, so text lost after U+0000 would show.
    EXPECT_EQ(back.value("nul").scalar().toString(), tree.value("nul").scalar().toString());
    QByteArray json;
    ASSERT_TRUE(tree.saveToBuffer(json, "json"));
    EXPECT_TRUE(json.contains("\"before\\u0000after\""));
}

} // namespace
