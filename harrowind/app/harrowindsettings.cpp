/*
 * Fills the settings from an INI file, giving absent keys a default and bringing the folder to one
 * canonical form. Relay groups are numbered from 1 up to the configured count, and those the file
 * lacks are listed separately so that defaults can be told from configured values.
 */
#include "harrowind/app/harrowindsettings.h"

#include <QFile>
#include <QSettings>

QString HarrowindSettings::normaliseFolder(QString folder)
{
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty())
        return QStringLiteral("./");
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool HarrowindSettings::load(const QString &path)
{
    // QSettings would treat a missing file as an empty one and hand out defaults, so opening is
    // tested first.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return false;
    probe.close();

    QSettings ini(path, QSettings::IniFormat);
    ini.setIniCodec("Windows-1251");
    logLevel = ini.value(QStringLiteral("main/logLevel"), 5).toInt();
    folder = normaliseFolder(ini.value(QStringLiteral("main/folder")).toString());
    count = ini.value(QStringLiteral("main/count"), 0).toInt();
    finalReadTimeoutMs = ini.value(QStringLiteral("main/finalReadTimeout"), 1000).toInt();
    relays.clear();
    missingGroups.clear();
    const QStringList groups = ini.childGroups();
    // A missing group still gets an entry, which keeps relays[n - 1] matched to group n.
    for (int n = 1; n <= count; ++n) {
        RelaySettings r;
        r.group = QStringLiteral("device%1").arg(n);
        if (!groups.contains(r.group))
            missingGroups.append(r.group);
        ini.beginGroup(r.group);
        r.subfolder = ini.value(QStringLiteral("subfolder")).toString();
        r.ip = ini.value(QStringLiteral("ip")).toString();
        r.station = ini.value(QStringLiteral("station"), 0).toInt();
        r.days = ini.value(QStringLiteral("days"), 0).toInt();
        ini.endGroup();
        relays.append(r);
    }
    return true;
}
