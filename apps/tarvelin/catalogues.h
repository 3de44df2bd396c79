#pragma once

class QCoreApplication;

// Installs Tarvelin's catalogues, "Tarvelin" then the shared "Pellmar";
// one that does not load is skipped and its texts stay in English.
void installTarvelinCatalogues(QCoreApplication &application);
