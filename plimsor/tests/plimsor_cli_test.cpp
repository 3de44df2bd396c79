// The real program, run as a child process.
#include "plimsor/tests/childprocess.h"
#include "plimsor/tests/statefilebuilder.h"
#include "plimsor/tests/tempfolder.h"

#include <gtest/gtest.h>

namespace {

const std::string kProgram = PLIMSOR_PROGRAM;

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
    EXPECT_EQ(bad.err.rfind("error: ", 0), 0u) << bad.err;
}

TEST_F(PlimsorProgram, UnreadableAndBrokenFilesExitWithTheirOwnCodes)
{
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
    EXPECT_EQ(readBytes(stateFile()), broken);
}

TEST_F(PlimsorProgram, RewriteThatCannotBeWrittenLeavesTheOriginalWhole)
{
    // A file-size limit below the rewritten file's size plays a full disk:
    // the temporary copy cannot be written, whoever runs the test.
    StateFileBuilder b;
    for (std::uint32_t uid = 0; uid < 100; ++uid)
        b.tag(uid).string("some text to make the file larger");
    const std::vector<char> bytes = b.bytes();
    writeBytes(stateFile(), bytes);

    ChildResult result = runProgram(kProgram, {"--p", dir.path(), "--r", "50"}, 1024);
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_NE(result.out.find("reset tag index[50] UID=50\n"), std::string::npos);
    EXPECT_NE(result.out.find("Could not rewrite file \n"), std::string::npos);
    EXPECT_EQ(result.err.rfind("error: cannot write ", 0), 0u) << result.err;
    EXPECT_EQ(readBytes(stateFile()), bytes);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"state.ubjson"});
}
