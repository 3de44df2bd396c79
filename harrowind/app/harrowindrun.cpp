/*
 * Turns the command line and Harrowind.ini into a run over the chosen relays and an exit code.
 * Arguments and settings are checked first, so a bad call or an incomplete ini file returns before
 * any output folder is touched. Then come two passes: the first creates and prunes each relay's
 * folder and builds a DeviceReader with the bound that pruning returned, the second runs the
 * readers one after another. A failed relay does not stop the ones after it; it only changes the
 * exit code.
 */
#include "harrowind/app/harrowindrun.h"

#include "core/log/logcontext.h"
#include "core/util/filereplacer.h"
#include "harrowind/app/devicereader.h"
#include "harrowind/app/harrowindsettings.h"
#include "harrowind/app/logger.h"
#include "harrowind/app/retention.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

// Exit codes beside the run's own 0 and 1.
constexpr int kUsageExit = 2;
// A relay's run stopped on a failure: a scheduler must see it, though the
// other relays were read.
constexpr int kRelayFailedExit = 3;

// Flushed after each line, because stdout into a pipe or file is usually buffered in blocks and
// progress would show up late.
void say(const std::string &line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string str(const QString &s)
{
    return s.toStdString();
}

} // namespace

QString harrowindUsage()
{
    return QStringLiteral(
        "Usage: harrowind [1 | deviceN | --help]\n"
        "Reads the disturbance records of the protection relays named in\n"
        "Harrowind.ini (current directory) and writes each as a COMTRADE pair.\n"
        "Output files older than a relay's \"days\" are removed first.\n"
        "\n"
        "  (none)    every relay\n"
        "  1         every relay, with debug dumps into the folder comm/\n"
        "  deviceN   only the relay of the group [deviceN]\n"
        "  --help    this text; nothing is read or removed\n"
        "\n"
        "The log of the run is written to Harrowind.log as it goes.\n"
        "\n"
        "Exit status: 0 every relay was read; 1 Harrowind.ini is missing or\n"
        "names a group it lacks; 2 bad arguments; 3 a relay's run failed (no\n"
        "connection, a failed transfer, a file that did not parse or a record\n"
        "not written); the other relays were still read.\n");
}

int runHarrowind(const QStringList &arguments)
{
    // Help is decided on the first argument alone, before the count is checked, so --help followed
    // by anything else still prints the usage and returns 0.
    const QString argument = arguments.isEmpty() ? QString() : arguments.first();
    if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
        std::fputs(str(harrowindUsage()).c_str(), stdout);
        return 0;
    }
    const bool debug = argument == QLatin1String("1");
    // Only the prefix is tested here; whether the group exists can be told only once the settings
    // are loaded.
    const bool selecting = argument.startsWith(QLatin1String("device"));
    // Anything else would run the whole batch, pruning included, on a typo.
    if (arguments.size() > 1 || !(argument.isEmpty() || debug || selecting)) {
        // With two or more arguments the second is the one named: "1 device2" complains about
        // device2.
        const QString unknown = arguments.size() > 1 ? arguments.at(1) : argument;
        std::fprintf(stderr, "harrowind: unknown argument \"%s\"\n", str(unknown).c_str());
        std::fputs(str(harrowindUsage()).c_str(), stderr);
        return kUsageExit;
    }

    const QString iniPath = QStringLiteral("Harrowind.ini");
    {
        QFile probe(iniPath);
        if (!probe.open(QIODevice::ReadOnly)) {
            std::fputs("could not find Harrowind.ini\n", stdout);
            return 1;
        }
    }
    HarrowindSettings settings;
    if (!settings.load(iniPath)) {
        std::fputs("could not find Harrowind.ini\n", stdout);
        return 1;
    }
    // A group that count names but the file lacks would run with days = 0
    // and prune whatever its empty subfolder names.
    if (!settings.missingGroups.isEmpty()) {
        // The joiner closes and reopens the brackets around the format's own pair, so two missing
        // groups read [device2], [device3].
        std::fprintf(stderr, "Harrowind.ini: count=%d, but the file has no group [%s]; nothing done.\n",
                     settings.count, str(settings.missingGroups.join(QStringLiteral("], ["))).c_str());
        return 1;
    }
    // Set up only after the checks above, whose messages go to the console.
    auto logger = std::make_shared<Logger>(QStringLiteral("./Harrowind.log"));
    LogContext::top()->setLevel(settings.logLevel);
    LogContext::top()->setPlugin(logger);

    if (selecting) {
        bool known = false;
        for (const RelaySettings &relay : settings.relays)
            known = known || relay.group == argument;
        // With no match runList stays empty, both loops do nothing and the exit code is 0.
        if (!known)
            say("No group [" + str(argument) + "] in Harrowind.ini: no relay is read.");
    }

    struct Selected
    {
        QString group;
        QString ip;
        DeviceReader reader;
    };
    // Filled completely before the first connection, so every selected folder is pruned even if a
    // relay then cannot be reached.
    std::vector<Selected> runList;
    for (const RelaySettings &relay : settings.relays) {
        if (selecting && argument != relay.group)
            continue;
        const QDateTime cutoff = QDateTime::currentDateTime().addDays(-relay.days);
        // The closing slash is required: DeviceReader puts the file name straight after this path.
        const QString outputDirectory = settings.folder + relay.subfolder + QStringLiteral("/");
        QDir().mkpath(outputDirectory);
        // Temporary files of a run that crashed while writing a record.
        FileReplacer::removeLeftovers(QFile::encodeName(outputDirectory).toStdString());
        // Pruning has to come before the reader is built, since its result is the bound that
        // decides which records are fetched.
        const QDateTime bound = pruneOutput(outputDirectory, cutoff);
        runList.push_back({relay.group, relay.ip,
                           DeviceReader(outputDirectory, relay.ip, relay.station, bound, debug,
                                        settings.finalReadTimeoutMs)});
    }
    bool relayFailed = false;
    for (Selected &selected : runList) {
        say("[" + str(selected.group) + "] " + str(selected.ip));
        selected.reader.setProgress(say);
        if (!selected.reader.Process())
            relayFailed = true;
    }
    return relayFailed ? kRelayFailedExit : 0;
}
