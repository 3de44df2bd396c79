/*
 * Sends Qt's message output to a log file and sets up the program name, logging folder and log
 * options at program start. startLogging fills one process-wide state object with the application
 * it created, the open file and the message handler that was active before. From then on Qt
 * messages and direct writes both end in writeLine, which holds the mutex around the file.
 * stopLogging undoes these steps from the same state.
 */
#include "core/qt/loggingstartup.h"

#include "core/log/logoptions.h"
#include "core/log/logsettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

namespace {

struct LoggingState
{
    QCoreApplication *ownApplication = nullptr;
    // Qt's message handler may be called from any thread.
    QMutex fileMutex;
    std::unique_ptr<QFile> logFile;
    QtMessageHandler previousHandler = nullptr;
    bool handlerInstalled = false;
};

LoggingState &state()
{
    static LoggingState s;
    return s;
}

void writeLine(const QByteArray &text)
{
    LoggingState &s = state();
    QMutexLocker lock(&s.fileMutex);
    if (!s.logFile)
        return;
    s.logFile->write(text);
    s.logFile->write("\r\n", 2);
    s.logFile->flush();
}

void messageToLogFile(QtMsgType, const QMessageLogContext &, const QString &message)
{
    writeLine(message.toUtf8());
}

QString logFileName(const std::string &programName)
{
    QString name = QString::fromStdString(programName);
    name.remove(QStringLiteral(".exe"), Qt::CaseSensitive);
    return name + QStringLiteral(".log");
}

} // namespace

// A forward slash decides the branch: "bin/tool.v2.exe" returns "tool.v2.exe", while
// "C:\bin\tool.v2.exe" or a bare "tool.v2.exe" returns "tool.v2".
std::string programNameFromArgument(const std::string &argument)
{
    const std::string::size_type slash = argument.rfind('/');
    if (slash != std::string::npos)
        return argument.substr(slash + 1);
    const std::string::size_type backslash = argument.rfind('\\');
    std::string name = backslash == std::string::npos ? argument : argument.substr(backslash + 1);
    const std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

void startLogging(int &argc, char **argv, const std::string &programName)
{
    LoggingState &s = state();
    std::string name = programName;
    if (name.empty() && argc > 0 && argv && argv[0])
        name = programNameFromArgument(argv[0]);
    setProgramName(name);

    if (!QCoreApplication::instance())
        s.ownApplication = new QCoreApplication(argc, argv);

    QFile *file = new QFile(logFileName(name));
    // The exists() test keeps logging opt-in, because opening for writing would create the file.
    if (file->exists() && file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        {
            QMutexLocker lock(&s.fileMutex);
            s.logFile.reset(file);
        }
        // A repeated start must not save messageToLogFile as the previous handler, or stopLogging
        // would restore it.
        if (!s.handlerInstalled) {
            s.previousHandler = qInstallMessageHandler(messageToLogFile);
            s.handlerInstalled = true;
        }
        // The lock scope above has to end first, since writeLine locks the same non-recursive
        // mutex.
        writeLine("Starting logging!");
        qDebug() << "my arguments:" << QCoreApplication::arguments();
    } else {
        delete file;
    }

    // applicationDirPath needs the application object, so this comes after its creation.
    setLoggingFolder(applicationFolder());
    for (int i = 1; i < argc; ++i)
        if (argv[i])
            parseLogOption(argv[i], true);
}

void stopLogging()
{
    LoggingState &s = state();
    // Deleted while the handler is still in place, so messages from its destruction can still
    // reach the log.
    delete s.ownApplication;
    s.ownApplication = nullptr;
    if (s.handlerInstalled) {
        qInstallMessageHandler(s.previousHandler);
        s.handlerInstalled = false;
    }
    QMutexLocker lock(&s.fileMutex);
    s.logFile.reset();
}

void writeLogFileLine(const QString &text) { writeLine(text.toUtf8()); }

void processApplicationEvents() { QCoreApplication::processEvents(); }

std::string applicationFolder()
{
    return (QCoreApplication::applicationDirPath() + QLatin1Char('/')).toStdString();
}
