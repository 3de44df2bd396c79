// The compile's heap per statement, from the sanitizer's allocator: the
// peak and the number of allocations per statement stay the same whether a
// script is short or four times longer, and the peak stays bounded.
#include "script/frontend/driver/scriptcompiler.h"
#include "script/vm/scriptinstruction.h"
#include "script/vm/scriptmachine.h"
#include "testsupport/heapwatch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
struct Growth
{
    double peakPerStatement = 0;
    double allocationsPerStatement = 0;
    // The largest single allocation, and the bytes of the module's code.
    std::size_t largestBytes = 0;
    std::size_t codeBytes = 0;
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
        g.largestBytes = watch.largestBytes();
    }
    g.codeBytes = compiler.machine()->instructions.size() * sizeof(ScriptInstruction);
    return g;
}
#endif

struct GrowthCase
{
    const char *name;
    std::string (*script)(int);
    // Bytes requested and allocations made a statement, at most; a routine
    // holds three statements besides its declarations, scope and call code.
    // The peak is the code joined while its parts are still held, packed,
    // the symbols and the tree of one piece: never the whole tree.
    double peakBound;
    double allocationBound;
};

TEST(CompilerGrowth, HeapPerStatementStaysFlatAndBounded)
{
#if defined(__SANITIZE_ADDRESS__)
    const GrowthCase cases[] = {{"statements", statementsScript, 260.0, 17.0},
                                {"routines", routinesScript, 740.0, 47.0}};
    for (const GrowthCase &c : cases) {
        const Growth small = compileMeasured(c.script, 1500);
        const Growth large = compileMeasured(c.script, 6000);
        std::printf("%s: %.0f bytes and %.1f allocations a statement at 6000\n", c.name, large.peakPerStatement,
                    large.allocationsPerStatement);
        EXPECT_LT(large.peakPerStatement, small.peakPerStatement * 1.25)
            << c.name << ": " << small.peakPerStatement << " bytes a statement at 1500, " << large.peakPerStatement
            << " at 6000";
        EXPECT_LT(large.allocationsPerStatement, small.allocationsPerStatement * 1.05)
            << c.name << ": " << small.allocationsPerStatement << " allocations a statement at 1500, "
            << large.allocationsPerStatement << " at 6000";
        EXPECT_LT(large.peakPerStatement, c.peakBound) << c.name;
        EXPECT_LT(large.allocationsPerStatement, c.allocationBound) << c.name;
        // The module's code is joined once at its exact size; no step
        // holds a copy grown past it.
        EXPECT_LE(large.largestBytes, large.codeBytes) << c.name;
    }
#else
    GTEST_SKIP() << "counted through the address sanitizer's allocator hooks";
#endif
}

} // namespace
