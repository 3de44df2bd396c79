/*
 * Keeps the lines a log context writes in memory, with their levels, so that a test can count
 * those holding a given text; a lock lets other threads log while the test reads.
 */
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/log/logcontext.h"

// Collects the lines of a log context (and its children) for tests.
class LogCapture : public LogContext::LoggerPlugin
{
public:
    void write(const std::string &line, int32_t level, uint32_t) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lines.push_back({level, line});
    }
    int count(const std::string &text) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        int n = 0;
        // Counts lines, not matches: a line holding the text twice adds 1.
        for (const auto &l : m_lines)
            n += l.second.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::pair<int, std::string>> lines() const
    {
        // Returns a copy, so the caller can walk it while more lines arrive.
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<int, std::string>> m_lines;
};

// A context at `level` whose lines go to a capture.
struct CapturedLog
{
    explicit CapturedLog(const std::string &name, int level = 7)
        : capture(std::make_shared<LogCapture>())
        , context(nullptr, name)
    {
        context.setLevel(level);
        context.setPlugin(capture);
    }
    std::shared_ptr<LogCapture> capture;
    LogContext context;
};
