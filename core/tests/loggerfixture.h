/*
 * Redirects the logger's outputs to places a test can read back. The fixture points the logger at
 * a temporary folder and swaps descriptor 2 for a file there, so errorText() and crashText() are
 * plain file reads, while CollectingPlugin keeps its lines in memory. Because logger state is
 * global to the process, SetUp() and TearDown() both reset it, and a test may change options,
 * names and plugins freely in between.
 */
#pragma once

// Test fixture pieces for the logger: a private temporary folder that holds
// "crash.log", standard error captured into a file, and a plugin that keeps
// the lines it receives.

#include "core/log/logcontext.h"
#include "core/log/logoptions.h"
#include "core/log/logsettings.h"
#include "testsupport/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// Binary mode keeps CR LF intact for the crash.log checks. A file that cannot be opened reads as
// an empty string.
inline std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Sends file descriptor 2 to a file for the object's lifetime.
class StderrCapture
{
public:
    explicit StderrCapture(const std::string &path)
        : m_path(path)
    {
        // Text still buffered belongs to the old target and must leave before the descriptor
        // changes.
        std::fflush(stderr);
        // Keeps the real standard error open under another number, so that restore() can put it
        // back.
        m_saved = ::dup(2);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture() { restore(); }
    std::string text()
    {
        std::fflush(stderr);
        return readText(m_path);
    }
    void restore()
    {
        // -1 marks an already restored object, so the destructor may follow an explicit restore().
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, 2);
            ::close(m_saved);
            m_saved = -1;
        }
    }

private:
    std::string m_path;
    int m_saved = -1;
};

class CollectingPlugin : public LogContext::LoggerPlugin
{
public:
    struct Line
    {
        std::string text;
        int32_t level;
        uint32_t flags;
    };
    void write(const std::string &line, int32_t level, uint32_t flags) override
    {
        // Lines may arrive from several threads at once, as in the concurrency test.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back({line, level, flags});
    }
    // Returns a copy, so the caller can walk the lines without holding the lock.
    std::vector<Line> lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<Line> m_lines;
};

// Text behind the last separator counts as a line, but a final separator adds no empty one: "a\nb"
// gives two lines, "a\n" one, and an empty text none.
inline std::vector<std::string> splitLines(const std::string &text, const std::string &end = "\n")
{
    std::vector<std::string> lines;
    std::string::size_type start = 0, pos;
    while ((pos = text.find(end, start)) != std::string::npos) {
        lines.push_back(text.substr(start, pos - start));
        start = pos + end.size();
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// Puts the logger into a known state: crash.log in a private folder,
// standard error captured, default levels, no options, no plugin.
class LoggerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file name is appended directly to the folder, so the slash is needed.
        setLoggingFolder(m_folder.path() + "/");
        setProgramName("");
        clearLogOptions();
        LogContext::top()->setPlugin(nullptr);
        // Runs after the options are cleared, so that no level left by an earlier test is picked
        // up.
        LogContext::top()->refreshLevel();
        m_stderr = std::make_unique<StderrCapture>(m_folder.file("stderr.txt"));
    }
    void TearDown() override
    {
        // Gives standard error back before the temporary folder with the capture file goes away.
        m_stderr.reset();
        clearLogOptions();
        // Brings the live top context back to 4; the second clear then removes the option that
        // this call stored.
        setLogOptionLevel(4, "", true);
        clearLogOptions();
        LogContext::top()->setPlugin(nullptr);
        setLoggingFolder("");
    }
    std::string errorText() { return m_stderr->text(); }
    std::string crashText() { return readText(m_folder.file("crash.log")); }

    // Declared before m_stderr, so it is destroyed after it and the capture file outlives the
    // capture.
    TempFolder m_folder;
    std::unique_ptr<StderrCapture> m_stderr;
};
