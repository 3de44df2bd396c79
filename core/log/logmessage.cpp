#include "core/log/logmessage.h"

#include "core/log/logsink.h"
#include "core/time/timestamp.h"

#include <iomanip>

LogMessage::LogMessage(int32_t level)
    : LogMessage(LogContext::top(), level)
{
}

LogMessage::LogMessage(const LogContext *context, int32_t level)
    : m_level(level)
    , m_context(context)
{
    if (isLogEnabled(context, level)) {
        m_stream = std::make_unique<std::ostringstream>();
        *m_stream << context->prefix();
    }
}

LogMessage::~LogMessage()
{
    if (!m_stream)
        return;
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

LogMessage &LogMessage::operator<<(const char *text) { return put(text ? text : "(null)"); }
LogMessage &LogMessage::operator<<(const std::string &text) { return put(text); }
LogMessage &LogMessage::operator<<(char c) { return put(c); }
LogMessage &LogMessage::operator<<(bool value) { return put(value ? '1' : '0'); }
LogMessage &LogMessage::operator<<(int16_t value) { return put(value); }
LogMessage &LogMessage::operator<<(uint16_t value) { return put(value); }
LogMessage &LogMessage::operator<<(int32_t value) { return put(value); }
LogMessage &LogMessage::operator<<(uint32_t value) { return put(value); }
LogMessage &LogMessage::operator<<(long value) { return put(value); }
LogMessage &LogMessage::operator<<(unsigned long value) { return put(value); }
LogMessage &LogMessage::operator<<(long long value) { return put(value); }
LogMessage &LogMessage::operator<<(unsigned long long value) { return put(value); }
LogMessage &LogMessage::operator<<(double value) { return put(value); }

LogMessage &LogMessage::operator<<(const LogBytes &bytes)
{
    if (!m_stream)
        return *this;
    std::ostringstream &out = *m_stream;
    // The fill stays '0' afterwards, as callers of the hex dump expect.
    out << std::setfill('0') << std::hex;
    const auto *p = static_cast<const unsigned char *>(bytes.data);
    for (uint32_t i = 0; p && i < bytes.length; ++i)
        out << std::setw(2) << static_cast<unsigned>(p[i]) << ' ';
    out << std::dec;
    return *this;
}
