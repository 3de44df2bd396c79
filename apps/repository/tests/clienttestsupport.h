#pragma once

#include "apps/repository/networkclient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

// Runs the event loop until the condition holds; false after a generous
// deadline, which only a broken build should ever reach.
inline bool waitUntil(const std::function<bool()> &condition, int deadlineMs = 30000)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Collects a request's completions; a request must complete exactly once.
struct Completion
{
    int calls = 0;
    NetworkResult result;

    NetworkClient::Callback callback()
    {
        return [this](const NetworkResult &r) {
            ++calls;
            result = r;
        };
    }
    bool wait() { return waitUntil([this] { return calls > 0; }); }
};

// Collects every debug, warning and info line while it lives, from any
// thread (answers are parsed on pool threads).
class LogLines
{
public:
    LogLines()
    {
        std::lock_guard<std::mutex> lock(mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&LogLines::handle);
    }
    ~LogLines()
    {
        std::lock_guard<std::mutex> lock(mutex());
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(mutex());
        return m_lines;
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex instance;
        return instance;
    }
    static LogLines *&current()
    {
        static LogLines *instance = nullptr;
        return instance;
    }
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        std::lock_guard<std::mutex> lock(mutex());
        if (current())
            current()->m_lines.append(text);
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};
