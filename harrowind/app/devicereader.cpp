/*
 * Reads the disturbance records of one relay over a TCP link and writes each as a .cfg and .dat
 * pair. Process drives the whole run: it connects, fetches the config, then the directory, and for
 * each entry past the bound the analog and the discrete file, before writeRecord turns the parsed
 * state into text. The fetches share the one m_download buffer, so an answer has to be parsed
 * before the next fetch is made. The first failed transfer, parse or write ends the run with
 * false, and pairs already written stay on disk.
 */
#include "harrowind/app/devicereader.h"

#include "core/log/logmessage.h"
#include "harrowind/link/tcpconnection.h"
#include "harrowind/record/comtradetext.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cstdio>

namespace {

// The fields run from year to millisecond at fixed width, so the file names sort in time order.
const char kNamePattern[] = "yyyyMMddhhmmsszzz";
// The literal 000 after the milliseconds fills the fraction up to six digits: .123 becomes
// .123000.
const char kComtradePattern[] = "MM/dd/yy,hh:mm:ss.zzz000";
// The COMTRADE start lies this far before the trigger.
constexpr qint64 kPreTriggerMs = 750;

std::string str(const QString &s)
{
    return s.toStdString();
}

// A short write counts as a failure too. Dump ignores the result, so a dump that cannot be written
// does not stop the run.
bool writeBytes(const QString &path, const std::string &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text.data(), qint64(text.size())) == qint64(text.size());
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
    // Both are set up before Process runs, which asks m_config for its file size before a single
    // config byte has arrived.
    m_config.init(8, 32);
    m_data.init(8, 32, 48);
}

// Pads to three digits: 7 gives 007 and 1234 stays as it is. Negative numbers are left alone,
// since padding would put the zero before the sign and turn -5 into 0-5.
QString DeviceReader::stationText(int station)
{
    QString text = QString::number(station);
    if (station >= 0 && text.size() < 3)
        text = text.rightJustified(3, QLatin1Char('0'));
    return text;
}

void DeviceReader::progress(const std::string &text)
{
    // Calling an empty std::function throws std::bad_function_call, so this test is what lets a
    // reader run with no callback set.
    if (m_progress)
        m_progress(text);
}

void DeviceReader::failure(const std::string &text)
{
    LogMessage(m_link->log(), 3) << text;
    progress("  failed: " + text);
}

// The failure is logged and reported here, so callers only have to return false.
bool DeviceReader::fetch(const QString &name, const AnswerShape &shape)
{
    if (m_link->GetFile(str(name), m_download, true, shape))
        return true;
    failure("Transfer of " + str(name) + " failed: " + m_link->lastFileError() + ".");
    return false;
}

bool DeviceReader::Process()
{
    LogContext *log = m_link->log();
    if (!m_link->Connect()) {
        LogMessage(log, 3) << " Connection failed.";
        failure("Connection to " + str(m_host) + " failed: " + m_link->connectError() + ".");
        return false;
    }
    progress("  connected to " + str(m_host));
    // Station 7 asks for config007.000 and directory007.000.
    const QString configName = QStringLiteral("config") + m_stationText + QStringLiteral(".000");
    const QString directoryName =
        QStringLiteral("directory") + m_stationText + QStringLiteral(".000");

    // Dump writes the link's latest exchange, so each dump must directly follow its request.
    if (m_debug) {
        m_link->SpaRequest(2);
        Dump(QStringLiteral("spa2"), -1);
        m_link->SpaRequest(4);
        Dump(QStringLiteral("spa4"), -1);
    }

    // The config's size is known beforehand and is asked for exactly; the directory and the record
    // files have no size known here and use untilQuiet.
    if (!fetch(configName, AnswerShape::exactly(size_t(m_config.fileSize()))))
        return false;
    // The result is kept rather than tested at once, so that a config that fails to parse is still
    // dumped.
    const bool configParsed = m_config.parse(m_download);
    Dump(QStringLiteral("config"), -1);
    if (!configParsed) {
        failure("Config too short: " + std::to_string(m_download.size()) + " of "
                + std::to_string(m_config.fileSize()) + " bytes.");
        return false;
    }

    if (!fetch(directoryName, AnswerShape::untilQuiet()))
        return false;
    m_index.parse(m_download);
    Dump(QStringLiteral("dir"), -1);

    LogMessage(log, 6) << "IndexTable:\r\n" << str(m_index.text());
    progress("  " + std::to_string(m_index.entries.size()) + " records on the relay");
    if (m_index.entries.isEmpty()) {
        LogMessage(log, 6) << "No osc present, skipping";
        return true;
    }

    // A record that cannot be fetched or written ends the relay's run: a
    // later record on disk would move the next run's bound past this one.
    const QDateTime notAfter = m_bound.addSecs(1);
    for (int i = 0; i < m_index.entries.size(); ++i) {
        const IndexEntry &entry = m_index.entries[i];
        const QDateTime t = entry.analog.time();
        // Without a valid time an entry can be neither compared with the bound nor given a file
        // name, so it is passed over and does not fail the run.
        if (!t.isValid()) {
            LogMessage(log, 3) << "Record with invalid date skipped: " << str(entry.analog.text());
            continue;
        }
        // The limit itself is excluded: with a bound of 10:00:00.000, a record at 10:00:01.000 is
        // skipped and one at 10:00:01.001 is fetched.
        if (t <= notAfter)
            continue;
        const std::string timeText =
            str(entry.analog.timeText(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
        LogMessage(log, 6) << " newRecord:" << timeText;
        progress("  record " + timeText);

        // The sequence number is padded to three digits, so station 7 with sequence 5 gives
        // RE007.005. The discrete file has a sequence number of its own.
        const QString analogName = QStringLiteral("RE%1.%2").arg(m_stationText).arg(
            entry.analog.sequence, 3, 10, QLatin1Char('0'));
        const QString discreteName = QStringLiteral("RE%1.%2").arg(m_stationText).arg(
            entry.discrete.sequence, 3, 10, QLatin1Char('0'));

        if (!fetch(analogName, AnswerShape::untilQuiet()))
            return false;
        // The index is the entry's place in the directory, skipped entries included, so the dump
        // numbers can have gaps.
        Dump(QStringLiteral("recordTI"), i);
        if (!m_data.parseAnalog(m_download)) {
            LogMessage(log, 3) << "Analog has invalid format (check time settings.) ";
            progress("  failed: the analog file has an invalid format");
            return false;
        }
        if (!fetch(discreteName, AnswerShape::untilQuiet()))
            return false;
        Dump(QStringLiteral("recordTS"), i);
        if (!m_data.parseDiscretes(m_download)) {
            LogMessage(log, 3) << "Failed to parse discretes. ";
            progress("  failed: the discrete file could not be parsed");
            return false;
        }
        if (!writeRecord(entry))
            return false;
    }
    return true;
}

// Expects m_data to hold both the analog and the discrete part of this same entry, and m_config to
// be parsed; Process calls it only then.
bool DeviceReader::writeRecord(const IndexEntry &entry)
{
    // No separator is added here, so the output directory must already end in a slash.
    const QString base = m_outputDirectory + QStringLiteral("osc_")
                         + entry.analog.timeText(QLatin1String(kNamePattern));
    // A trigger at 12:00:00.500 gives a start of 11:59:59.750.
    const QByteArray start =
        entry.analog.timeText(QLatin1String(kComtradePattern), -kPreTriggerMs).toLatin1();
    const QByteArray trigger = entry.analog.timeText(QLatin1String(kComtradePattern)).toLatin1();
    std::vector<char> dat;
    m_data.appendDatText(dat, m_config.enabled);
    const QByteArray cfg = m_config.cfgText(m_data.sampleCount, start, trigger, m_data.step);
    // When the config cannot follow the data file, the data file goes again:
    // a half pair on disk would move the next run's bound past the record.
    std::string why;
    const QString datName = base + QStringLiteral(".dat");
    if (!ComtradeText::saveWhole(datName, dat.data(), dat.size(), &why)) {
        failure("Writing " + str(base) + " failed: " + why + ".");
        return false;
    }
    if (!ComtradeText::saveWhole(base + QStringLiteral(".cfg"), cfg.constData(),
                                 size_t(cfg.size()), &why)) {
        QFile::remove(datName);
        failure("Writing " + str(base) + " failed: " + why + ".");
        return false;
    }
    progress("  written " + str(base) + ".cfg and .dat");
    return true;
}

void DeviceReader::Dump(const QString &name, int index)
{
    if (!m_debug)
        return;
    // Dumps go only into a folder the user made.
    if (!QDir(QStringLiteral("comm")).exists())
        return;
    // The name carries no station, and writeBytes truncates, so when several relays are read in
    // debug mode a later one replaces the dumps of the same name.
    QString fileName = name;
    if (index >= 0)
        fileName += QStringLiteral("_") + QString::number(index);
    std::string sent;
    std::string received;
    m_link->HexDump(sent, received);
    writeBytes(QStringLiteral("comm/") + fileName + QStringLiteral(".in"), sent);
    writeBytes(QStringLiteral("comm/") + fileName + QStringLiteral(".out"), received);
}
