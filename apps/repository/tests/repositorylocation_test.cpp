/*
 * Checks which base address wins among environment, settings and default, how the endpoint is
 * formed from it, and what name an upload gets from its path.
 */
#include "apps/repository/repositorylocation.h"
#include "apps/repository/repositoryform.h"
#include "testsupport/tempfolder.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

TEST(RepositoryLocationTest, EnvironmentThenSettingThenDefault)
{
    TempFolder folder;
    QSettings settings(QString::fromStdString(folder.file("settings.ini")), QSettings::IniFormat);
    // The variable may be set in the shell that runs the tests, and it would hide both the default
    // and the setting.
    qunsetenv(RepositoryLocation::environmentVariable);
    EXPECT_EQ(RepositoryLocation::baseUrl(&settings), QString::fromLatin1(RepositoryLocation::defaultBaseUrl));
    settings.setValue(RepositoryLocation::settingsKey, QStringLiteral("https://repo.example:8443"));
    EXPECT_EQ(RepositoryLocation::baseUrl(&settings), QStringLiteral("https://repo.example:8443"));
    qputenv(RepositoryLocation::environmentVariable, "http://127.0.0.1:5000");
    // The setting is still stored, so this shows the variable winning over it.
    EXPECT_EQ(RepositoryLocation::baseUrl(&settings), QStringLiteral("http://127.0.0.1:5000"));
    qunsetenv(RepositoryLocation::environmentVariable);
}

TEST(RepositoryLocationTest, EndpointIsTheFixedPathOnTheHost)
{
    EXPECT_EQ(RepositoryLocation::endpoint(QStringLiteral("http://127.0.0.1:5000")).toString(),
              QStringLiteral("http://127.0.0.1:5000/repo/index.php"));
    // Scheme and host are kept, while the base's own path and query are dropped.
    EXPECT_EQ(RepositoryLocation::endpoint(QStringLiteral("https://repo.example/other/?q=1")).toString(),
              QStringLiteral("https://repo.example/repo/index.php"));
}

TEST(RepositoryFormTest, UploadNameDropsFoldersAndDashes)
{
    // Dashes go from the file name itself, dots stay, and a backslash parts folders just as a
    // slash does.
    const struct
    {
        const char *path;
        const char *name;
    } cases[] = {
        {"C:/data/x-y-z.bin", "xyz.bin"},
        {"/tmp/my-pkg-1.tar.xz", "mypkg1.tar.xz"},
        {"C:\\data\\a-b.zip", "ab.zip"},
        {"plain.txt", "plain.txt"},
        {"/tmp/dir-with-dash/file", "file"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RepositoryForm::uploadName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

} // namespace
