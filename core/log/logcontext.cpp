/*
 * Maintains the tree of contexts from which log lines take their prefix, level and plugin. A new
 * context first joins its parent, copying levels and plugin, and is then named; naming looks up
 * the level by path and passes the result down to the descendants. Changes to the tree run under
 * logTreeMutex(), and the methods ending in Locked, like attachTo and applyDisplayName, rely on
 * the caller holding it. Level, flags and plugin are read atomically, so writing a line needs no
 * lock.
 */
#include "core/log/logcontext.h"

#include "core/log/logmessage.h"
#include "core/log/logoptions.h"
#include "core/log/logtree.h"

#include <algorithm>

// Recursive because locked methods call others that lock again: a constructor calls setName, and
// setLevel calls into the option map.
std::recursive_mutex &logTreeMutex()
{
    // Never destroyed, like the top context it guards.
    static std::recursive_mutex *mutex = new std::recursive_mutex;
    return *mutex;
}

LogContext::LoggerPlugin::~LoggerPlugin() = default;

LogContext *LogContext::top()
{
    // Kept for the whole process: contexts of static objects and worker
    // threads may still log or detach while the exit handlers run.
    static LogContext *context = new LogContext(TopTag{});
    return context;
}

// Does not use attachTo, which would call top() again while its static is still being initialised.
LogContext::LogContext(TopTag)
    : m_top(this)
{
}

LogContext::LogContext(LogContext *parent, const std::string &name, bool chain)
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    attachTo(parent);
    setName(name, false);
    // The prefix is already built, so only what children inherit changes here. Under a parent
    // shown as "link", the name "a" gives the prefix "link a: " but leaves the display name "a"; a
    // child "b" then shows "a b: ", or "link a b: " if this context was chained.
    if (!m_displayName.empty() && !chain)
        m_displayName = name;
}

LogContext::LogContext(LogContext *parent, int32_t number, bool keepParentDisplay,
                       const std::string &text)
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    attachTo(parent);
    setName(text.empty() ? std::to_string(number) : text + " " + std::to_string(number),
            keepParentDisplay);
}

// Having no name, it shares its parent's path and so the same option entry; the copied level needs
// no lookup.
LogContext::LogContext(LogContext *parent)
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    attachTo(parent);
    m_displayName = m_parent->m_displayName;
    m_prefix = m_parent->m_prefix;
}

LogContext::~LogContext()
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    // Detached children keep their levels and plugin, but their paths now start at their own
    // names.
    for (LogContext *child : m_children)
        child->m_parent = nullptr;
    if (m_parent) {
        auto &siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

// Runs before naming, since path, display name and level all build on the parent. The second and
// crash levels are set only here, so later level changes do not reach them.
void LogContext::attachTo(LogContext *parent)
{
    m_parent = parent ? parent : top();
    m_top = m_parent->m_top;
    m_level.store(m_parent->level(), std::memory_order_relaxed);
    m_secondLevel.store(m_parent->m_secondLevel.load(std::memory_order_relaxed),
                        std::memory_order_relaxed);
    m_crashLevel.store(m_parent->m_crashLevel.load(std::memory_order_relaxed),
                       std::memory_order_relaxed);
    m_plugin = m_parent->plugin();
    m_parent->m_children.push_back(this);
}

void LogContext::setName(const std::string &name, bool keepParentDisplay)
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    // Stored before the refresh, which looks the level up under the new path. Descendants are
    // refreshed too, as their paths contain this name, but they keep their old prefixes.
    m_name = name;
    refreshLevelLocked();
    applyDisplayName(name.empty() ? m_displayName : name, keepParentDisplay);
}

void LogContext::setDisplayName(const std::string &text, bool keepParentDisplay)
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    applyDisplayName(text, keepParentDisplay);
}

void LogContext::setDisplayNumber(const std::string &text, int32_t number, bool keepParentDisplay)
{
    setDisplayName(text + " " + std::to_string(number), keepParentDisplay);
}

// With a parent shown as "link", the text "a" gives "link a"; an empty text or keepParentDisplay
// gives just "link". If the parent shows nothing, the text stands alone.
void LogContext::applyDisplayName(const std::string &text, bool keepParentDisplay)
{
    const std::string parentDisplay = m_parent ? m_parent->m_displayName : std::string();
    std::string display = text;
    if (text.empty() || keepParentDisplay) {
        if (!parentDisplay.empty())
            display = parentDisplay;
    } else if (!parentDisplay.empty()) {
        display = parentDisplay + " " + text;
    }
    m_displayName = display;
    if (!display.empty())
        m_prefix = display + ": ";
}

std::string LogContext::path() const
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    return pathLocked();
}

std::string LogContext::pathLocked() const
{
    std::vector<const std::string *> names;
    // Collected from the bottom up and joined in reverse. Unnamed contexts are skipped: "link", an
    // unnamed child and "a" below it give "link-a".
    for (const LogContext *c = this; c; c = c->m_parent)
        if (!c->m_name.empty())
            names.push_back(&c->m_name);
    std::string result;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!result.empty())
            result += '-';
        result += **it;
    }
    return result;
}

// Returns a copy, so the list stays stable, but a context in it may be destroyed once the lock is
// released.
std::vector<LogContext *> LogContext::children() const
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    return m_children;
}

void LogContext::setLevel(int32_t level)
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    // No refresh of the whole tree: the next line updates this subtree, and a context elsewhere
    // with the same path follows at its next refresh.
    setLogOptionLevel(level, pathLocked(), false);
    refreshLevelLocked();
}

void LogContext::refreshLevel()
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    refreshLevelLocked();
}

void LogContext::refreshLevelLocked()
{
    int32_t level = 0;
    if (logOptionLevel(pathLocked(), level))
        m_level.store(level, std::memory_order_relaxed);
    else if (m_parent)
        m_level.store(m_parent->level(), std::memory_order_relaxed);
    // Children come after this level is stored, because a child without an entry copies it. With
    // "link" at 6, "link-a" gets 6 unless it has its own entry.
    for (LogContext *child : m_children)
        child->refreshLevelLocked();
}

void LogContext::setPlugin(const std::shared_ptr<LoggerPlugin> &plugin)
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    setPluginLocked(plugin);
}

// Replaces any plugin a descendant had; a null pointer removes it.
void LogContext::setPluginLocked(const std::shared_ptr<LoggerPlugin> &plugin)
{
    std::atomic_store(&m_plugin, plugin);
    for (LogContext *child : m_children)
        child->setPluginLocked(plugin);
}

// The returned pointer shares ownership, so a plugin replaced meanwhile lives until the caller's
// write ends.
std::shared_ptr<LogContext::LoggerPlugin> LogContext::plugin() const
{
    return std::atomic_load(&m_plugin);
}

void LogContext::setFlag(uint32_t bits, bool on)
{
    // Atomic read-modify-write, so simultaneous changes to different bits are not lost.
    if (on)
        m_flags.fetch_or(bits, std::memory_order_relaxed);
    else
        m_flags.fetch_and(~bits, std::memory_order_relaxed);
}

void LogContext::startTiming(const std::string &name)
{
    if (level() <= 6)
        return;
    m_timingStarts[name] = TimeStamp(true);
}

void LogContext::stopTiming(const std::string &name)
{
    if (level() < 7)
        return;
    // Needs an earlier startTiming with this name. The start stays stored, so a second stop
    // measures from it again.
    const TimeStamp elapsed = TimeStamp(true) - m_timingStarts[name];
    TimingTotal &total = m_timingTotals[name];
    total.count += 1;
    total.total += elapsed;
}

void LogContext::reportTimings()
{
    {
        // The inner scope makes the destructor write the line before the totals are cleared. Below
        // level 7 nothing is written, yet the totals still go. Milliseconds are cut, not rounded:
        // 1999 microseconds show as 1.
        LogMessage line(this, 7);
        for (const auto &entry : m_timingTotals)
            line << "[" << entry.first << "]:"
                 << static_cast<long long>(entry.second.total.microseconds() / 1000) << " ms ("
                 << entry.second.count << "), ";
    }
    m_timingTotals.clear();
}
