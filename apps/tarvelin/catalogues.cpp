/*
 * Tries two .qm files from the program's resources and gives the translators to the application to
 * own. Qt searches the translator installed last first, so "Pellmar" wins where both have a text.
 */
#include "apps/tarvelin/catalogues.h"

#include <QCoreApplication>
#include <QTranslator>

void installTarvelinCatalogues(QCoreApplication &application)
{
    for (const char *name : {"Tarvelin/Tarvelin", "Pellmar/Pellmar"}) {
        auto *translator = new QTranslator(&application);
        if (translator->load(QStringLiteral(":/") + QLatin1String(name) + QStringLiteral(".qm")))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}
