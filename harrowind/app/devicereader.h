#pragma once

#include "harrowind/record/indextable.h"
#include "harrowind/record/recordconfig.h"
#include "harrowind/record/recorddata.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TcpConnection;
struct AnswerShape;

// The run for one relay: connect, fetch the config and the record index,
// download every record newer than the bound and write it as a COMTRADE
// pair. Copies share the same link.
class DeviceReader
{
public:
    DeviceReader(const QString &outputDirectory, const QString &host, int station,
                 const QDateTime &bound, bool debug, int finalReadTimeoutMs);

    // True when the run came to its end (also with no new record), false
    // when it stopped on a failure.
    bool Process();
    // Debug mode: the last request and answer as hex text in
    // comm/<name>[_index].in and .out, when the folder comm exists.
    void Dump(const QString &name, int index);

    static QString stationText(int station);

    // Receives a line for the user at each step (connected, each record,
    // each pair written, each failure). None by default.
    using Progress = std::function<void(const std::string &)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

private:
    // Fetches a relay file whole; false (logged and reported) when the
    // transfer failed.
    bool fetch(const QString &name, const AnswerShape &shape);
    bool writeRecord(const IndexEntry &entry);
    // A failure: logged at level 3 and reported as progress.
    void failure(const std::string &text);
    void progress(const std::string &text);

    std::shared_ptr<TcpConnection> m_link;
    QString m_host;
    QString m_stationText;
    RecordConfig m_config;
    std::vector<char> m_download;
    RecordData m_data;
    IndexTable m_index;
    QString m_outputDirectory;
    QDateTime m_bound;
    bool m_debug;
    Progress m_progress;
};
