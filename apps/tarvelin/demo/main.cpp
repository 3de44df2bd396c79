// tarvelin-demo: Tarvelin against a repository of its own on 127.0.0.1,
// filled with a few users, packages and files, signed in and loaded, in a
// scratch working folder (nothing is kept). Close the window to end it.
#include "apps/repository/loginwindow.h"
#include "apps/repository/networkclient.h"
#include "apps/repository/repositorylocation.h"
#include "apps/repository/sessionpasswordstore.h"
#include "apps/repository/testserver/repositorytestserver.h"
#include "apps/tarvelin/adminmainwindow.h"
#include "apps/tarvelin/catalogues.h"
#include "apps/tarvelin/tableeditwidget.h"

#include "apps/repository/programcommandline.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

// Used in three places that have to agree: the first user's row, the server's credentials and the
// login form.
const char kEmail[] = "admin@example.com";
const char kPassword[] = "demo";

// Packages and users are added before the rows that refer to them, because the links are made of
// the ids that addRow and addFile return.
void fill(RepositoryTestServer &server)
{
    const int admin = server.addRow("users", {{"email", kEmail}, {"password", kPassword}, {"first_name", "Anna"}});
    const int user = server.addRow("users", {{"email", "user@example.com"}, {"password", "user-1"}, {"first_name", "Boris"}});
    const int tools = server.addRow("packages", {{"name", "tools"}, {"title", "Command-line tools"}, {"os", "linux"}, {"arch", "x86_64"}});
    const int docs = server.addRow("packages", {{"name", "docs"}, {"title", "Manuals"}, {"os", "any"}, {"arch", "any"}});
    // "docs" depends on "tools" in the version that the file added on the next step carries; the
    // two stamps have to stay equal for the sample to fit together.
    server.addRow("packages_dependencies", {{"source_id", std::to_string(docs)}, {"dependent_id", std::to_string(tools)}, {"dependent_version", "2017-03-01 13:42:11"}});
    const int file = server.addFile(tools, "2017-03-01 13:42:11", "tools.tar.xz", "not really an archive");
    server.addFile(docs, "2017-02-11 09:00:00", "manual.pdf", "%PDF-");
    // Both users get the "tools" package, but just the second one gets a row for its file, so the
    // detail tables differ between the two.
    for (const int id : {admin, user})
        server.addRow("users_packages", {{"user_id", std::to_string(id)}, {"package_id", std::to_string(tools)}});
    server.addRow("users_files", {{"user_id", std::to_string(user)}, {"file_id", std::to_string(file)}});
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port of the repository on 127.0.0.1 (default: a free one)."),
                                        QStringLiteral("port"));
    parser.addOption(portOption);
    const int exitCode = readProgramCommandLine(
        parser, QStringLiteral("Tarvelin against a repository of its own on 127.0.0.1, filled with samples."));
    // A negative code means carry on; zero or more ends the program with that code.
    if (exitCode >= 0)
        return exitCode;
    // Zero stands for a free port and is used when the option is absent. Given explicitly, 0 is
    // turned down below, as are 70000 and text such as "abc".
    int port = 0;
    if (parser.isSet(portOption)) {
        bool number = false;
        port = parser.value(portOption).toInt(&number);
        if (!number || port < 1 || port > 65535) {
            std::fprintf(stderr, "tarvelin-demo: not a port: %s\n%s", qPrintable(parser.value(portOption)),
                         qPrintable(parser.helpText()));
            return 2;
        }
    }
    installTarvelinCatalogues(application);

    RepositoryTestServer server(RepositoryTestServer::Transport::Http, port);
    if (!server.isListening()) {
        std::fprintf(stderr, "tarvelin-demo: the local repository could not listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    server.saveAnswersId = true;
    server.setCredentials(kEmail, kPassword);
    fill(server);
    std::printf("tarvelin-demo: repository at %s, signed in as %s\n", server.baseUrl().c_str(), kEmail);
    std::printf("tarvelin-demo: point Mosswick at it with KORVEX_REPOSITORY_URL=%s mosswick\n",
                server.baseUrl().c_str());
    // Output to a pipe or a file is buffered, and without the flush the address could stay unseen
    // for as long as the window is open.
    std::fflush(stdout);

    // Declared before the window, so it is destroyed after it: the window's destructor still
    // writes its settings and table here. The folder is made current first because the window uses
    // relative file names.
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QDir::setCurrent(scratch.path())) {
        std::fprintf(stderr, "tarvelin-demo: no scratch folder\n");
        return 1;
    }
    // Has to be set before the window is made, since its constructor chooses the repository's
    // location and creates the client with it.
    qputenv(RepositoryLocation::environmentVariable, QByteArray::fromStdString(server.baseUrl()));

    // The window does not own the store, so the store has to outlive it.
    SessionPasswordStore store;
    AdminMainWindow window(nullptr, &store);
    window.loginWindow()->emailEdit()->setText(QString::fromLatin1(kEmail));
    window.loginWindow()->passwordEdit()->setText(QString::fromLatin1(kPassword));
    window.loginWindow()->applySettings();
    // These names must be ones the window registered through addEditor; for another name editor()
    // returns null, which is used here unchecked. The login settings are applied before this, so
    // that the requests can use them.
    for (const char *table : {"users", "users_packages", "users_files", "packages", "files", "packages_dependencies"})
        window.editor(QString::fromLatin1(table))->doUpdate();
    window.resize(1000, 700);
    window.show();
    return application.exec();
}
