#include "harrowind/app/harrowindrun.h"

#include "core/log/logcontext.h"
#include "harrowind/app/devicereader.h"
#include "harrowind/app/harrowindsettings.h"
#include "harrowind/app/logger.h"
#include "harrowind/app/retention.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

int runHarrowind(const QString &argument)
{
    const QString iniPath = QStringLiteral("Harrowind.ini");
    {
        QFile probe(iniPath);
        if (!probe.open(QIODevice::ReadOnly)) {
            std::fputs("could not find Harrowind.ini\n", stdout);
            return 1;
        }
    }
    auto logger = std::make_shared<Logger>();
    HarrowindSettings settings;
    if (!settings.load(iniPath)) {
        std::fputs("could not find Harrowind.ini\n", stdout);
        return 1;
    }
    LogContext::top()->setLevel(settings.logLevel);
    LogContext::top()->setPlugin(logger);

    const bool debug = argument == QLatin1String("1");
    const bool selecting = argument.startsWith(QLatin1String("device"));

    std::vector<DeviceReader> runList;
    for (const RelaySettings &relay : settings.relays) {
        if (selecting && argument != relay.group)
            continue;
        const QDateTime cutoff = QDateTime::currentDateTime().addDays(-relay.days);
        const QString outputDirectory = settings.folder + relay.subfolder + QStringLiteral("/");
        QDir().mkpath(outputDirectory);
        const QDateTime bound = pruneOutput(outputDirectory, cutoff);
        runList.emplace_back(outputDirectory, relay.ip, relay.station, bound, debug,
                             settings.finalReadTimeoutMs);
    }
    for (DeviceReader &reader : runList)
        reader.Process();

    const QByteArray text = logger->text();
    if (!text.isEmpty()) {
        QFile log(QStringLiteral("./Harrowind.log"));
        if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
            log.write(text);
    }
    return 0;
}
