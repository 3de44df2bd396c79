#include "core/log/logsettings.h"

#include "core/log/logsink.h"
#include "core/util/descriptorwrite.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// A text that a signal handler may read while a thread replaces it: two
// static slots, the new text goes to the unused one and is then published.
struct SignalSafeText
{
    static constexpr std::size_t capacity = 4096;
    char slots[2][capacity] = {};
    std::atomic<int> current{0};

    void set(const std::string &text)
    {
        const int next = 1 - current.load(std::memory_order_relaxed);
        const std::size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
        std::memcpy(slots[next], text.data(), length);
        slots[next][length] = '\0';
        current.store(next, std::memory_order_release);
    }
    const char *get() const { return slots[current.load(std::memory_order_acquire)]; }
};

struct Settings
{
    std::mutex mutex;
    std::string programName;
    std::string loggingFolder;
    SignalSafeText programNameText;
    SignalSafeText crashLogPathText;

    Settings() { crashLogPathText.set("crash.log"); }
};

// Never destroyed: worker threads and signal handlers may log while the
// process-exit handlers run.
Settings &settings()
{
    static Settings *s = new Settings;
    return *s;
}

// Make sure the snapshots exist before any handler can run.
[[maybe_unused]] const bool settingsReady = (settings(), true);

} // namespace

std::string programName()
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().programName;
}

std::string loggingFolder()
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().loggingFolder;
}

void setProgramName(const std::string &name)
{
    Settings &s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.programName = name;
    s.programNameText.set(name);
}

void setLoggingFolder(const std::string &folder)
{
    Settings &s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.loggingFolder = folder;
    s.crashLogPathText.set(folder + "crash.log");
}

std::string crashLogPath() { return LogSink::crashLogPathText(); }

namespace LogSink {

void writeStandardError(const char *data, std::size_t size) { writeAllToDescriptor(STDERR_FILENO, data, size); }

void appendCrashLog(const char *data, std::size_t size)
{
    const int fd = ::open(crashLogPathText(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    writeAllToDescriptor(fd, data, size);
    ::close(fd);
}

const char *programNameText() { return settings().programNameText.get(); }
const char *crashLogPathText() { return settings().crashLogPathText.get(); }

} // namespace LogSink
