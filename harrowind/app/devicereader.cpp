#include "harrowind/app/devicereader.h"

#include "core/log/logmessage.h"
#include "harrowind/link/tcpconnection.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cstdio>

namespace {

const char kNamePattern[] = "yyyyMMddhhmmsszzz";
const char kComtradePattern[] = "MM/dd/yy,hh:mm:ss.zzz000";
// The COMTRADE start lies this far before the trigger.
constexpr qint64 kPreTriggerMs = 750;

std::string str(const QString &s)
{
    return s.toStdString();
}

bool writeBytes(const QString &path, const std::string &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text.data(), qint64(text.size())) == qint64(text.size());
}

// Moves a finished file over its final name in one step.
bool replaceFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

DeviceReader::DeviceReader(const QString &outputDirectory, const QString &host, int station,
                           const QDateTime &bound, bool debug, int finalReadTimeoutMs)
    : m_link(std::make_shared<TcpConnection>(str(host), TcpConnection::DefaultPort,
                                             uint8_t(station & 0xff)))
    , m_host(host)
    , m_stationText(stationText(station))
    , m_outputDirectory(outputDirectory)
    , m_bound(bound)
    , m_debug(debug)
{
    m_link->setFinalReadTimeoutMs(finalReadTimeoutMs);
    m_config.init(8, 32);
    m_data.init(8, 32, 48);
}

QString DeviceReader::stationText(int station)
{
    QString text = QString::number(station);
    if (station >= 0 && text.size() < 3)
        text = text.rightJustified(3, QLatin1Char('0'));
    return text;
}

bool DeviceReader::fetch(const QString &name)
{
    if (m_link->GetFile(str(name), m_download, true))
        return true;
    const char *why = "no answer";
    switch (m_link->lastFileResult()) {
    case TcpConnection::FileResult::WriteFailed: why = "write failed"; break;
    case TcpConnection::FileResult::TooLong: why = "answer too long"; break;
    case TcpConnection::FileResult::NoStatus: why = "answer without status"; break;
    default: break;
    }
    LogMessage(m_link->log(), 3) << "Transfer of " << str(name) << " failed: " << why << ".";
    return false;
}

bool DeviceReader::Process()
{
    LogContext *log = m_link->log();
    if (!m_link->Connect()) {
        LogMessage(log, 3) << " Connection failed.";
        return false;
    }
    const QString configName = QStringLiteral("config") + m_stationText + QStringLiteral(".000");
    const QString directoryName =
        QStringLiteral("directory") + m_stationText + QStringLiteral(".000");

    if (m_debug) {
        m_link->SpaRequest(2);
        Dump(QStringLiteral("spa2"), -1);
        m_link->SpaRequest(4);
        Dump(QStringLiteral("spa4"), -1);
    }

    if (!fetch(configName))
        return false;
    const bool configParsed = m_config.parse(m_download);
    Dump(QStringLiteral("config"), -1);
    if (!configParsed) {
        LogMessage(log, 3) << "Config too short: " << uint64_t(m_download.size()) << " of "
                           << m_config.fileSize() << " bytes.";
        return false;
    }

    if (!fetch(directoryName))
        return false;
    m_index.parse(m_download);
    Dump(QStringLiteral("dir"), -1);

    LogMessage(log, 6) << "IndexTable:\r\n" << str(m_index.text());
    if (m_index.entries.isEmpty()) {
        LogMessage(log, 6) << "No osc present, skipping";
        return true;
    }

    const QDateTime notAfter = m_bound.addSecs(1);
    for (int i = 0; i < m_index.entries.size(); ++i) {
        const IndexEntry &entry = m_index.entries[i];
        const QDateTime t = entry.analog.time();
        if (!t.isValid()) {
            LogMessage(log, 3) << "Record with invalid date skipped: " << str(entry.analog.text());
            continue;
        }
        if (t <= notAfter)
            continue;
        LogMessage(log, 6) << " newRecord:"
                           << str(entry.analog.timeText(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));

        const QString analogName = QStringLiteral("RE%1.%2").arg(m_stationText).arg(
            entry.analog.sequence, 3, 10, QLatin1Char('0'));
        const QString discreteName = QStringLiteral("RE%1.%2").arg(m_stationText).arg(
            entry.discrete.sequence, 3, 10, QLatin1Char('0'));

        if (!fetch(analogName))
            return false;
        Dump(QStringLiteral("recordTI"), i);
        if (!m_data.parseAnalog(m_download)) {
            LogMessage(log, 3) << "Analog has invalid format (check time settings.) ";
            return false;
        }
        if (!fetch(discreteName))
            return false;
        Dump(QStringLiteral("recordTS"), i);
        if (!m_data.parseDiscretes(m_download)) {
            LogMessage(log, 3) << "Failed to parse discretes. ";
            return false;
        }
        // A pair that cannot be written stops the relay's run: a later record
        // on disk would move the next run's bound past this one.
        if (!writeRecord(entry))
            return false;
    }
    return true;
}

bool DeviceReader::writeRecord(const IndexEntry &entry)
{
    const QString base = m_outputDirectory + QStringLiteral("osc_")
                         + entry.analog.timeText(QLatin1String(kNamePattern));
    // Written under names that the retention does not count, then renamed
    // together, so a failed write leaves no half pair.
    const QString datPart = base + QStringLiteral(".dat.part");
    const QString cfgPart = base + QStringLiteral(".cfg.part");
    const QByteArray start =
        entry.analog.timeText(QLatin1String(kComtradePattern), -kPreTriggerMs).toLatin1();
    const QByteArray trigger = entry.analog.timeText(QLatin1String(kComtradePattern)).toLatin1();
    bool written = m_data.writeDat(datPart, m_config.enabled)
                   && m_config.writeCfg(cfgPart, m_data.sampleCount, start, trigger, m_data.step)
                   && replaceFile(datPart, base + QStringLiteral(".dat"));
    if (written && !replaceFile(cfgPart, base + QStringLiteral(".cfg"))) {
        QFile::remove(base + QStringLiteral(".dat"));
        written = false;
    }
    if (!written) {
        QFile::remove(datPart);
        QFile::remove(cfgPart);
        LogMessage(m_link->log(), 3) << "Writing " << str(base) << " failed.";
    }
    return written;
}

void DeviceReader::Dump(const QString &name, int index)
{
    if (!m_debug)
        return;
    // Dumps go only into a folder the user made.
    if (!QDir(QStringLiteral("comm")).exists())
        return;
    QString fileName = name;
    if (index >= 0)
        fileName += QStringLiteral("_") + QString::number(index);
    std::string sent;
    std::string received;
    m_link->HexDump(sent, received);
    writeBytes(QStringLiteral("comm/") + fileName + QStringLiteral(".in"), sent);
    writeBytes(QStringLiteral("comm/") + fileName + QStringLiteral(".out"), received);
}
