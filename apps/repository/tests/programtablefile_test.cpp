/*
 * Puts good, cut and broken YAML on disk and checks what ProgramTableFile makes of it. Each test
 * writes bytes into a temporary folder, loads them and looks at the state, the problem text and
 * the document. The last two tests go on to save(), whose effect hangs on the load() before it on
 * the same object: after an unreadable load, a changed table may be written only once the old file
 * has been moved aside.
 */
#include "apps/repository/programtablefile.h"
#include "testsupport/tempfolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class ProgramTableFileTest : public ::testing::Test
{
protected:
    QString path() const { return QString::fromStdString(folder.file("Program-list.yaml")); }

    // The file closes when this returns, so a load after it finds the bytes flushed. A failed open
    // ends only this helper, not the test that called it.
    void write(const QByteArray &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A file that cannot be opened gives empty bytes, just like an empty one, so the tests compare
    // the result with bytes that are not empty.
    QByteArray bytesOf(const QString &name) const
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Two rows as the programs write them.
    static DataTree twoRows()
    {
        DataTree document;
        DataTree &table = document[QStringLiteral("rows")];
        table[QStringLiteral("cols")].setStringList({QStringLiteral("id"), QStringLiteral("local_dir"),
                                                     QStringLiteral("objects_list")});
        DataTree first, second;
        first.setStringList({QStringLiteral("tools"), QStringLiteral("/home/user/tools dir"), QStringLiteral("a.dll")});
        // The semicolon stays inside one cell: the row has three cells for its three columns, not
        // four.
        second.setStringList({QStringLiteral("docs"), QStringLiteral("/srv/docs"), QStringLiteral("a.pdf;b.pdf")});
        table[QStringLiteral("rows")].append(first);
        table[QStringLiteral("rows")].append(second);
        return document;
    }

    QStringList others() const
    {
        return QDir(QString::fromStdString(folder.path())).entryList(QDir::Files).filter(QStringLiteral(".unreadable-"));
    }

    TempFolder folder;
};

TEST_F(ProgramTableFileTest, AFileCutAnywhereIsUnreadableOrAWholeShorterTable)
{
    QByteArray whole;
    ASSERT_TRUE(twoRows().saveToBuffer(whole, QStringLiteral("yaml")));
    const QList<DataTree> rows = twoRows().value(QStringLiteral("rows")).value(QStringLiteral("rows")).list();
    int unreadable = 0;
    // The bound is inclusive: cut 0 writes an empty file and the last pass the complete one. A cut
    // right after a row may load as a shorter table, while one inside a cell must not.
    for (int cut = 0; cut <= whole.size(); ++cut) {
        write(whole.left(cut));
        ProgramTableFile file(path(), QStringLiteral("rows"));
        DataTree document;
        const ProgramTableFile::State state = file.load(document);
        if (state == ProgramTableFile::State::Unreadable) {
            ++unreadable;
            EXPECT_FALSE(file.problem().isEmpty()) << cut;
            EXPECT_TRUE(document.isEmpty()) << cut;
            continue;
        }
        ASSERT_EQ(state, ProgramTableFile::State::Loaded) << cut;
        // Whole rows only: never a row with a cell lost or cut.
        const QList<DataTree> loaded = document.value(QStringLiteral("rows")).value(QStringLiteral("rows")).list();
        // This has to end the test on failure, since the loop below uses the indexes of loaded on
        // rows.
        ASSERT_LE(loaded.size(), rows.size()) << cut;
        for (int i = 0; i < loaded.size(); ++i)
            EXPECT_EQ(loaded.at(i), rows.at(i)) << "cut at " << cut << ", row " << i;
    }
    // Catches a loader that passes most cuts off as short tables: 100 bytes would give 101 cuts,
    // of which at least 51 must be unreadable.
    EXPECT_GT(unreadable, whole.size() / 2);
    write(whole);
    ProgramTableFile file(path(), QStringLiteral("rows"));
    DataTree document;
    EXPECT_EQ(file.load(document), ProgramTableFile::State::Loaded);
    EXPECT_EQ(document, twoRows());
}

TEST_F(ProgramTableFileTest, BrokenFilesAreUnreadable)
{
    const struct
    {
        const char *bytes;
        const char *why;
    } cases[] = {
        {"", "empty"},
        {"rows:\n  cols: [id, name]\n  rows:\n    - [1, a]\n    - [2, b", "cut in a line"},
        {"rows:\n  cols: [id, name]\n  rows:\n    - [1, a]\n    - [2]\n", "a row short of cells"},
        {"rows:\n  cols: [id, name]\n  rows:\n    - [1, a, x]\n", "a row with a cell too many"},
        {"rows:\n  cols: [id, name]\n  rows:\n    - [1, a{b]\n", "does not parse"},
        {"other: 1\n", "no table"},
        {"rows: 5\n", "not a table"},
    };
    for (const auto &c : cases) {
        write(QByteArray(c.bytes));
        ProgramTableFile file(path(), QStringLiteral("rows"));
        DataTree document;
        EXPECT_EQ(file.load(document), ProgramTableFile::State::Unreadable) << c.why;
        EXPECT_FALSE(file.problem().isEmpty()) << c.why;
    }
    ProgramTableFile missing(QString::fromStdString(folder.file("none.yaml")), QStringLiteral("rows"));
    DataTree document;
    EXPECT_EQ(missing.load(document), ProgramTableFile::State::Missing);
}

TEST_F(ProgramTableFileTest, AnUnreadableFileIsKeptUntilTheTableChangesThenMovedAside)
{
    const QByteArray broken("rows:\n  cols: [id, name]\n  rows:\n    - [1, a]\n    - [2, b");
    write(broken);
    ProgramTableFile file(path(), QStringLiteral("rows"));
    DataTree document;
    ASSERT_EQ(file.load(document), ProgramTableFile::State::Unreadable);
    DataTree empty;
    empty[QStringLiteral("rows")][QStringLiteral("cols")].setStringList({QStringLiteral("id"), QStringLiteral("name")});
    // Has to be set before save(), which treats a table equal to this one as unchanged.
    file.setStartingDocument(empty);

    // Saving what the program started with writes nothing.
    ASSERT_TRUE(file.save(empty));
    EXPECT_EQ(bytesOf(path()), broken);
    EXPECT_TRUE(others().isEmpty());

    // A changed table moves the file aside first, bytes untouched.
    ASSERT_TRUE(file.save(twoRows()));
    ASSERT_EQ(others().size(), 1);
    EXPECT_EQ(QFileInfo(file.asidePath()).fileName(), others().first());
    EXPECT_TRUE(others().first().startsWith(QStringLiteral("Program-list.yaml.unreadable-")));
    EXPECT_EQ(bytesOf(file.asidePath()), broken);
    DataTree saved;
    // Read with DataTree itself, so the check does not lean on the class under test.
    ASSERT_TRUE(saved.load(path()));
    EXPECT_EQ(saved, twoRows());

    // A second unreadable file in the same second gets a name of its own.
    write(broken);
    ProgramTableFile again(path(), QStringLiteral("rows"));
    ASSERT_EQ(again.load(document), ProgramTableFile::State::Unreadable);
    ASSERT_TRUE(again.save(twoRows()));
    EXPECT_EQ(others().size(), 2);
}

TEST_F(ProgramTableFileTest, AFileThatCannotBeMovedAsideIsNotWrittenOver)
{
    const QByteArray broken("rows:\n  cols: [id, name]\n  rows:\n    - [1, a{b]\n");
    write(broken);
    ProgramTableFile file(path(), QStringLiteral("rows"));
    DataTree document;
    ASSERT_EQ(file.load(document), ProgramTableFile::State::Unreadable);
    const QString dir = QString::fromStdString(folder.path());
    // Without write permission on the folder, no entry in it can be renamed or added, but the file
    // itself can still be written. A save that fell back to writing in place would show in the
    // last check.
    ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
    if (QFileInfo(dir).isWritable()) { // root writes anyway
        // The permission comes back before the skip leaves the test, since files in the folder
        // cannot be deleted without it.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "the folder stays writable for this user";
    }
    QString error;
    // Expect rather than assert, so that a failure still reaches the line that gives the
    // permission back.
    EXPECT_FALSE(file.save(twoRows(), &error));
    EXPECT_FALSE(error.isEmpty());
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(bytesOf(path()), broken);
}

} // namespace
