// The real program, run as a child process.
#include "plimsor/tests/childprocess.h"
#include "plimsor/tests/statefilebuilder.h"
#include "plimsor/tests/tempfolder.h"

#include "core/util/filereplacer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// PLIMSOR_PROGRAM is a macro that the build must define as a string literal holding the path of
// the program to run.
const std::string kProgram = PLIMSOR_PROGRAM;

// googletest builds a new fixture for each test, so each starts with a fresh folder and must write
// the state file itself if it needs one.
class PlimsorProgram : public ::testing::Test
{
protected:
    std::string stateFile() const { return dir.file("state.ubjson"); }
    TempFolder dir;
};

} // namespace

TEST_F(PlimsorProgram, ListsAndRemoves)
{
    writeBytes(stateFile(), StateFileBuilder().tag(7).int32(-1).tag(9).string("abc").bytes());

    ChildResult listed = runProgram(kProgram, {"--p", dir.path()});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out, "index[0] UID=7 VALUE=int32: -1\nindex[1] UID=9 VALUE=string: abc\n");
    EXPECT_EQ(listed.err, "");

    // The listing above passes the folder as a separate argument and this call uses the equals
    // form, so both spellings are covered.
    ChildResult removed = runProgram(kProgram, {"--p=" + dir.path(), "--r=7"});
    EXPECT_EQ(removed.exitCode, 0);
    EXPECT_EQ(removed.out,
              "index[0] UID=7 VALUE=int32: -1\n"
              "reset tag index[0] UID=7\n"
              "index[1] UID=9 VALUE=string: abc\n"
              "rewrite file OK\n");
    // Only the tag with UID 9 is left, the body length recomputed.
    EXPECT_EQ(readBytes(stateFile()), StateFileBuilder().tag(9).string("abc").bytes());
}

TEST_F(PlimsorProgram, UsageErrorExitsOne)
{
    ChildResult missing = runProgram(kProgram, {});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("Allowed options:"), std::string::npos);

    ChildResult bad = runProgram(kProgram, {"--p", dir.path(), "--r", "x"});
    EXPECT_EQ(bad.exitCode, 1);
    // rfind() with position 0 can match only at the very start, so a result of 0 means that the
    // text begins with the prefix.
    EXPECT_EQ(bad.err.rfind("error: ", 0), 0u) << bad.err;
}

TEST_F(PlimsorProgram, UnreadableAndBrokenFilesExitWithTheirOwnCodes)
{
    // No state file has been written yet, so this run meets a missing file.
    ChildResult unreadable = runProgram(kProgram, {"--p", dir.path()});
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_EQ(unreadable.out, "Could not read file " + stateFile() + ", exiting.\n");

    const auto broken = StateFileBuilder().tag(1).type(12).u32(0).raw("xxxxxxxx").bytes();
    writeBytes(stateFile(), broken);
    ChildResult result = runProgram(kProgram, {"--p", dir.path(), "--r", "1"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.out.find("TagsyncFrame::readFromByteStream error ScriptVariant.readFromByteStream\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("File " + stateFile() + " is broken or corrupt, exiting.\n"), std::string::npos);
    // The removal named UID 1, which the broken tag carries, yet the file must stay byte for byte
    // as it was.
    EXPECT_EQ(readBytes(stateFile()), broken);
}

TEST_F(PlimsorProgram, RewriteThatCannotBeWrittenLeavesTheOriginalWhole)
{
    // A file-size limit below the rewritten file's size plays a full disk:
    // the temporary copy cannot be written, whoever runs the test.
    StateFileBuilder b;
    // The 99 tags left after the removal take at least 48 bytes each: 14 for uid, time and
    // quality, a type byte and 33 characters. That is more than 4700 bytes, far above the limit of
    // 1024 passed below.
    for (std::uint32_t uid = 0; uid < 100; ++uid)
        b.tag(uid).string("some text to make the file larger");
    const std::vector<char> bytes = b.bytes();
    writeBytes(stateFile(), bytes);

    // The limit is set in the child after the fork, so this process could write the larger
    // original without meeting it. The child's output goes through pipes, which a file-size limit
    // does not affect.
    ChildResult result = runProgram(kProgram, {"--p", dir.path(), "--r", "50"}, 1024);
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_NE(result.out.find("reset tag index[50] UID=50\n"), std::string::npos);
    EXPECT_NE(result.out.find("Could not rewrite file \n"), std::string::npos);
    EXPECT_EQ(result.err.rfind("error: cannot write ", 0), 0u) << result.err;
    EXPECT_EQ(readBytes(stateFile()), bytes);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"state.ubjson"});
}

// The folder lets anyone create and rename files; the state file is root's.
// Run as another user, the program must not replace it with a copy of its
// own (which would also lock root's server out of its file).
TEST_F(PlimsorProgram, FileOfAnotherUserIsNotTakenOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the program as another user";
    // Used as both user and group number. Changing to it needs root, hence the skip above.
    constexpr long kNobody = 65534;
    // With the folder open to everyone, a rename over the state file would succeed, so the refusal
    // has to come from looking at the file's own permissions.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const auto bytes = StateFileBuilder().tag(7).int32(-1).tag(9).string("abc").bytes();
    writeBytes(stateFile(), bytes);
    // Others may read but not write, which is why the listing below works and the removal does
    // not.
    ASSERT_EQ(::chmod(stateFile().c_str(), 0644), 0);

    ChildResult listed = runProgram(kProgram, {"--p", dir.path()}, -1, kNobody);
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, "index[0] UID=7 VALUE=int32: -1\nindex[1] UID=9 VALUE=string: abc\n");

    ChildResult removed = runProgram(kProgram, {"--p", dir.path(), "--r", "7"}, -1, kNobody);
    EXPECT_EQ(removed.exitCode, 255);
    EXPECT_NE(removed.out.find("Could not rewrite file \n"), std::string::npos) << removed.out;
    EXPECT_NE(removed.err.find("may not write " + stateFile() + ": Permission denied"), std::string::npos)
        << removed.err;
    EXPECT_EQ(readBytes(stateFile()), bytes);
    struct stat st{};
    ASSERT_EQ(::stat(stateFile().c_str(), &st), 0);
    // A copy renamed into place would belong to user 65534, so the owner shows a takeover even if
    // the bytes were equal.
    EXPECT_EQ(st.st_uid, uid_t(0));
    EXPECT_EQ(st.st_mode & 07777, mode_t(0644));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"state.ubjson"});
}

TEST_F(PlimsorProgram, HelpAndUnknownArgumentsTouchNoFile)
{
    const auto bytes = StateFileBuilder().tag(7).int32(-1).bytes();
    writeBytes(stateFile(), bytes);
    // The removal asked for here is valid and UID 7 exists, so only the help option keeps the file
    // from being changed.
    ChildResult help = runProgram(kProgram, {"--help", "--p", dir.path(), "--r", "7"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Allowed options:"), std::string::npos);
    EXPECT_EQ(help.out.find("index["), std::string::npos);
    ChildResult unknown = runProgram(kProgram, {"--p", dir.path(), "--r", "7", "--force"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.out.find("index["), std::string::npos);
    EXPECT_EQ(readBytes(stateFile()), bytes);
}

TEST_F(PlimsorProgram, CorruptFileIsRefusedAndKept)
{
    // One type byte changed: a string tag's type byte read as 17.
    std::vector<char> bytes = StateFileBuilder().tag(7).string("a real string").tag(9).int8(1).bytes();
    // The header takes 8 bytes (body length and tag count) and the first tag's uid, time and
    // quality take 4 + 8 + 2 = 14, so index 22 is that tag's type byte. The lengths stay as they
    // were.
    bytes[8 + 14] = 17;
    writeBytes(stateFile(), bytes);
    // The tag to remove is the intact second one; damage in another tag must still stop the
    // rewrite.
    ChildResult result = runProgram(kProgram, {"--p", dir.path(), "--r", "9"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.out.find("is broken or corrupt, exiting.\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("rewrite file OK"), std::string::npos);
    EXPECT_EQ(readBytes(stateFile()), bytes);
}

TEST_F(PlimsorProgram, TemporaryFilesOfACrashedRewriteAreRemoved)
{
    writeBytes(stateFile(), StateFileBuilder().tag(7).int32(-1).tag(9).string("abc").bytes());
    writeBytes(dir.file(".state.ubjson.replacing-Ab12Cd"), {'x'});
    // Guards the test itself: if the naming pattern changed, the file planted above would no
    // longer count as a leftover and the check at the end would fail for the wrong reason.
    ASSERT_TRUE(FileReplacer::isTemporaryName(".state.ubjson.replacing-Ab12Cd"));
    ChildResult removed = runProgram(kProgram, {"--p", dir.path(), "--r", "7"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"state.ubjson"});
}
