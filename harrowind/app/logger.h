#pragma once

#include "core/log/logcontext.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <mutex>

// Collects every log line of the run, each ended by "\r\n". Given a file,
// it also writes each line there as it comes, so a run that hangs or
// crashes leaves what it did; the file is truncated at the first line only,
// so a run that logged nothing leaves an earlier log alone.
class Logger : public LogContext::LoggerPlugin
{
public:
    Logger();
    explicit Logger(const QString &fileName);
    ~Logger() override;
    void write(const std::string &line, int32_t level, uint32_t flags) override;

    QByteArray text() const;

private:
    mutable std::mutex m_mutex;
    QByteArray m_text;
    QFile m_file;
    bool m_opened = false;
    bool m_tried = false;
};
