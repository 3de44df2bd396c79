/*
 * Checks what FolderInput and FileInput report for typed paths and for paths set by code. One case
 * table covers the rewriting of texts, with no need for the paths to exist; the PathInputs fixture
 * adds a real temporary tree for the rules that depend on the disk. In both widgets a typed path
 * that is missing makes text() give the last existing one typed, unless missing paths are
 * accepted, while a value from setText is reported even if it is missing.
 */
#include "widgets/inputs/fileinput.h"
#include "widgets/inputs/folderinput.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct PathCase
{
    const char* name;
    const char* typed;
    const char* folder; // FolderInput::text
    const char* file;   // FileInput::text
};

// Texts reported as typed (missing paths accepted): only Windows-style
// texts are rewritten.
const PathCase pathCases[] = {
    {"DriveLetter", "C:\\data\\in", "C:/data/in/", "C:/data/in"},
    {"DriveLetterMixed", "d:/data\\in/", "d:/data/in/", "d:/data/in/"},
    {"Unc", "\\\\host\\share\\dir", "\\\\host/share/dir/", "\\\\host/share/dir"},
    {"PosixWithBackslash", "/srv/we\\ird", "/srv/we\\ird/", "/srv/we\\ird"},
    {"PosixDoubleSlash", "//srv/x", "//srv/x/", "//srv/x"},
    {"PosixWithSlash", "/srv/x/", "/srv/x/", "/srv/x/"},
    {"Relative", "data\\x", "data\\x/", "data\\x"},
    {"ColonLater", "ab:\\x", "ab:\\x/", "ab:\\x"},
    {"Empty", "", "", ""},
};

void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << c.name;
}

class PathTexts : public ::testing::TestWithParam<PathCase>
{
};

// A single letter with a colon, or two leading backslashes, marks a Windows-style text, which is
// why "ab:\x" keeps its backslash. The two leading backslashes of a network path stay too. A
// folder gains a closing slash unless it has one or is empty; a file text gets none.
TEST_P(PathTexts, TypedMissingPathAccepted)
{
    const PathCase& c = GetParam();
    FolderInput folder;
    folder.setAcceptMissing(true);
    QTest::keyClicks(&folder, QString::fromUtf8(c.typed));
    EXPECT_EQ(folder.text(), QString::fromUtf8(c.folder));

    FileInput file;
    file.setAcceptMissing(true);
    QTest::keyClicks(&file, QString::fromUtf8(c.typed));
    EXPECT_EQ(file.text(), QString::fromUtf8(c.file));
}

TEST_P(PathTexts, ValueSetByTheOwnerCountsAsExisting)
{
    const PathCase& c = GetParam();
    FolderInput folder;
    // Missing paths are not accepted here, yet the results match those of the typed test because
    // the text was set by code.
    folder.setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(folder.text(), QString::fromUtf8(c.folder));

    FileInput file;
    file.setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(file.text(), QString::fromUtf8(c.file));
}

INSTANTIATE_TEST_SUITE_P(PathInputs, PathTexts, ::testing::ValuesIn(pathCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PathInputs : public ::testing::Test
{
protected:
    // Builds the folders a/b and we\ird and the empty file a/f.txt. The ASSERT macros end a test
    // here if the tree cannot be made.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("we\\ird")));
        QFile f(path("a/f.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QString path(const char* name) const { return dir.path() + QLatin1Char('/') + QString::fromUtf8(name); }

    // Deletes the tree when the fixture of each test is destroyed.
    QTemporaryDir dir;
};

TEST_F(PathInputs, FolderTypedFallsBackToTheLastExisting)
{
    FolderInput input;
    QSignalSpy changes(&input, &FolderInput::folderChanged);
    QTest::keyClicks(&input, path("a/b"));
    EXPECT_EQ(input.text(), path("a/b/"));

    // Typing goes on behind a/b. None of the longer texts exists, so text() stays at a/b/, while
    // every key still sends one report.
    QTest::keyClicks(&input, QStringLiteral("/missing"));
    EXPECT_EQ(input.text(), path("a/b/")) << "the last existing folder typed";
    // One report per change, each the folder as text() gives it then.
    ASSERT_EQ(changes.count(), path("a/b/missing").length());
    EXPECT_EQ(changes.last().at(0).toString(), path("a/b/"));

    // The line kept the full typed text, so the switch alone changes what text() gives.
    input.setAcceptMissing(true);
    EXPECT_EQ(input.text(), path("a/b/missing/"));
}

TEST_F(PathInputs, FolderNameWithBackslashIsKept)
{
    FolderInput input;
    QTest::keyClicks(&input, path("we\\ird"));
    EXPECT_EQ(input.text(), path("we\\ird/"));
}

TEST_F(PathInputs, UntouchedMissingFolderIsKeptButTypingFollowsTheLastExisting)
{
    FolderInput input;
    input.setText(QStringLiteral("/no/such/folder"));
    EXPECT_EQ(input.text(), QStringLiteral("/no/such/folder/"));

    input.clear();
    EXPECT_EQ(input.text(), QString()) << "a cleared folder stays empty";

    // The first key makes "/", which exists; "/n" and the longer texts do not. The root already
    // ends in a slash and gets no second one.
    QTest::keyClicks(&input, QStringLiteral("/no/such"));
    EXPECT_EQ(input.text(), QStringLiteral("/")) << "the last existing folder typed was the root";
}

TEST_F(PathInputs, FileReportsOnlyChangesAndTheLastExisting)
{
    FileInput input;
    QSignalSpy changes(&input, &FileInput::fileChanged);
    input.setText(path("a/f.txt"));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.last().at(0).toString(), path("a/f.txt"));

    input.setText(path("a/f.txt"));
    EXPECT_EQ(changes.count(), 1) << "the same text again is no change";

    // The key appends an x, giving f.txtx. The signal still fires, but carries the last existing
    // path.
    QTest::keyClick(&input, Qt::Key_X);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.last().at(0).toString(), path("a/f.txt")) << "the typed file is missing";
    EXPECT_EQ(input.text(), path("a/f.txt"));

    input.setAcceptMissing(true);
    EXPECT_EQ(input.text(), path("a/f.txtx"));
}

TEST_F(PathInputs, FileTypedFolderCountsAsExisting)
{
    FileInput input;
    // The last existing text on the way is the one ending in "b/"; the slash was typed and is
    // kept, as a file input does not add or strip one.
    QTest::keyClicks(&input, path("a/b/nothing"));
    EXPECT_EQ(input.text(), path("a/b/"));
}

TEST(BrowseButton, SitsInsideTheLine)
{
    FolderInput folder;
    FileInput file;
    for (QLineEdit* line : {static_cast<QLineEdit*>(&folder), static_cast<QLineEdit*>(&file)}) {
        const auto buttons = line->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.at(0)->text(), QStringLiteral("..."));
        EXPECT_EQ(buttons.at(0)->maximumWidth(), 25);
        // The right margin equals the button's maximum width, so the text does not run beneath the
        // button.
        EXPECT_EQ(line->textMargins().right(), 25);
    }
}

} // namespace
