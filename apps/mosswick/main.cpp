/*
 * Starts the program: reads the command line, installs the translations, then shows the main
 * window and runs the event loop until it ends.
 */
#include "apps/mosswick/clientmainwindow.h"

#include "apps/repository/programcommandline.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QTranslator>

int main(int argc, char *argv[])
{
    // Registered at start-up already; once more, as the program relies on
    // them being there.
    Q_INIT_RESOURCE(korvex_widgets);
    Q_INIT_RESOURCE(korvex_repository);

    QApplication application(argc, argv);
    QCommandLineParser parser;
    const int exitCode = readProgramCommandLine(
        parser, QStringLiteral("Lists the packages the repository offers you and downloads newer ones."));
    // Zero or more ends the run here with that exit code; a negative value means carry on to the
    // window.
    if (exitCode >= 0)
        return exitCode;
    for (const char *name : {"Mosswick/Mosswick", "SCADA/Sorvane", "Pellmar/Pellmar"}) {
        // The application owns the translators that load; one that does not is deleted at once.
        auto *translator = new QTranslator(&application);
        if (translator->load(QStringLiteral(":/") + QString::fromLatin1(name) + QStringLiteral(".qm")))
            application.installTranslator(translator);
        else
            delete translator;
    }
    application.setWindowIcon(QIcon(QStringLiteral(":/Pellmar/Package-icon.png")));

    ClientMainWindow window;
    // Called before show, so that the window first appears with its saved geometry.
    window.readSettings();
    window.show();
    return application.exec();
}
