/*
 * Checks on the real file system that replacing a file is all or nothing: a success puts the new
 * bytes under the old name with the old mode, a failure leaves the old bytes and mode as they
 * were, and neither leaves an extra file in the folder. Failures are staged by a subclass that
 * overrides the write, sync and rename steps, and one parameterised test makes the same checks for
 * each of them. Each test works in its own temporary folder.
 */
#include "plimsor/filereplacer.h"

#include "plimsor/tests/tempfolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::vector<char> kOld{'o', 'l', 'd', ' ', 'd', 'a', 't', 'a'};
// Ten bytes against the eight of kOld, with a zero in the middle: code that treated the data as a
// C string would store just the first three.
const std::vector<char> kNew{'n', 'e', 'w', '\0', 'b', 'y', 't', 'e', 's', '!'};

enum class Fault { Write, Sync, Rename };

// Fails at one step; a write failure comes after half of the bytes went out,
// as a full disk would leave them.
class FaultyReplacer : public FileReplacer
{
public:
    explicit FaultyReplacer(Fault fault) : m_fault(fault) {}

protected:
    bool writeAll(int fd, const char *data, std::size_t size) override
    {
        if (m_fault != Fault::Write)
            return FileReplacer::writeAll(fd, data, size);
        // Five of kNew's ten bytes go out, so replace() has a partial copy to get rid of. errno is
        // set after this call because the call itself may change it.
        FileReplacer::writeAll(fd, data, size / 2);
        errno = ENOSPC;
        return false;
    }
    bool syncFile(int fd) override
    {
        if (m_fault == Fault::Sync) {
            errno = EIO;
            return false;
        }
        return FileReplacer::syncFile(fd);
    }
    bool renameFile(const std::string &from, const std::string &to) override
    {
        if (m_fault == Fault::Rename) {
            errno = EXDEV;
            return false;
        }
        return FileReplacer::renameFile(from, to);
    }

private:
    Fault m_fault;
};

// The zeroed struct makes a failed stat() read as mode 0, which no test here expects. The mask
// drops the file type and keeps the permission, set-id and sticky bits.
mode_t modeOf(const std::string &path)
{
    struct stat st{};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(FileReplacer, ReplacesContentsKeepsModeAndLeavesNothingBehind)
{
    TempFolder dir;
    const std::string file = dir.file("state.ubjson");
    writeBytes(file, kOld);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);

    FileReplacer replacer;
    ASSERT_TRUE(replacer.replace(file, kNew)) << replacer.error();
    EXPECT_TRUE(replacer.error().empty());
    EXPECT_EQ(readBytes(file), kNew);
    EXPECT_EQ(modeOf(file), mode_t(0640));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"state.ubjson"});
}

TEST(FileReplacer, ReplacesWithNothing)
{
    TempFolder dir;
    const std::string file = dir.file("f");
    writeBytes(file, kOld);
    FileReplacer replacer;
    ASSERT_TRUE(replacer.replace(file, {}));
    EXPECT_TRUE(readBytes(file).empty());
}

class FileReplacerFault : public ::testing::TestWithParam<Fault>
{
};

TEST_P(FileReplacerFault, FailedStepLeavesTheOriginalWholeAndNoTemporaryFile)
{
    TempFolder dir;
    const std::string file = dir.file("state.ubjson");
    writeBytes(file, kOld);
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);

    FaultyReplacer replacer(GetParam());
    EXPECT_FALSE(replacer.replace(file, kNew));
    EXPECT_FALSE(replacer.error().empty());
    EXPECT_EQ(readBytes(file), kOld);
    EXPECT_EQ(modeOf(file), mode_t(0600));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"state.ubjson"});
}

INSTANTIATE_TEST_SUITE_P(EachStep, FileReplacerFault,
                         ::testing::Values(Fault::Write, Fault::Sync, Fault::Rename));

TEST(FileReplacer, WriteFailureNamesTheReason)
{
    TempFolder dir;
    const std::string file = dir.file("f");
    writeBytes(file, kOld);
    FaultyReplacer replacer(Fault::Write);
    ASSERT_FALSE(replacer.replace(file, kNew));
    EXPECT_NE(replacer.error().find("No space left on device"), std::string::npos) << replacer.error();
}

// A name that does not exist is an error, not a request to create the file, so the folder must
// still be empty afterwards.
TEST(FileReplacer, MissingFileOrFolderFails)
{
    TempFolder dir;
    FileReplacer replacer;
    EXPECT_FALSE(replacer.replace(dir.file("absent"), kNew));
    EXPECT_FALSE(replacer.replace(dir.file("no/such/folder/f"), kNew));
    EXPECT_TRUE(dir.entries().empty());
}

TEST(FileReplacer, SymbolicLinkKeepsPointingAtTheReplacedTarget)
{
    TempFolder dir;
    const std::string target = dir.file("real");
    const std::string link = dir.file("state.ubjson");
    writeBytes(target, kOld);
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

    FileReplacer replacer;
    ASSERT_TRUE(replacer.replace(link, kNew)) << replacer.error();
    // lstat() looks at the link itself: had the new file been renamed over the link's name, a
    // regular file would stand here and S_ISLNK would be false.
    struct stat st{};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readBytes(target), kNew);
}
