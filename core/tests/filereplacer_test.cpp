/*
 * Runs FileReplacer on real files in a temporary folder and then compares what is on disk: the
 * bytes, the mode or owner, and the list of names in the folder. FaultyReplacer overrides the
 * protected steps so that one chosen step fails with a chosen errno while the others do their real
 * work. Test files are set up through the plain file helpers, so the preparation does not lean on
 * the class being tested. Tests that change owners or act as another user need root and skip
 * themselves without it.
 */
#include "core/util/filereplacer.h"

#include "core/util/fileutils.h"
#include "testsupport/tempfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <grp.h>

#include <algorithm>

namespace {

// ASSERT_TRUE leaves just this helper, so a failed write is reported but the calling test still
// goes on.
void writeBytes(const std::string &path, const std::vector<char> &bytes)
{
    ASSERT_TRUE(writeFile(path, bytes, false)) << path;
}

// The result of readFile is not passed on, so a failed read can show up only through the
// comparison the test makes.
std::vector<char> readBytes(const std::string &path)
{
    std::vector<char> bytes;
    readFile(path, bytes, false);
    return bytes;
}

// An unprivileged user and group for the tests that run as root.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

const std::vector<char> kOld{'o', 'l', 'd', ' ', 'd', 'a', 't', 'a'};
// The zero byte shows that contents go by length and not as a C string. The lengths differ too, 10
// bytes against the 8 of kOld, so a cut would show.
const std::vector<char> kNew{'n', 'e', 'w', '\0', 'b', 'y', 't', 'e', 's', '!'};

enum class Fault { Write, Sync, Rename, Owner };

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
        // Half of kNew is 5 bytes. The result does not matter here, since the step reports failure
        // either way.
        FileReplacer::writeAll(fd, data, size / 2);
        // Set after the real write, which may change errno itself.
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
            // What rename reports when the two paths lie on different file systems.
            errno = EXDEV;
            return false;
        }
        return FileReplacer::renameFile(from, to);
    }

    bool changeOwner(int fd, unsigned uid, unsigned gid) override
    {
        if (m_fault == Fault::Owner) {
            // Its system text, "Operation not permitted", is what the owner test looks for in
            // error().
            errno = EPERM;
            return false;
        }
        return FileReplacer::changeOwner(fd, uid, gid);
    }

private:
    Fault m_fault;
};

// Drops the file type bits and keeps the permission, set-id and sticky bits. The structure starts
// zeroed, so a failed stat gives mode 0, which matches none of the modes expected here.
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
    // Set explicitly, so the expected mode does not depend on the umask of the test run.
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
    // Empty contents are a valid replacement, not a request to leave the file alone.
    ASSERT_TRUE(replacer.replace(file, {}));
    EXPECT_TRUE(readBytes(file).empty());
}

// Bytes that arrive over time: the file holds the old bytes until commit,
// and an abandoned replacement (abort or destruction) leaves nothing.
TEST(FileReplacer, InStepsTheFileChangesOnlyAtCommit)
{
    TempFolder dir;
    const std::string file = dir.file("pkg.tar.xz");
    writeBytes(file, kOld);
    {
        FileReplacer replacer;
        ASSERT_TRUE(replacer.begin(file)) << replacer.error();
        // The cut falls right after the zero byte, so the second append must go on at offset 4.
        ASSERT_TRUE(replacer.append(kNew.data(), 4));
        ASSERT_TRUE(replacer.append(kNew.data() + 4, kNew.size() - 4));
        EXPECT_EQ(readBytes(file), kOld);
        // The appended bytes can be read from the temporary file before commit, while the target
        // still holds the old ones.
        EXPECT_EQ(readBytes(replacer.temporaryPath()), kNew);
        ASSERT_TRUE(replacer.commit()) << replacer.error();
        EXPECT_TRUE(replacer.temporaryPath().empty());
    }
    EXPECT_EQ(readBytes(file), kNew);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"pkg.tar.xz"});

    {
        // Leaves its scope with neither commit nor abort, so the destructor has to remove the
        // temporary file.
        FileReplacer abandoned;
        ASSERT_TRUE(abandoned.begin(file));
        ASSERT_TRUE(abandoned.append(kOld.data(), kOld.size()));
    }
    FileReplacer aborted;
    // begin accepts a target that does not exist yet, whereas replace fails on a missing file.
    ASSERT_TRUE(aborted.begin(dir.file("new.bin")));
    aborted.abort();
    // After abort there is nothing to commit, and no new.bin may appear.
    EXPECT_FALSE(aborted.commit());
    EXPECT_EQ(readBytes(file), kNew);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"pkg.tar.xz"});
}

TEST(FileReplacer, AFailedStepInStepsDropsTheTemporaryFile)
{
    TempFolder dir;
    const std::string file = dir.file("f");
    writeBytes(file, kOld);
    FaultyReplacer replacer(Fault::Write);
    ASSERT_TRUE(replacer.begin(file));
    EXPECT_FALSE(replacer.append(kNew.data(), kNew.size()));
    // The failed append ends the replacement: commit must refuse rather than put the 5 written
    // bytes in place of the file.
    EXPECT_FALSE(replacer.commit());
    EXPECT_EQ(readBytes(file), kOld);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"f"});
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

// Fault::Owner has a test of its own, because it takes root to set up a file that belongs to
// someone else.
INSTANTIATE_TEST_SUITE_P(EachStep, FileReplacerFault,
                         ::testing::Values(Fault::Write, Fault::Sync, Fault::Rename));

// Follows symbolic links, as stat does. A failed call leaves zeros, which read as owner 0, so the
// owner alone does not prove that the file exists.
struct stat statOf(const std::string &path)
{
    struct stat st{};
    ::stat(path.c_str(), &st);
    return st;
}

// Runs body in a child process under the unprivileged user; its exit code.
template <typename Body> int asOtherUser(Body body)
{
    // A child process is used because giving up all three user ids cannot be undone, and the test
    // process has to stay root.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The groups go first: once the user is no longer root, the process may not change them.
        // Code 99 marks a failure here and differs from the 0, 1 and 2 that the body returns.
        // _exit skips the exit handlers and buffered output inherited from the parent.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherGroup, kOtherGroup, kOtherGroup) != 0
            || ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives 128 plus its number, such as 139 for signal 11, so a crash
    // cannot pass for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(FileReplacer, KeepsOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand a file to another user";
    TempFolder dir;
    const std::string file = dir.file("state.ubjson");
    writeBytes(file, kOld);
    ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherGroup), 0);
    // Others may read but the group may not, a mode that common umasks do not produce by chance.
    ASSERT_EQ(::chmod(file.c_str(), 0604), 0);

    FileReplacer replacer;
    ASSERT_TRUE(replacer.replace(file, kNew)) << replacer.error();
    const struct stat st = statOf(file);
    EXPECT_EQ(st.st_uid, kOtherUser);
    EXPECT_EQ(st.st_gid, kOtherGroup);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0604));
    EXPECT_EQ(readBytes(file), kNew);
}

TEST(FileReplacer, OwnerThatCannotBeKeptLeavesTheFileAndSaysWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to hand a file to another user";
    TempFolder dir;
    const std::string file = dir.file("f");
    writeBytes(file, kOld);
    ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherGroup), 0);

    // Root could really hand the file over, so the refusal has to be injected.
    FaultyReplacer replacer(Fault::Owner);
    EXPECT_FALSE(replacer.replace(file, kNew));
    // The message must name both the step and the system's reason.
    EXPECT_NE(replacer.error().find("owner"), std::string::npos) << replacer.error();
    EXPECT_NE(replacer.error().find("Operation not permitted"), std::string::npos) << replacer.error();
    EXPECT_EQ(readBytes(file), kOld);
    EXPECT_EQ(statOf(file).st_uid, kOtherUser);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"f"});
}

// The folder lets anyone rename into it; the file itself is root's. A user
// who may not write the file must not get it replaced by a copy of their own.
TEST(FileReplacer, FileTheCallerMayNotWriteIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run as another user";
    TempFolder dir;
    // If the folder were closed to the other user, creating a temporary file would fail with the
    // same error and the test would prove nothing about the file.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string file = dir.file("state.ubjson");
    writeBytes(file, kOld);
    // The other user may read the file, so the refusal must come from the missing write
    // permission.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);

    // Assertions made in a child do not reach the parent, so the outcome travels as an exit code:
    // 1 if the file was replaced, 2 if it was refused for another reason.
    const int code = asOtherUser([&] {
        FileReplacer replacer;
        if (replacer.replace(file, kNew))
            return 1;
        return replacer.error().find("Permission denied") != std::string::npos ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readBytes(file), kOld);
    EXPECT_EQ(statOf(file).st_uid, uid_t(0));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"state.ubjson"});
}

TEST(FileReplacer, WriteCreatesAMissingFileWithTheUmaskMode)
{
    TempFolder dir;
    const std::string file = dir.file("osc.cfg");
    // A file created with 0666 under this umask ends up as 0640; the common 022 would give 0644.
    const mode_t old = ::umask(027);
    FileReplacer replacer;
    // The result is kept, so that the process-wide umask is restored before an assertion can leave
    // the test.
    const bool written = replacer.write(file, kNew.data(), kNew.size());
    ::umask(old);
    ASSERT_TRUE(written) << replacer.error();
    EXPECT_EQ(readBytes(file), kNew);
    EXPECT_EQ(statOf(file).st_mode & 07777, mode_t(0640));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"osc.cfg"});
}

TEST(FileReplacer, LeftoversOfACrashAreRemovedButNotThoseStillBeingWritten)
{
    TempFolder dir;
    // Leftovers are named with a dot, the file name, ".replacing-" and six characters. This one
    // and the next must go.
    writeBytes(dir.file(".osc.dat.replacing-a1B2c3"), kOld);
    writeBytes(dir.file(".state.ubjson.replacing-zzzzzz"), kOld);
    writeBytes(dir.file(".busy.replacing-qqqqqq"), kOld);
    writeBytes(dir.file("osc.dat"), kOld);
    // This name lacks the marker and the last one lacks the leading dot, so neither counts as a
    // leftover.
    writeBytes(dir.file(".hidden"), kOld);
    writeBytes(dir.file("x.replacing-abcdef"), kOld);
    // Another replacement holds its temporary file open and locked.
    const int busy = ::open(dir.file(".busy.replacing-qqqqqq").c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    // An flock lock belongs to one open of the file, so another open in this same process meets it
    // as a foreign process would.
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    EXPECT_EQ(FileReplacer::removeLeftovers(dir.path()), 2);
    ::close(busy);
    std::vector<std::string> left = dir.entries();
    // Sorted so that the comparison does not depend on the order of the listing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".busy.replacing-qqqqqq", ".hidden", "osc.dat",
                                              "x.replacing-abcdef"}));
}

TEST(FileReplacer, WriteFailureNamesTheReason)
{
    TempFolder dir;
    const std::string file = dir.file("f");
    writeBytes(file, kOld);
    FaultyReplacer replacer(Fault::Write);
    ASSERT_FALSE(replacer.replace(file, kNew));
    EXPECT_NE(replacer.error().find("No space left on device"), std::string::npos) << replacer.error();
}

TEST(FileReplacer, MissingFileOrFolderFails)
{
    TempFolder dir;
    FileReplacer replacer;
    // replace wants an existing file; creating a missing one is what write does.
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
    // A rename onto the link's own path would turn the link into a plain file and leave the target
    // with its old bytes.
    ASSERT_TRUE(replacer.replace(link, kNew)) << replacer.error();
    struct stat st{};
    // lstat looks at the link itself, where stat would follow it to the target.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readBytes(target), kNew);
}
