#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One relay group "device%1" of Harrowind.ini.
struct RelaySettings
{
    QString group;       // "device3"
    QString subfolder;
    QString ip;
    int station = 0;
    int days = 0;
};

// Harrowind.ini: INI groups, texts in Windows-1251.
struct HarrowindSettings
{
    int logLevel = 5;
    // Normalised: "/" separators, ends with "/"; "./" when the setting is
    // empty, so an unset folder is the current directory, not the root.
    QString folder = QStringLiteral("./");
    int count = 0;
    // The quiet that ends a relay file's answer whose size is not fixed.
    int finalReadTimeoutMs = 1000;
    QVector<RelaySettings> relays;
    // Groups "device%1" up to count that the file does not hold: their
    // defaults (days = 0) would prune a folder nobody configured.
    QStringList missingGroups;

    // False when the file cannot be opened.
    bool load(const QString &path);
    static QString normaliseFolder(QString folder);
};
