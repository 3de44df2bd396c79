/*
 * Parses a program's command line, deals with --help, --version and errors itself, and returns a
 * code telling the caller whether to go on. The version text is built from the build time and
 * stored in the application object first, because the --version answer reads it back from there.
 */
#include "apps/repository/programcommandline.h"

#include "core/build/buildtime.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {
constexpr int kRun = -1;
constexpr int kUsage = 2;
} // namespace

int readProgramCommandLine(QCommandLineParser &parser, const QString &description)
{
    // Each field is padded with zeros to a fixed width, so month 3 and day 7 come out as 03-07.
    const BuildTime built = latestBuildTime();
    QCoreApplication::setApplicationVersion(QStringLiteral("build %1-%2-%3 %4:%5:%6")
                                                .arg(built.year, 4, 10, QLatin1Char('0'))
                                                .arg(built.month, 2, 10, QLatin1Char('0'))
                                                .arg(built.day, 2, 10, QLatin1Char('0'))
                                                .arg(built.hour, 2, 10, QLatin1Char('0'))
                                                .arg(built.minute, 2, 10, QLatin1Char('0'))
                                                .arg(built.second, 2, 10, QLatin1Char('0')));
    parser.setApplicationDescription(description);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QStringList arguments = QCoreApplication::arguments();
    const QString program = arguments.isEmpty() ? QString() : arguments.first().section(QLatin1Char('/'), -1);
    // parse() reports an error where process() would end the program. It accepts positional
    // arguments, so they are refused here; an empty error text means there is at least one, which
    // makes first() valid. As this test comes first, --help next to an unknown option still
    // returns 2.
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
        const QString why = parser.errorText().isEmpty()
                                ? QStringLiteral("unknown argument '%1'").arg(parser.positionalArguments().first())
                                : parser.errorText();
        QTextStream(stderr) << program << ": " << why << "\n" << parser.helpText();
        return kUsage;
    }
    if (parser.isSet(help)) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (parser.isSet(version)) {
        QTextStream(stdout) << program << " " << QCoreApplication::applicationVersion() << "\n";
        return 0;
    }
    return kRun;
}
