/*
 * Runs the recording server as a console program. The command line is checked first, then the
 * recordings folder, and only then is the server built, so failures end with a message on stderr
 * and a non-zero exit code. Once listening, control stays in the Qt event loop, which drives the
 * server's slots.
 */
#include "kestrune/kestrune.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QTextStream>

namespace {

// Exit codes: 1 the server cannot run, 2 the command line is wrong.
constexpr int kCannotRun = 1;
constexpr int kUsage = 2;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Answers recorded relay requests from the folder comm/ next to the program."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    QCommandLineOption listenOption(
        {QStringLiteral("l"), QStringLiteral("listen")},
        QStringLiteral("Address to listen on (default 127.0.0.1; 'any' for every address)."),
        QStringLiteral("address"));
    parser.addOption(listenOption);
    QTextStream err(stderr);
    // parse() returns errors where process() would exit by itself, so the exit code stays in this
    // function's hands. A surplus word such as "extra" parses without error, leaving errorText()
    // empty, and the message then names that word. This runs before the help check, so "--help
    // extra" still returns 2.
    if (!parser.parse(QCoreApplication::arguments()) || !parser.positionalArguments().isEmpty()) {
        err << "kestrune: "
            << (parser.errorText().isEmpty()
                    ? QStringLiteral("unknown argument: ") + parser.positionalArguments().first()
                    : parser.errorText())
            << "\n"
            << parser.helpText();
        return kUsage;
    }
    if (parser.isSet(helpOption)) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }

    QHostAddress address(QHostAddress::LocalHost);
    if (parser.isSet(listenOption)) {
        const QString text = parser.value(listenOption);
        if (text == QLatin1String("any"))
            address = QHostAddress(QHostAddress::Any);
        else if (!address.setAddress(text)) {
            err << "kestrune: not an address: " << text << "\n";
            return kUsage;
        }
    }

    // applicationDirPath() resolves links, so a link to the program serves
    // the recordings next to the real file.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/comm/");
    // The server's constructor accepts a missing folder silently and would run with zero
    // recordings, so the check has to be here.
    if (!QDir(folder).exists()) {
        err << "kestrune: no recordings folder " << QDir::cleanPath(folder) << "\n";
        return kCannotRun;
    }
    Kestrune server(folder, address);
    if (!server.isListening()) {
        err << "kestrune: cannot listen on " << address.toString() << ":" << Kestrune::DefaultPort
            << ": " << server.errorString() << "\n";
        return kCannotRun;
    }
    return app.exec();
}
