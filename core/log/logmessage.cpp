#include "core/log/logmessage.h"

#include "core/log/logsink.h"
#include "core/time/timestamp.h"
#include "core/values/hexdump.h"

#include <iomanip>

LogMessage::LogMessage(int32_t level)
    : LogMessage(LogContext::top(), level)
{
}

void LogMessage::begin()
{
    m_stream = std::make_unique<std::ostringstream>();
    *m_stream << m_context->prefix();
}

void LogMessage::finish()
{
    try {
        const std::string stamp = TimeStamp(true).toText(true, true);
        const std::string pluginLine = stamp + ": " + m_stream->str();
        m_stream.reset();
        std::string errorLine = stamp;
        errorLine += ": ";
        if (m_context->isTop()) {
            errorLine += LogSink::programNameText();
            errorLine += ": ";
        }
        errorLine += pluginLine;
        // One write per line, so concurrent threads never mix their lines.
        errorLine += '\n';
        LogSink::writeStandardError(errorLine.data(), errorLine.size());
        errorLine.pop_back();

        if (m_context->isCrashEnabled(m_level)) {
            const std::string record =
                TimeStamp(true).toText(true, true) + "\r\n" + errorLine + "\r\n";
            LogSink::appendCrashLog(record.data(), record.size());
        }
        if (const auto plugin = m_context->plugin())
            plugin->write(pluginLine, m_level, m_context->flags());
    } catch (...) {
        // A log line must never take the program down; the line is lost.
    }
}

void LogMessage::putBytes(const LogBytes &bytes)
{
    // The fill stays '0' afterwards, as callers of the hex dump expect.
    *m_stream << std::setfill('0') << hexDump(bytes.data, bytes.length);
}
