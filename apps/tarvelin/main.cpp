// Tarvelin: the repository administrators' program. Edits the package
// repository's tables and builds and uploads packages.
#include "apps/tarvelin/adminmainwindow.h"

#include <QApplication>
#include <QTranslator>

namespace {

void installCatalogue(QApplication &application, const QString &name)
{
    auto *translator = new QTranslator(&application);
    if (translator->load(QStringLiteral(":/") + name + QStringLiteral(".qm")))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

int main(int argc, char **argv)
{
    // Registered at start-up already; once more as the shared libraries'
    // users do, which is harmless.
    Q_INIT_RESOURCE(korvex_widgets);
    Q_INIT_RESOURCE(korvex_repository);

    QApplication application(argc, argv);
    installCatalogue(application, QStringLiteral("Tarvelin/Tarvelin"));
    installCatalogue(application, QStringLiteral("Pellmar/Pellmar"));

    AdminMainWindow window;
    window.restoreSettings();
    window.show();
    return application.exec();
}
