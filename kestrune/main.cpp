#include "kestrune/kestrune.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Answers recorded relay requests from the folder comm/ next to the program."));
    parser.addHelpOption();
    QCommandLineOption listenOption(
        {QStringLiteral("l"), QStringLiteral("listen")},
        QStringLiteral("Address to listen on (default 127.0.0.1; 'any' for every address)."),
        QStringLiteral("address"));
    parser.addOption(listenOption);
    parser.process(app);

    QHostAddress address(QHostAddress::LocalHost);
    if (parser.isSet(listenOption)) {
        const QString text = parser.value(listenOption);
        if (text == QLatin1String("any"))
            address = QHostAddress(QHostAddress::Any);
        else if (!address.setAddress(text)) {
            QTextStream(stderr) << "kestrune: not an address: " << text << "\n";
            return 2;
        }
    }

    // applicationDirPath() resolves links, so a link to the program serves
    // the recordings next to the real file.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/comm/");
    Kestrune server(folder, address);
    if (!server.isListening())
        QTextStream(stderr) << "kestrune: cannot listen on " << address.toString() << ":"
                            << Kestrune::DefaultPort << ": " << server.errorString() << "\n";
    return app.exec();
}
