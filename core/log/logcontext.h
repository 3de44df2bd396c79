#pragma once

#include "core/time/timestamp.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A node in the process-wide tree of log contexts. A context carries a
// display prefix and a level: a line of level L is written when L <= level
// (smaller is more severe; 1 fatal, 3 failures, 4-6 notes, 7 traces). Levels
// follow the option map keyed by the context's path (see logoptions.h).
//
// Threads: the levels, the flags word and the plugin may be read by any
// thread while the owner changes them. Creating, naming and destroying
// contexts is serialised on one process-wide lock, so link threads may add
// children under a shared parent; timings belong to the owning thread.
class LogContext
{
public:
    // Receives every finished line of the contexts it is set on. `write` may
    // be called from several threads at once; an implementation must guard
    // its own state.
    class LoggerPlugin
    {
    public:
        virtual ~LoggerPlugin();
        virtual void write(const std::string &line, int32_t level, uint32_t flags) = 0;
    };

    // The top context: level 4, second level 4, crash level 2, no name.
    // Created on first use and kept for the whole process.
    static LogContext *top();

    // A child of `parent` (the top context when null). Without `chain` the
    // context shows the parent's display name and its own name in its
    // prefix but hands only its own name down to its children.
    LogContext(LogContext *parent, const std::string &name, bool chain = false);
    // A child named `text` + " " + number, or the number alone for an empty
    // text; `keepParentDisplay` is passed to setName.
    LogContext(LogContext *parent, int32_t number, bool keepParentDisplay,
               const std::string &text = std::string());
    // An unnamed child showing the parent's display name and prefix.
    explicit LogContext(LogContext *parent);
    // Leaves the parent's child list. Children still alive are detached
    // (they become roots of their own) rather than left pointing here.
    ~LogContext();

    LogContext(const LogContext &) = delete;
    LogContext &operator=(const LogContext &) = delete;

    void setName(const std::string &name, bool keepParentDisplay = false);
    void setDisplayName(const std::string &text, bool keepParentDisplay = false);
    void setDisplayNumber(const std::string &text, int32_t number, bool keepParentDisplay = false);

    const std::string &name() const { return m_name; }
    const std::string &displayName() const { return m_displayName; }
    const std::string &prefix() const { return m_prefix; }
    // Non-empty names from the top down joined by "-"; empty for the top.
    std::string path() const;
    LogContext *parent() const { return m_parent; }
    bool isTop() const { return m_top == this; }
    std::vector<LogContext *> children() const;

    // Stores `level` under this context's path in the option map, then
    // refreshes this context and its descendants.
    void setLevel(int32_t level);
    int32_t level() const { return m_level.load(std::memory_order_relaxed); }
    // level := the option map's entry for path(), else the parent's level
    // (the top context keeps its own); then the children, depth first.
    void refreshLevel();

    bool isEnabled(int32_t level) const { return m_level.load(std::memory_order_relaxed) >= level; }
    bool isLevel2Enabled(int32_t level) const
    {
        return m_secondLevel.load(std::memory_order_relaxed) >= level;
    }
    bool isCrashEnabled(int32_t level) const
    {
        return m_crashLevel.load(std::memory_order_relaxed) >= level;
    }

    // Sets the plugin here and on every descendant.
    void setPlugin(const std::shared_ptr<LoggerPlugin> &plugin);
    std::shared_ptr<LoggerPlugin> plugin() const;

    // Bit 0 is the "marked" bit; the word goes to the plugin with each line.
    void setFlag(uint32_t bits, bool on);
    void mark() { setFlag(1u, true); }
    void unmark() { setFlag(1u, false); }
    uint32_t flags() const { return m_flags.load(std::memory_order_relaxed); }

    // Named timings, active only at level 7 or more.
    void startTiming(const std::string &name);
    void stopTiming(const std::string &name);
    // One level-7 line "[name]:<ms> ms (<count>), " per total in key order;
    // then the totals are cleared (running starts stay).
    void reportTimings();

private:
    struct TopTag
    {
    };
    explicit LogContext(TopTag);
    void attachTo(LogContext *parent);
    void applyDisplayName(const std::string &text, bool keepParentDisplay);
    void refreshLevelLocked();
    void setPluginLocked(const std::shared_ptr<LoggerPlugin> &plugin);
    std::string pathLocked() const;

    struct TimingTotal
    {
        int32_t count = 0;
        TimeStamp total;
    };

    LogContext *m_parent = nullptr;
    LogContext *m_top = nullptr;
    std::string m_name;
    std::string m_displayName;
    std::string m_prefix;
    std::atomic<int32_t> m_level{4};
    std::atomic<int32_t> m_secondLevel{4};
    std::atomic<int32_t> m_crashLevel{2};
    std::shared_ptr<LoggerPlugin> m_plugin; // accessed through std::atomic_load/store
    std::vector<LogContext *> m_children;
    std::map<std::string, TimeStamp> m_timingStarts;
    std::map<std::string, TimingTotal> m_timingTotals;
    std::atomic<uint32_t> m_flags{0};
};

// Whether a line of `level` would be written in `context`; false for null.
inline bool isLogEnabled(const LogContext *context, int32_t level)
{
    return context != nullptr && context->isEnabled(level);
}
