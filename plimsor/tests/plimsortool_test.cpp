/*
 * Runs the tool inside the test process, with string streams for its output and a replacer that
 * counts writes and can fail them, against a real state file in a temporary folder. A test writes
 * the file, calls run() with command-line arguments, then compares the exit code, the two texts,
 * the number of writes and the bytes left on disk. Parameterised suites cover which tag is
 * removed, the ways a file can be broken and the ways the arguments can be wrong. The output is
 * mostly compared word for word, so a changed message needs a change here too.
 */
#include "plimsor/plimsortool.h"

#include "core/util/filereplacer.h"
#include "plimsor/tests/statefilebuilder.h"
#include "plimsor/tests/tempfolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Records whether and what it was asked to write, and can fail the write.
class RecordingReplacer : public FileReplacer
{
public:
    bool failWrite = false;
    // Counts calls to writeAll(), failed ones included. run() does not reset it, so in a test with
    // several runs it is the total so far.
    int writes = 0;

protected:
    bool writeAll(int fd, const char *data, std::size_t size) override
    {
        ++writes;
        if (failWrite) {
            // Half of the data goes out first, so that the failure leaves a partial copy to clean
            // up.
            FileReplacer::writeAll(fd, data, size / 2);
            errno = ENOSPC;
            return false;
        }
        return FileReplacer::writeAll(fd, data, size);
    }
};

class PlimsorToolTest : public ::testing::Test
{
protected:
    std::string stateFile() const { return dir.file("state.ubjson"); }

    // Clears both texts, so they hold the output of the latest run only. Each call makes a new
    // tool, while the replacer and the folder carry over, so a second run sees the file as the
    // first one left it.
    int run(std::vector<std::string> args)
    {
        out.str("");
        err.str("");
        PlimsorTool tool(out, err, replacer);
        return tool.run(args);
    }

    // Tags 7, 9, 7 and 11 with a value each.
    static std::vector<char> fourTags(std::uint32_t skipIndex = 99)
    {
        // The default of 99 matches none of the indexes, so all four tags are written; a value
        // from 0 to 3 leaves that one out and gives the file expected after its removal.
        StateFileBuilder b;
        // The time is 100 plus the original index, so the two tags with UID 7 differ in time too,
        // and the survivors keep theirs: without index 2 the times are 100, 101 and 103. The
        // caller appends the value to the returned builder.
        auto add = [&](std::uint32_t index, std::uint32_t uid) -> StateFileBuilder & {
            return b.tag(uid, 100 + index, 192);
        };
        if (skipIndex != 0)
            add(0, 7).int32(1);
        if (skipIndex != 1)
            add(1, 9).string("nine");
        if (skipIndex != 2)
            add(2, 7).float64(2.5);
        if (skipIndex != 3)
            add(3, 11).undefined();
        return b.bytes();
    }

    TempFolder dir;
    RecordingReplacer replacer;
    std::ostringstream out;
    std::ostringstream err;
};

} // namespace

TEST_F(PlimsorToolTest, ListsEveryTagWithItsValue)
{
    writeBytes(stateFile(), fourTags());
    EXPECT_EQ(run({"--p", dir.path()}), PlimsorExit::Ok);
    EXPECT_EQ(out.str(),
              "index[0] UID=7 VALUE=int32: 1\n"
              "index[1] UID=9 VALUE=string: nine\n"
              "index[2] UID=7 VALUE=float64: 2.5\n"
              "index[3] UID=11 VALUE=UNDEFINED\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(replacer.writes, 0);
}

struct RemovalCase
{
    // Becomes part of the test's name, where googletest accepts only letters, digits and
    // underscores.
    const char *name;
    std::string uid;
    // Index in the original listing, handed to fourTags() to build the expected file.
    std::uint32_t removedIndex;
    std::string resetLines; // what follows the listing line of each reset tag
};

class PlimsorRemoval : public PlimsorToolTest, public ::testing::WithParamInterface<RemovalCase>
{
};

// The expected text is one unbroken piece, so it also fixes the order: the reset line directly
// follows the listing line of its tag. This is why two of the cases run on into the start of the
// next line, "index[2]" or "rewrite".
TEST_P(PlimsorRemoval, RemovesTheLastMatchingTagAndRewrites)
{
    writeBytes(stateFile(), fourTags());
    EXPECT_EQ(run({"--p=" + dir.path(), "--r=" + GetParam().uid}), PlimsorExit::Ok);
    EXPECT_NE(out.str().find(GetParam().resetLines), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("rewrite file OK\n"), std::string::npos);
    EXPECT_EQ(readBytes(stateFile()), fourTags(GetParam().removedIndex));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"state.ubjson"});
}

INSTANTIATE_TEST_SUITE_P(
    FirstMiddleLast, PlimsorRemoval,
    ::testing::Values(
        // UID 7 is held by tags 0 and 2: both are reported, the last goes.
        RemovalCase{"Duplicate", "7", 2,
                    "index[0] UID=7 VALUE=int32: 1\nreset tag index[0] UID=7\n"
                    "index[1] UID=9 VALUE=string: nine\n"
                    "index[2] UID=7 VALUE=float64: 2.5\nreset tag index[2] UID=7\n"},
        RemovalCase{"Middle", "9", 1, "index[1] UID=9 VALUE=string: nine\nreset tag index[1] UID=9\nindex[2]"},
        RemovalCase{"Last", "11", 3, "index[3] UID=11 VALUE=UNDEFINED\nreset tag index[3] UID=11\nrewrite"}),
    [](const ::testing::TestParamInfo<RemovalCase> &info) { return std::string(info.param.name); });

// In the four-tag file the first tag shares its UID with a later one, which is removed in its
// place; here the UIDs differ, so index 0 itself goes.
TEST_F(PlimsorToolTest, RemovesTheFirstTag)
{
    writeBytes(stateFile(), StateFileBuilder().tag(5).int8(1).tag(6).int8(2).bytes());
    EXPECT_EQ(run({"--p", dir.path(), "--r", "5"}), PlimsorExit::Ok);
    EXPECT_EQ(out.str(),
              "index[0] UID=5 VALUE=int8: 1\n"
              "reset tag index[0] UID=5\n"
              "index[1] UID=6 VALUE=int8: 2\n"
              "rewrite file OK\n");
    EXPECT_EQ(readBytes(stateFile()), StateFileBuilder().tag(6).int8(2).bytes());
}

// A UID that no tag has is not an error: the exit code is Ok, and the file is not even rewritten
// with equal contents.
TEST_F(PlimsorToolTest, AbsentUidSaysSoAndWritesNothing)
{
    const auto bytes = fourTags();
    writeBytes(stateFile(), bytes);
    EXPECT_EQ(run({"--p", dir.path(), "--r", "8"}), PlimsorExit::Ok);
    EXPECT_EQ(out.str().find("reset tag"), std::string::npos);
    EXPECT_NE(out.str().find("No tag with UID=8, file not rewritten\n"), std::string::npos);
    EXPECT_EQ(out.str().find("rewrite file OK"), std::string::npos);
    EXPECT_EQ(replacer.writes, 0);
    EXPECT_EQ(readBytes(stateFile()), bytes);
}

// A file of zero bytes counts as holding no tags, unlike one of five bytes, which is among the
// broken cases below.
TEST_F(PlimsorToolTest, EmptyFileListsNothingAndIsNotWritten)
{
    writeBytes(stateFile(), {});
    EXPECT_EQ(run({"--p", dir.path()}), PlimsorExit::Ok);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(run({"--p", dir.path(), "--r", "5"}), PlimsorExit::Ok);
    EXPECT_EQ(out.str(), "No tag with UID=5, file not rewritten\n");
    EXPECT_EQ(replacer.writes, 0);
    EXPECT_TRUE(readBytes(stateFile()).empty());
}

// The builder without tags gives a header with a count of zero, a valid file in which nothing can
// match.
TEST_F(PlimsorToolTest, HeaderOnlyFileWithRemovalWritesNothing)
{
    const auto bytes = StateFileBuilder().bytes();
    writeBytes(stateFile(), bytes);
    EXPECT_EQ(run({"--p", dir.path(), "--r", "5"}), PlimsorExit::Ok);
    EXPECT_EQ(replacer.writes, 0);
    EXPECT_EQ(readBytes(stateFile()), bytes);
}

TEST_F(PlimsorToolTest, AllOnesUidIsListedButMinusOneRemovesNothing)
{
    // 0xFFFFFFFF is what -1 becomes as an unsigned 32-bit number. If the tool simply converted the
    // argument, "--r -1" would remove the first tag; it has to mean that no removal is asked for.
    const auto bytes = StateFileBuilder().tag(0xFFFFFFFF).int8(1).tag(0xFFFFFFFE).int8(2).bytes();
    writeBytes(stateFile(), bytes);
    EXPECT_EQ(run({"--p", dir.path()}), PlimsorExit::Ok);
    EXPECT_EQ(out.str(), "index[0] UID=4294967295 VALUE=int8: 1\nindex[1] UID=4294967294 VALUE=int8: 2\n");
    EXPECT_EQ(run({"--p", dir.path(), "--r", "-1"}), PlimsorExit::Ok);
    EXPECT_EQ(out.str().find("reset"), std::string::npos);
    EXPECT_EQ(replacer.writes, 0);
    EXPECT_EQ(readBytes(stateFile()), bytes);

    // UIDs above 2^31 are given as the listing prints them.
    EXPECT_EQ(run({"--p", dir.path(), "--r", "4294967294"}), PlimsorExit::Ok);
    EXPECT_NE(out.str().find("reset tag index[1] UID=4294967294\n"), std::string::npos);
    EXPECT_EQ(readBytes(stateFile()), StateFileBuilder().tag(0xFFFFFFFF).int8(1).bytes());
    // The previous run left this tag alone in the file, at index 0. Removing it leaves a header
    // without tags, not an empty file.
    EXPECT_EQ(run({"--p", dir.path(), "--r", "4294967295"}), PlimsorExit::Ok);
    EXPECT_NE(out.str().find("reset tag index[0] UID=4294967295\n"), std::string::npos);
    EXPECT_EQ(readBytes(stateFile()), StateFileBuilder().bytes());
}

TEST_F(PlimsorToolTest, HelpPrintsTheOptionsAndTouchesNothing)
{
    const auto bytes = fourTags();
    writeBytes(stateFile(), bytes);
    EXPECT_EQ(run({"--help", "--p", dir.path(), "--r", "9"}), PlimsorExit::Ok);
    EXPECT_NE(out.str().find("Allowed options:\n"), std::string::npos);
    EXPECT_NE(out.str().find("--p arg"), std::string::npos);
    EXPECT_EQ(out.str().find("index["), std::string::npos);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(replacer.writes, 0);
    EXPECT_EQ(readBytes(stateFile()), bytes);
}

// The reset line is printed before the write is tried, so it appears although the removal did not
// reach the disk; the exit code and the later message tell the outcome.
TEST_F(PlimsorToolTest, FailedRewriteLeavesTheOriginalWhole)
{
    const auto bytes = fourTags();
    writeBytes(stateFile(), bytes);
    replacer.failWrite = true;
    EXPECT_EQ(run({"--p", dir.path(), "--r", "9"}), PlimsorExit::RewriteFailed);
    EXPECT_NE(out.str().find("reset tag index[1] UID=9\n"), std::string::npos);
    EXPECT_NE(out.str().find("Could not rewrite file \n"), std::string::npos);
    EXPECT_EQ(out.str().find("rewrite file OK"), std::string::npos);
    EXPECT_NE(err.str().find("No space left on device"), std::string::npos) << err.str();
    EXPECT_EQ(readBytes(stateFile()), bytes);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"state.ubjson"});
}

TEST_F(PlimsorToolTest, UnreadableFileHasItsOwnExitCode)
{
    EXPECT_EQ(run({"--p", dir.path()}), PlimsorExit::Unreadable);
    // The fixed sentence goes to the output stream, while the system's reason goes to the error
    // stream.
    EXPECT_EQ(out.str(), "Could not read file " + stateFile() + ", exiting.\n");
    EXPECT_EQ(err.str(), "error: " + stateFile() + ": No such file or directory\n");
    EXPECT_TRUE(dir.entries().empty());
}

// Opening a folder for reading can succeed on Linux, so the file's type has to be checked for this
// message to appear.
TEST_F(PlimsorToolTest, FolderInPlaceOfTheFileIsUnreadable)
{
    std::filesystem::create_directory(stateFile());
    EXPECT_EQ(run({"--p", dir.path()}), PlimsorExit::Unreadable);
    EXPECT_EQ(out.str(), "Could not read file " + stateFile() + ", exiting.\n");
    EXPECT_EQ(err.str(), "error: " + stateFile() + ": not a regular file\n");
}

struct BrokenCase
{
    const char *name;
    std::vector<char> bytes;
};

class PlimsorBrokenFile : public PlimsorToolTest, public ::testing::WithParamInterface<BrokenCase>
{
};

TEST_P(PlimsorBrokenFile, HasItsOwnExitCodeAndIsNotWritten)
{
    const std::vector<char> &bytes = GetParam().bytes;
    writeBytes(stateFile(), bytes);
    // UID 0 is the one the damaged tags carry, so a reader that let the damage pass would find a
    // match and rewrite the file.
    EXPECT_EQ(run({"--p", dir.path(), "--r", "0"}), PlimsorExit::Broken);
    // The comparison is exact: no tag is listed before the damage is found, and the decoder's own
    // message, which the program prints to its standard output, does not come through this stream.
    EXPECT_EQ(out.str(), "File " + stateFile() + " is broken or corrupt, exiting.\n");
    EXPECT_EQ(replacer.writes, 0);
    EXPECT_EQ(readBytes(stateFile()), bytes);
}

namespace {

// One tag whose value is an array holding an array and so on, with an int8 innermost. Each level
// is well formed, so a depth of 200 is refused for the nesting alone.
std::vector<char> nestedArrays(int depth)
{
    StateFileBuilder b;
    b.tag(0);
    for (int i = 0; i < depth; ++i)
        b.array(1);
    return b.int8(1).bytes();
}

} // namespace

// FiveBytes is shorter than the 8-byte header. CountBeyondBytes claims 1000000 tags, which at 15
// bytes or more each would need at least 15000000 bytes. In the last two cases every tag decodes
// and the frame reader stops after the last one, so the bytes behind it are noticed only by
// comparing where that tag ends with the end of the data.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlimsorBrokenFile,
    ::testing::Values(
        BrokenCase{"FiveBytes", {0, 0, 0, 0, 0}},
        BrokenCase{"BodyLongerThanFile", StateFileBuilder().tag(0).int8(1).bodyLength(100).bytes()},
        BrokenCase{"CountBeyondBytes", StateFileBuilder().tag(0).int8(1).tagCount(1000000).bytes()},
        BrokenCase{"ValueCutShort", StateFileBuilder().tag(0).type(9).u32(1).bytes()},
        BrokenCase{"StringLengthZero", StateFileBuilder().tag(0).type(12).u32(0).raw("abcdef").bytes()},
        BrokenCase{"NestedTooDeep", nestedArrays(200)},
        // A type byte the value form does not know, at the top, in an array
        // and as a map member: the bytes after it still decode, as other tags.
        BrokenCase{"UnknownTypeByte", StateFileBuilder().tag(0).type(17).tag(1).int8(1).bytes()},
        BrokenCase{"UnknownTypeInArray", StateFileBuilder().tag(0).array(2).int8(1).type(99).bytes()},
        BrokenCase{"UnknownTypeInMap", StateFileBuilder().tag(0).map(1).text("a").type(255).bytes()},
        BrokenCase{"BytesAfterTheLastTag", StateFileBuilder().tag(0).int8(1).raw("xyz").bytes()},
        BrokenCase{"OneByteAfterTheLastTag", StateFileBuilder().tag(0).string("abc").u8(0).bytes()}),
    [](const ::testing::TestParamInfo<BrokenCase> &info) { return std::string(info.param.name); });

TEST_F(PlimsorToolTest, MissingFolderOptionPrintsTheOptions)
{
    EXPECT_EQ(run({}), PlimsorExit::Usage);
    EXPECT_NE(out.str().find("Allowed options:\n"), std::string::npos);
    EXPECT_NE(out.str().find("--p arg"), std::string::npos);
    EXPECT_NE(out.str().find("Path - path to state.ubjson"), std::string::npos);
    EXPECT_NE(out.str().find("optional - reset tag by unicalID state.ubjson"), std::string::npos);
    EXPECT_EQ(out.str().substr(out.str().size() - 2), "\n\n");
    // A missing folder option prints the options without an error line, unlike the wrong arguments
    // tested below, although the exit code is the same.
    EXPECT_EQ(err.str(), "");
}

struct UsageCase
{
    const char *name;
    // "DIR" stands for the test's folder, which does not exist yet when the parameters are built;
    // the test puts the real path in.
    std::vector<std::string> args;
};

class PlimsorUsageError : public PlimsorToolTest, public ::testing::WithParamInterface<UsageCase>
{
};

TEST_P(PlimsorUsageError, ReportsTheErrorAndTheOptions)
{
    // The file is a good one, so the absence of any "index[" line shows that the arguments were
    // refused before the tags were listed.
    writeBytes(stateFile(), fourTags());
    std::vector<std::string> args = GetParam().args;
    for (std::string &a : args)
        if (a == "DIR")
            a = dir.path();
    EXPECT_EQ(run(args), PlimsorExit::Usage);
    EXPECT_EQ(err.str().rfind("error: ", 0), 0u) << err.str();
    EXPECT_NE(out.str().find("Allowed options:"), std::string::npos);
    EXPECT_EQ(out.str().find("index["), std::string::npos);
    EXPECT_EQ(replacer.writes, 0);
}

// 4294967296 is 2^32, one more than the largest UID. -2 is refused although -1 is accepted, so -1
// is the single negative number allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlimsorUsageError,
    ::testing::Values(UsageCase{"UnknownOption", {"--p", "DIR", "--x", "1"}},
                      UsageCase{"SingleDash", {"-p", "DIR"}},
                      UsageCase{"UidNotANumber", {"--p", "DIR", "--r", "seven"}},
                      UsageCase{"UidOutOfRange", {"--p", "DIR", "--r", "4294967296"}},
                      UsageCase{"UidNegative", {"--p", "DIR", "--r", "-2"}},
                      UsageCase{"FolderTwice", {"--p", "DIR", "--p", "DIR"}},
                      UsageCase{"FolderWithoutValue", {"--p"}}),
    [](const ::testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.name); });
