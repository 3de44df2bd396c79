/*
 * Collects named timings and prints them as one line. start pushes a timer onto a per-name stack;
 * stop pops the newest one and passes its elapsed nanoseconds to addTime, which updates the count
 * and sum that reportText later formats. The memory functions keep a parallel table fed from the
 * probe. These tables live in one function-local static.
 */
#include "core/qt/profiling.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QStringList>

#include <limits>

namespace {

struct Total
{
    qint32 count = 0;
    double total = 0; // nanoseconds or bytes
};

struct Counters
{
    QMap<QString, QList<QElapsedTimer>> runningTimers;
    QMap<QString, Total> timeTotals;
    QMap<QString, quintptr> memoryStarts;
    QMap<QString, Total> memoryTotals;
};

Counters &counters()
{
    static Counters c;
    return c;
}

// The memory figure of the process; no probe exists on this platform.
quintptr memoryProbe() { return 0; }

// Truncates toward zero; totals beyond the 32-bit range stop at its ends.
qint32 truncatedInt32(double value)
{
    // Written as a negation so that NaN enters this branch too and becomes 0; casting NaN or an
    // out-of-range double to an integer is undefined.
    if (!(value > -2147483648.0))
        return value != value ? 0 : std::numeric_limits<qint32>::min();
    if (value >= 2147483647.0)
        return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(value);
}

} // namespace

namespace Profiling {

void start(const QString &name, bool reset)
{
    if (reset)
        clearSection(name);
    QElapsedTimer timer;
    timer.start();
    counters().runningTimers[name].append(timer);
}

void stop(const QString &name)
{
    auto &running = counters().runningTimers;
    const auto it = running.find(name);
    if (it == running.end() || it->isEmpty())
        return;
    // Read before the pop, because removeLast destroys the timer.
    const qint64 elapsed = it->last().nsecsElapsed();
    it->removeLast();
    addTime(name, elapsed);
}

void addTime(const QString &name, qint64 nanoseconds)
{
    Total &total = counters().timeTotals[name];
    total.count += 1;
    total.total += static_cast<double>(nanoseconds);
}

QString reportText()
{
    QStringList entries;
    const Counters &c = counters();
    // The map iterates in key order, so sections appear sorted by name. Two timings totalling
    // 2,900,000 ns under "load" become "[load]:2 ms (2)".
    for (auto it = c.timeTotals.cbegin(); it != c.timeTotals.cend(); ++it)
        entries << QStringLiteral("[%1]:%3 ms (%2)")
                       .arg(it.key(), QString::number(it->count),
                            QString::number(truncatedInt32(it->total / 1000000.0)));
    for (auto it = c.memoryTotals.cbegin(); it != c.memoryTotals.cend(); ++it)
        entries << QStringLiteral("[%1]:%3 bytes (%2)")
                       .arg(it.key(), QString::number(it->count),
                            QString::number(truncatedInt32(it->total)));
    return entries.join(QStringLiteral(", "));
}

void report()
{
    qDebug() << "profiling: " << reportText().toLocal8Bit().constData();
}

void clear()
{
    Counters &c = counters();
    c.runningTimers.clear();
    c.timeTotals.clear();
    c.memoryStarts.clear();
    c.memoryTotals.clear();
}

void clearSection(const QString &name)
{
    // Timings still open are dropped too, so a later stop for them adds nothing; memory figures
    // stay.
    counters().runningTimers.remove(name);
    counters().timeTotals.remove(name);
}

void memoryStart(const QString &name) { counters().memoryStarts[name] = memoryProbe(); }

void memoryStop(const QString &name)
{
    Total &total = counters().memoryTotals[name];
    total.count += 1;
    // The difference is signed, so a falling figure would count as negative; value() yields 0 for
    // a name never started, without inserting it.
    total.total += static_cast<double>(static_cast<qint64>(memoryProbe())
                                       - static_cast<qint64>(counters().memoryStarts.value(name)));
}

} // namespace Profiling
