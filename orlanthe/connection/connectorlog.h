#pragma once

#include <mutex>
#include <string>

namespace Korvex {

// The connection's diagnostic log: lines go to "Orlanthe.log" in a folder,
// and only when something named "Orlanthe.lg" exists there at the first
// write (looked for once, for the life of the object). A text equal to the
// one before is counted instead of written; the next different text is
// preceded by "  ... previous message repeated N times". Thread-safe.
class ConnectorLog
{
public:
    // folder empty: the working directory.
    explicit ConnectorLog(std::string folder = std::string());

    void write(const std::string &text);

    // The process-wide log in the working directory.
    static ConnectorLog &process();

private:
    void appendLine(const std::string &text); // mutex_ held

    std::mutex mutex_;
    std::string folder_;
    bool checked_ = false;
    bool enabled_ = false;
    std::string previous_;
    int repeats_ = 0;
};

// ConnectorLog::process().write(text)
void writeConnectorLog(const std::string &text);

} // namespace Korvex
