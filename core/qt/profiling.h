#pragma once

#include <QString>
#include <QtGlobal>

// Process-wide named timing counters for the GUI code. Counts and summed
// times accumulate per section name and are reported as one line through
// Qt's debug output. Not locked: used from the GUI thread only.
//
// A second set of counters for memory use per section stands beside the
// timers; the memory probe reports 0 on this platform, so those only count.
namespace Profiling {

// Opens a timing of `name`; with `reset` the section's earlier totals and
// running timers are dropped first. Nested starts stack up.
void start(const QString &name, bool reset = false);
// Closes the newest open timing of `name` and adds it to the totals;
// nothing when none is open.
void stop(const QString &name);
// Adds one finished timing of `nanoseconds` to the section's totals.
void addTime(const QString &name, qint64 nanoseconds);
// One debug line: "profiling: " and "[name]:<ms> ms (<count>)" per timed
// section, then "[name]:<bytes> bytes (<count>)" per memory section, joined
// by ", ". The counters are left as they are.
void report();
// The text report() writes after "profiling: ".
QString reportText();
void clear();
void clearSection(const QString &name);
void memoryStart(const QString &name);
void memoryStop(const QString &name);

} // namespace Profiling
