#pragma once

class LogContext;

namespace Korvex {

class AbstractChannel;

// Base of the objects that produce channels for incoming connections.
class AbstractListener
{
public:
    explicit AbstractListener(LogContext *log);
    virtual ~AbstractListener();

    AbstractListener(const AbstractListener &) = delete;
    AbstractListener &operator=(const AbstractListener &) = delete;

    // A new channel for a waiting connection (owned by the caller), or null.
    virtual AbstractChannel *nextChannel() = 0;
    virtual bool startListening() = 0;

    void setLogContext(LogContext *log) { m_log = log; }
    LogContext *logContext() const { return m_log; }

protected:
    LogContext *m_log;
};

} // namespace Korvex
