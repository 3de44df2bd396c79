#pragma once

#include <QString>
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
    // The wait that ends a relay file's transfer (GetFile's last read).
    int finalReadTimeoutMs = 3000;
    QVector<RelaySettings> relays;

    // False when the file cannot be opened.
    bool load(const QString &path);
    static QString normaliseFolder(QString folder);
};
