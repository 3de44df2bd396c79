/*
 * Tests how the login window moves credentials between the settings file, the password store and
 * the network client. Most tests prepare the settings and the store, build a window on them, and
 * then look at what a real request to a local test server carried. A restart of the program is
 * played by a new client and a second window over the same file. The last test stands apart and
 * checks the compiled-in icons and translations.
 */
#include "apps/repository/loginwindow.h"
#include "apps/repository/networkclient.h"
#include "apps/repository/sessionpasswordstore.h"
#include "apps/repository/tests/clienttestsupport.h"
#include "apps/repository/testserver/repositorytestserver.h"
#include "testsupport/tempfolder.h"

#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// The members are destroyed in reverse order: the client goes before the server it talks to, and
// the settings, which may still write their file, go before the folder that holds it.
class LoginWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        settings = std::make_unique<QSettings>(path(), QSettings::IniFormat);
        client = std::make_unique<NetworkClient>(QString::fromStdString(server.baseUrl()));
    }

    QString path() const { return QString::fromStdString(folder.file("program.ini")); }

    // The credentials the next request carries, as the server saw them.
    std::pair<std::string, std::string> sentCredentials()
    {
        // Sends a real request and reads the last one the server recorded. The answer itself is
        // not examined, so this works whether or not the server accepts the credentials.
        Completion done;
        client->request(QStringLiteral("packages"), {{QStringLiteral("list"), 1}}, done.callback());
        EXPECT_TRUE(done.wait());
        const auto request = server.requests().back();
        EXPECT_TRUE(request.has("l") && request.has("p"));
        return {request.field("l"), request.field("p")};
    }

    QByteArray fileBytes() const
    {
        // QSettings holds changes back in memory, so they are flushed before the raw bytes are
        // read.
        settings->sync();
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempFolder folder;
    RepositoryTestServer server;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<NetworkClient> client;
    SessionPasswordStore store;
};

// The request must carry both fields even when they are empty, which sentCredentials checks on its
// way.
TEST_F(LoginWindowTest, NothingStoredSendsEmptyCredentials)
{
    LoginWindow window(settings.get(), client.get(), nullptr, &store);
    EXPECT_EQ(window.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(window.windowTitle().isEmpty() || window.windowTitle() == QCoreApplication::applicationName());
    EXPECT_EQ(sentCredentials(), (std::pair<std::string, std::string>{"", ""}));
}

// Both values are in place before the window is built, and no button is pressed: building the
// window alone must hand them to the client.
TEST_F(LoginWindowTest, StoredCredentialsGoToTheClientAtOnce)
{
    settings->setValue(QStringLiteral("email"), QStringLiteral("user@example.com"));
    store.write(QStringLiteral("user@example.com"), QStringLiteral("secret"));
    LoginWindow window(settings.get(), client.get(), nullptr, &store);
    EXPECT_EQ(window.emailEdit()->text(), QStringLiteral("user@example.com"));
    EXPECT_EQ(sentCredentials(), (std::pair<std::string, std::string>{"user@example.com", "secret"}));
}

TEST_F(LoginWindowTest, ConfirmingSendsNewCredentialsAndKeepsThePasswordOutOfTheFile)
{
    LoginWindow window(settings.get(), client.get(), nullptr, &store);
    window.emailEdit()->setText(QStringLiteral("new@example.com"));
    window.passwordEdit()->setText(QStringLiteral("n3w-Passw0rd"));
    window.okButton()->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);

    server.setCredentials("new@example.com", "n3w-Passw0rd");
    EXPECT_EQ(sentCredentials(), (std::pair<std::string, std::string>{"new@example.com", "n3w-Passw0rd"}));
    // The byte search finds the clear text under any key, while the lookup below also rules out a
    // "password" key left with some other value. Finding the address proves that the file was
    // written at all, so the missing password means something.
    EXPECT_TRUE(fileBytes().contains("new@example.com"));
    EXPECT_FALSE(fileBytes().contains("n3w-Passw0rd"));
    EXPECT_FALSE(QSettings(path(), QSettings::IniFormat).contains(QStringLiteral("password")));
    QString remembered;
    ASSERT_EQ(store.read(QStringLiteral("new@example.com"), &remembered), PasswordStore::Status::Ok);
    EXPECT_EQ(remembered, QStringLiteral("n3w-Passw0rd"));

    // The next start of the program finds it again.
    auto restarted = std::make_unique<NetworkClient>(QString::fromStdString(server.baseUrl()));
    // The file was just shown to hold no password, so the text in this second window can only come
    // from the store.
    LoginWindow again(settings.get(), restarted.get(), nullptr, &store);
    EXPECT_EQ(again.passwordEdit()->text(), QStringLiteral("n3w-Passw0rd"));
}

TEST_F(LoginWindowTest, CancelLeavesClientAndSettingsButKeepsTheTypedText)
{
    settings->setValue(QStringLiteral("email"), QStringLiteral("user@example.com"));
    store.write(QStringLiteral("user@example.com"), QStringLiteral("secret"));
    LoginWindow window(settings.get(), client.get(), nullptr, &store);
    // Counted after the window is built, so that only writes caused by typing and cancelling would
    // show.
    const int writes = store.writeCount();
    window.passwordEdit()->setText(QStringLiteral("typed"));
    window.cancelButton()->click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(sentCredentials(), (std::pair<std::string, std::string>{"user@example.com", "secret"}));
    EXPECT_EQ(store.writeCount(), writes);
    EXPECT_EQ(window.passwordEdit()->text(), QStringLiteral("typed"));
}

TEST_F(LoginWindowTest, WithoutAKeyringThePasswordLastsForTheSession)
{
    // Set before the window is built, so that it meets the missing keyring from the start.
    store.setStatus(PasswordStore::Status::NoKeyring);
    LoginWindow window(settings.get(), client.get(), nullptr, &store);
    window.emailEdit()->setText(QStringLiteral("user@example.com"));
    window.passwordEdit()->setText(QStringLiteral("secret"));
    window.okButton()->click();
    EXPECT_EQ(sentCredentials(), (std::pair<std::string, std::string>{"user@example.com", "secret"}));
    EXPECT_FALSE(fileBytes().contains("secret"));

    // The new client knows nothing of the first one's credentials, so an empty password field
    // shows that nothing outlived the session, while the address still comes from the file.
    auto restarted = std::make_unique<NetworkClient>(QString::fromStdString(server.baseUrl()));
    LoginWindow again(settings.get(), restarted.get(), nullptr, &store);
    EXPECT_TRUE(again.passwordEdit()->text().isEmpty());
    EXPECT_EQ(again.emailEdit()->text(), QStringLiteral("user@example.com"));
}

// One answer of the password store and whether the user must then be told that the password lasts
// only for the session.
struct MigrationCase
{
    PasswordStore::Status store;
    bool toldSessionOnly;
};

// Joins the shared fixture with the parameter, so the migration test runs once for each store
// status on a fresh folder, server and store.
class LoginWindowMigrationTest : public LoginWindowTest, public ::testing::WithParamInterface<MigrationCase>
{
};

TEST_P(LoginWindowMigrationTest, AnOldPasswordInTheFileMovesToTheStore)
{
    {
        // The inner scope matters: destroying this object writes the old-style file to disk before
        // the window's settings are opened on it.
        QSettings old(path(), QSettings::IniFormat);
        old.setValue(QStringLiteral("email"), QStringLiteral("user@example.com"));
        old.setValue(QStringLiteral("password"), QStringLiteral("old-secret"));
    }
    settings = std::make_unique<QSettings>(path(), QSettings::IniFormat);
    store.setStatus(GetParam().store);
    LoginWindow window(settings.get(), client.get(), nullptr, &store);
    // The spy can only be attached once the window exists, so the message it counts has to arrive
    // after construction. The wait inside sentCredentials runs the event loop and lets it through.
    QSignalSpy told(&window, &LoginWindow::Message);
    server.setCredentials("user@example.com", "old-secret");
    EXPECT_EQ(sentCredentials(), (std::pair<std::string, std::string>{"user@example.com", "old-secret"}));
    // Whatever the store answered, the clear text is gone from the file.
    EXPECT_FALSE(fileBytes().contains("old-secret"));
    EXPECT_FALSE(QSettings(path(), QSettings::IniFormat).contains(QStringLiteral("password")));
    // Told once that it will be asked again, also after a second refusal.
    window.okButton()->click();
    // Delivers anything the click left queued, so a second message would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(told.count(), GetParam().toldSessionOnly ? 1 : 0);
    // Only a working store can be asked for the password; with the other two answers it lives on
    // in the client alone.
    if (GetParam().store == PasswordStore::Status::Ok) {
        QString moved;
        EXPECT_EQ(store.read(QStringLiteral("user@example.com"), &moved), PasswordStore::Status::Ok);
        EXPECT_EQ(moved, QStringLiteral("old-secret"));
    }
}

// A missing keyring and a failing one must look the same to the user; only a successful write
// stays silent.
INSTANTIATE_TEST_SUITE_P(Stores, LoginWindowMigrationTest,
                         ::testing::Values(MigrationCase{PasswordStore::Status::Ok, false},
                                           MigrationCase{PasswordStore::Status::NoKeyring, true},
                                           MigrationCase{PasswordStore::Status::Failed, true}));

// The real keyring on a host without a keyring service (no session bus at
// all, as on a server or in CI): QtKeychain answers with a generic failure,
// not "no backend", and the password still leaves the file for good.
TEST_F(LoginWindowTest, WithNoKeyringServiceTheOldPasswordLeavesTheFileForGood)
{
    // Set before anything in this process opens the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS",
            QByteArray("unix:path=") + QByteArray::fromStdString(folder.file("no-bus-here")));
    {
        QSettings old(path(), QSettings::IniFormat);
        old.setValue(QStringLiteral("email"), QStringLiteral("user@example.com"));
        old.setValue(QStringLiteral("password"), QStringLiteral("old-secret"));
    }
    settings = std::make_unique<QSettings>(path(), QSettings::IniFormat);
    {
        // No store is passed here, unlike in the other tests, so the window uses its own. The
        // scope ends this window before the settings it points to are replaced.
        LoginWindow window(settings.get(), client.get());
        QSignalSpy told(&window, &LoginWindow::Message);
        server.setCredentials("user@example.com", "old-secret");
        EXPECT_EQ(sentCredentials(), (std::pair<std::string, std::string>{"user@example.com", "old-secret"}));
        EXPECT_FALSE(fileBytes().contains("old-secret"));
        EXPECT_EQ(told.count(), 1);
    }
    // The next start finds no password anywhere and asks for it.
    settings = std::make_unique<QSettings>(path(), QSettings::IniFormat);
    // With a new client and reopened settings, a password in the field could only come from the
    // file or the keyring.
    auto restarted = std::make_unique<NetworkClient>(QString::fromStdString(server.baseUrl()));
    LoginWindow again(settings.get(), restarted.get());
    EXPECT_EQ(again.emailEdit()->text(), QStringLiteral("user@example.com"));
    EXPECT_TRUE(again.passwordEdit()->text().isEmpty());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// Loading a pixmap proves that the image is present and can be decoded, which a check of the path
// alone would not.
TEST(PellmarResourcesTest, IconsAndCatalogueAreRegistered)
{
    for (const char *name : {":/Pellmar/Package-icon.png", ":/Pellmar/Refresh-icon.png",
                             ":/Pellmar/download-icon.png", ":/Pellmar/upload-icon.png"})
        EXPECT_FALSE(QIcon(QString::fromLatin1(name)).pixmap(16).isNull()) << name;

    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/Pellmar/Pellmar.qm")));
    // The translator is asked directly and never installed, so other tests keep their texts.
    // "E-mail:" translates to itself, yet the case still tests something: a missing entry gives an
    // empty string, not the source text.
    const struct
    {
        const char *source;
        const char *translation;
    } cases[] = {{"E-mail:", "E-mail:"}, {"password:", "Пароль:"}, {"Ok", "Ок"}, {"Cancel", "Отмена"}};
    for (const auto &c : cases)
        EXPECT_EQ(translator.translate("LoginWindow", c.source), QString::fromUtf8(c.translation)) << c.source;
}

} // namespace
