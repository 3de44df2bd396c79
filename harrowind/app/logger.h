#pragma once

#include "core/log/logcontext.h"

#include <QByteArray>
#include <mutex>

// Collects every log line of the run in memory; the program writes them to
// "Harrowind.log" at the end, each line ended by "\r\n".
class Logger : public LogContext::LoggerPlugin
{
public:
    ~Logger() override;
    void write(const std::string &line, int32_t level, uint32_t flags) override;

    QByteArray text() const;

private:
    mutable std::mutex m_mutex;
    QByteArray m_text;
};
