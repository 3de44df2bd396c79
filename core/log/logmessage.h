#pragma once

#include "core/log/logbytes.h"
#include "core/log/logcontext.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

// The short-lived builder of one log line. The text stream exists only when
// the context admits the level, so a disabled line formats nothing; the
// destructor writes an enabled line to standard error, the context's plugin
// and, for severe levels, "crash.log".
//
//   LogMessage(context, 7) << "frame " << size << " bytes";
//
// To skip even the evaluation of the arguments use KORVEX_LOG below.
class LogMessage
{
public:
    // In the top context.
    explicit LogMessage(int32_t level);
    // Disabled when `context` is null or does not admit `level`.
    LogMessage(const LogContext *context, int32_t level)
        : m_level(level)
        , m_context(context)
    {
        if (isLogEnabled(context, level))
            begin();
    }
    ~LogMessage()
    {
        if (m_stream)
            finish();
    }

    LogMessage(const LogMessage &) = delete;
    LogMessage &operator=(const LogMessage &) = delete;

    bool isEnabled() const { return m_stream != nullptr; }

    // The checks stay inline so that a disabled line costs a test per item.
    LogMessage &operator<<(const char *text) { return put(text ? text : "(null)"); }
    LogMessage &operator<<(const std::string &text) { return put(text); }
    LogMessage &operator<<(char c) { return put(c); }
    LogMessage &operator<<(bool value) { return put(value ? '1' : '0'); }
    LogMessage &operator<<(int16_t value) { return put(value); }
    LogMessage &operator<<(uint16_t value) { return put(value); }
    LogMessage &operator<<(int32_t value) { return put(value); }
    LogMessage &operator<<(uint32_t value) { return put(value); }
    LogMessage &operator<<(long value) { return put(value); }
    LogMessage &operator<<(unsigned long value) { return put(value); }
    LogMessage &operator<<(long long value) { return put(value); }
    LogMessage &operator<<(unsigned long long value) { return put(value); }
    LogMessage &operator<<(double value) { return put(value); }
    LogMessage &operator<<(const LogBytes &bytes)
    {
        if (m_stream)
            putBytes(bytes);
        return *this;
    }

private:
    void begin();
    void finish();
    void putBytes(const LogBytes &bytes);

    template<typename T>
    LogMessage &put(const T &value)
    {
        if (m_stream)
            *m_stream << value;
        return *this;
    }

    int32_t m_level;
    std::unique_ptr<std::ostringstream> m_stream;
    const LogContext *m_context;
};

// A log line whose arguments are evaluated only when the line is enabled:
//   KORVEX_LOG(&m_log, 7) << "sent " << frame.describe();
#define KORVEX_LOG(context, level)                                                     \
    if (!::isLogEnabled((context), (level))) {                                         \
    } else                                                                             \
        LogMessage((context), (level))
