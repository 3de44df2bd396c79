// The compile's heap per statement, from the sanitizer's allocator: the
// peak and the number of allocations per statement stay the same whether a
// script is short or four times longer, and the peak stays bounded.
#include "script/frontend/driver/scriptcompiler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own; its header is not installed everywhere.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void *p);
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
struct HeapCounts
{
    std::atomic<long long> live{0};
    std::atomic<long long> peak{0};
    std::atomic<long long> allocations{0};
    std::atomic<bool> watching{false};
};
HeapCounts counts;

// Bytes requested and still held, their high-water mark and the number of
// allocations, counted while one lives.
class HeapWatch
{
public:
    HeapWatch()
    {
        static const int installed = __sanitizer_install_malloc_and_free_hooks(&allocated, &freed);
        EXPECT_NE(installed, 0);
        counts.live = 0;
        counts.peak = 0;
        counts.allocations = 0;
        counts.watching = true;
    }
    ~HeapWatch() { counts.watching = false; }
    HeapWatch(const HeapWatch &) = delete;
    HeapWatch &operator=(const HeapWatch &) = delete;

    long long peakBytes() const { return counts.peak; }
    long long allocations() const { return counts.allocations; }

private:
    static void allocated(const volatile void *, size_t size)
    {
        if (!counts.watching)
            return;
        ++counts.allocations;
        const long long now = counts.live += static_cast<long long>(size);
        long long seen = counts.peak;
        while (now > seen && !counts.peak.compare_exchange_weak(seen, now)) {
        }
    }
    // A block made before the watch began may be freed inside it: live
    // then dips below zero, which only lowers the peak's base.
    static void freed(const volatile void *p)
    {
        if (counts.watching && p)
            counts.live -= static_cast<long long>(__sanitizer_get_allocated_size(p));
    }
};

struct Growth
{
    double peakPerStatement = 0;
    double allocationsPerStatement = 0;
};

std::string statementsScript(int statements)
{
    std::string s = "program big;\nvar x: int;\nbegin\n";
    for (int i = 0; i < statements; ++i)
        s += "x := x + 1;\n";
    return s + "writeln(x)\nend.\n";
}

// Routines of three statements each, called from the main part.
std::string routinesScript(int statements)
{
    std::string s = "program big;\nvar total: int;\n";
    for (int i = 0; i < statements / 3; ++i) {
        s += "function F" + std::to_string(i) + "(a: int; b: int): int;\nvar t: int;\n";
        s += "begin t := a * " + std::to_string(i % 17 + 1) + " + b;\n";
        s += "  if t > 1000 then t := t mod 1000; Result := t - 1\nend;\n";
    }
    return s + "begin\n  total := F1(total, 2);\n  writeln(total)\nend.\n";
}

Growth compileMeasured(std::string (*script)(int), int statements)
{
    const QString text = QString::fromStdString(script(statements));
    ScriptCompiler compiler;
    Growth g;
    {
        HeapWatch watch;
        EXPECT_TRUE(compiler.compileText(text, false));
        g.peakPerStatement = double(watch.peakBytes()) / statements;
        g.allocationsPerStatement = double(watch.allocations()) / statements;
    }
    return g;
}
#endif

struct GrowthCase
{
    const char *name;
    std::string (*script)(int);
    // Bytes requested and allocations made a statement, at most; a routine
    // holds three statements besides its declarations, scope and call code.
    double peakBound;
    double allocationBound;
};

TEST(CompilerGrowth, HeapPerStatementStaysFlatAndBounded)
{
#if defined(__SANITIZE_ADDRESS__)
    const GrowthCase cases[] = {{"statements", statementsScript, 1024.0, 40.0},
                                {"routines", routinesScript, 2800.0, 90.0}};
    for (const GrowthCase &c : cases) {
        const Growth small = compileMeasured(c.script, 1500);
        const Growth large = compileMeasured(c.script, 6000);
        EXPECT_LT(large.peakPerStatement, small.peakPerStatement * 1.25)
            << c.name << ": " << small.peakPerStatement << " bytes a statement at 1500, " << large.peakPerStatement
            << " at 6000";
        EXPECT_LT(large.allocationsPerStatement, small.allocationsPerStatement * 1.05)
            << c.name << ": " << small.allocationsPerStatement << " allocations a statement at 1500, "
            << large.allocationsPerStatement << " at 6000";
        EXPECT_LT(large.peakPerStatement, c.peakBound) << c.name;
        EXPECT_LT(large.allocationsPerStatement, c.allocationBound) << c.name;
    }
#else
    GTEST_SKIP() << "counted through the address sanitizer's allocator hooks";
#endif
}

} // namespace
