/*
 * Checks the helpers for paths, files, folders and child processes, using tables of cases for the
 * path texts and a temporary folder wherever the disk is involved. File contents are written and
 * read back through the helpers themselves, so appending, truncating and the added terminator show
 * in the bytes. Failing calls are checked as closely as successful ones, including what they leave
 * in the caller's variables.
 */
#include "core/tests/loggerfixture.h"
#include "core/util/fileutils.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

using ::testing::ElementsAre;

TEST(FileUtils, PathTexts)
{
    EXPECT_EQ(toBackslashes("a/b/c"), "a\\b\\c");
    // A separator of either kind at the end of the folder is kept and not doubled. An empty folder
    // adds none, so a relative name does not turn into an absolute one.
    struct JoinCase
    {
        const char *folder, *name, *joined;
    } joins[] = {{"dir", "f", "dir/f"},
                 {"dir/", "f", "dir/f"},
                 {"dir\\", "f", "dir\\f"},
                 {"", "f", "f"},
                 {"/", "f", "/f"}};
    for (const auto &c : joins)
        EXPECT_EQ(joinPath(c.folder, c.name), c.joined) << c.folder;
    // One trailing separator is dropped, so "a/b/" gives "b" but "a//" gives nothing. A path
    // without any separator gives an empty text, not its own name.
    struct BaseCase
    {
        const char *path, *base;
    } bases[] = {{"a/b/c.txt", "c.txt"}, {"a/b/", "b"},     {"a\\b", "b"}, {"a\\b\\", "b"},
                 {"file.txt", ""},       {"/", ""},         {"", ""},      {"/top", "top"},
                 {"a//", ""}};
    for (const auto &c : bases)
        EXPECT_EQ(baseName(c.path), c.base) << c.path;
}

TEST(FileUtils, ReadAndWriteWholeFiles)
{
    TempFolder folder;
    const std::string path = folder.file("data.bin");
    const std::vector<char> bytes{'a', '\r', '\n', '\0', 'b'};
    ASSERT_TRUE(writeFile(path, bytes, false));
    // With true as the last argument the bytes are appended.
    ASSERT_TRUE(writeFile(path, std::vector<char>{'c'}, true));
    std::vector<char> read;
    ASSERT_TRUE(readFile(path, read, false));
    EXPECT_THAT(read, ElementsAre('a', '\r', '\n', '\0', 'b', 'c'));
    // Here true adds a zero at the end. The vector is refilled, not extended: the six bytes it
    // already held do not come twice.
    ASSERT_TRUE(readFile(path, read, true));
    EXPECT_THAT(read, ElementsAre('a', '\r', '\n', '\0', 'b', 'c', '\0'));

    ASSERT_TRUE(writeFile(path, std::vector<char>{}, false)); // truncates
    std::vector<char> untouched{'x'};
    // Reading an empty file succeeds but leaves the vector as it was, without even a terminator.
    EXPECT_TRUE(readFile(path, untouched, true));
    EXPECT_THAT(untouched, ElementsAre('x'));

    EXPECT_FALSE(readFile(folder.file("missing"), read, false));
    EXPECT_FALSE(readFile(folder.path(), read, false)); // a folder is no file
    EXPECT_FALSE(writeFile(folder.file("no/such/folder"), bytes, false));
    // A path with a slash stays a path: nothing is written beside it.
    EXPECT_TRUE(isDirectory(folder.path()));
    // A backslash is an ordinary character in a POSIX name, so this names an entry beside the
    // folder and not the file inside it.
    EXPECT_FALSE(canRead(folder.path() + "\\data.bin"));
}

TEST(FileUtils, CanReadAndCanWriteLeaveFilesAlone)
{
    TempFolder folder;
    const std::string path = folder.file("keep.txt");
    ASSERT_TRUE(writeFile(path, std::vector<char>{'k', 'e', 'e', 'p'}, false));
    EXPECT_TRUE(canRead(path));
    EXPECT_TRUE(canWrite(path));
    EXPECT_EQ(readText(path), "keep"); // not emptied
    const std::string missing = folder.file("new.txt");
    // A missing file counts as writable when its folder would let it be created.
    EXPECT_TRUE(canWrite(missing));
    EXPECT_FALSE(canRead(missing));
    EXPECT_FALSE(canRead(missing)); // and not created by canWrite
    EXPECT_FALSE(canWrite(folder.file("no/such/file")));
    EXPECT_FALSE(canRead(folder.path())); // a folder is no file
    EXPECT_FALSE(canWrite(folder.path()));
    chmod(path.c_str(), 0400);
    // Root may write whatever the mode says, so the refusal can be checked for other users alone.
    if (geteuid() != 0) {
        EXPECT_FALSE(canWrite(path));
    }
}

TEST(FileUtils, Folders)
{
    TempFolder folder;
    const std::string sub = folder.file("sub");
    EXPECT_FALSE(isDirectory(sub));
    EXPECT_TRUE(makeDir(sub));
    EXPECT_TRUE(isDirectory(sub));
    EXPECT_FALSE(makeDir(sub)); // already a folder
    EXPECT_FALSE(makeDir(folder.file("missing/parent"))); // creating failed
    EXPECT_FALSE(isDirectory(folder.file("missing")));
    ASSERT_TRUE(writeFile(folder.file("plain"), std::vector<char>{'x'}, false));
    EXPECT_FALSE(isDirectory(folder.file("plain")));
    EXPECT_FALSE(makeDir(folder.file("plain")));
}

TEST(FileUtils, RunProcessExecutesWithoutAShell)
{
    std::string output = "unchanged";
    // The text splits into "%s|", "a", "" and "b". printf repeats its format for each argument,
    // which gives "a|", "|" and "b|".
    ASSERT_TRUE(runProcess("printf", "%s| a  b", output));
    // Split at every blank, empty parts kept, no shell to interpret "|".
    EXPECT_EQ(output, "a||b|");

    // A shell would expand the variable, the command and the star; echo gets them as plain
    // arguments.
    ASSERT_TRUE(runProcess("echo", "$HOME;ls `id` *", output));
    EXPECT_EQ(output, "$HOME;ls `id` *\n");

    ASSERT_TRUE(runProcess("echo", "", output));
    EXPECT_EQ(output, "\n"); // an empty text gives no arguments

    // Error output and exit code are not looked at.
    ASSERT_TRUE(runProcess("sh", "-c exit", output));
    EXPECT_EQ(output, "");
    ASSERT_TRUE(runProcess("ls", "/no/such/path/at/all", output));
    EXPECT_EQ(output, "");

    output = "unchanged";
    // A program that cannot be started gives false and keeps the earlier output, unlike the
    // failing ls above, which ran and replaced it.
    EXPECT_FALSE(runProcess("korvex-no-such-program", "x", output));
    EXPECT_EQ(output, "unchanged");
}
