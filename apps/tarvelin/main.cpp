// Tarvelin: the repository administrators' program. Edits the package
// repository's tables and builds and uploads packages.
#include "apps/tarvelin/adminmainwindow.h"
#include "apps/tarvelin/catalogues.h"

#include "apps/repository/programcommandline.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char **argv)
{
    // Registered at start-up already; once more, which is harmless.
    Q_INIT_RESOURCE(korvex_widgets);
    Q_INIT_RESOURCE(korvex_repository);

    QApplication application(argc, argv);
    QCommandLineParser parser;
    const int exitCode = readProgramCommandLine(
        parser, QStringLiteral("Edits the package repository's tables and builds and uploads packages."));
    if (exitCode >= 0)
        return exitCode;
    installTarvelinCatalogues(application);

    AdminMainWindow window;
    window.restoreSettings();
    window.show();
    return application.exec();
}
