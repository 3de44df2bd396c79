// Cases where the straightforward generation would corrupt a frame, alias a
// variable or hang a run; each pins the sound behaviour.
#include "codegenfixture.h"

#include "script/frontend/varobj.h"

#include <gtest/gtest.h>

#include <QtGlobal>

using fixture::CodegenRun;

namespace {

// Newline-joined text as a std::string, so that a list of messages can be streamed into a gtest
// failure.
std::string joined(const QStringList &texts)
{
    return texts.join(QLatin1Char('\n')).toStdString();
}

// Compiles and runs; the output, or the compile or run problem.
std::string runOutput(const QString &source, bool st = false)
{
    // A compile failure returns before run is called. Both kinds of failure come back as prefixed
    // text, so one EXPECT_EQ against the expected output also fails with the actual messages when
    // the script does not get as far as printing.
    CodegenRun r;
    r.compile(source, st);
    if (!r.errorTexts().isEmpty())
        return "compile: " + joined(r.errorTexts());
    if (!r.run())
        return "run: " + r.errors.str() + r.output.str();
    return r.output.str();
}

TEST(CodegenMends, NamedArgumentsBindToTheirParameters)
{
    // The result gives each parameter its own decimal digit, so a wrong binding is visible: the
    // arguments z := 3, x := 1, y := 2 taken by position would give 312 instead of 123.
    const QString f = QStringLiteral(
        "program p; function f(x, y, z: int32): int32; begin f := x * 100 + y * 10 + z end; begin ");
    EXPECT_EQ(runOutput(f + QStringLiteral("writeln(f(1, y := 2, z := 3)) end.")), "123 \n");
    EXPECT_EQ(runOutput(f + QStringLiteral("writeln(f(z := 3, x := 1, y := 2)) end.")), "123 \n");
    EXPECT_EQ(runOutput(f + QStringLiteral("writeln(f(1, 2, z := 3)) end.")), "123 \n");
}

TEST(CodegenMends, DefaultArgumentsFillMissingParameters)
{
    // With y left out the default applies, 1 * 10 + 7 = 17; a passed 2 must replace it, 1 * 10 + 2
    // = 12.
    const QString f = QStringLiteral(
        "program p; function f(x: int32; y: int32 = 7): int32; begin f := x * 10 + y end; begin ");
    EXPECT_EQ(runOutput(f + QStringLiteral("writeln(f(1)) end.")), "17 \n");
    EXPECT_EQ(runOutput(f + QStringLiteral("writeln(f(1, 2)) end.")), "12 \n");
}

TEST(CodegenMends, ClassFieldRepeatingAParentFieldIsRefused)
{
    CodegenRun r;
    // The repeated field has another type, float64 against int32, so a lookup of x in b would have
    // two candidates that disagree. The check uses contains, so further messages do not fail the
    // test.
    r.compile(QStringLiteral("program p; type a = class x: int32; end; b = class(a) x: float64; y: int32; end; "
                             "begin end."));
    EXPECT_TRUE(r.errorTexts().contains(QStringLiteral("Field repeats a parent class field: x")))
        << joined(r.errorTexts());
}

TEST(CodegenMends, ArrayTypesOutsideTheLimitsAreRefused)
{
    CodegenRun reversed;
    reversed.compile(QStringLiteral("program p; var a: array[5..2] of int32; begin end."));
    EXPECT_TRUE(reversed.errorTexts().contains(QStringLiteral("Array upper bound 2 is below lower bound 5")))
        << joined(reversed.errorTexts());
    CodegenRun huge;
    huge.compile(QStringLiteral("program p; var a: array[0..100000000] of int32; begin end."));
    // Asserted, not expected, because first() on an empty list is not allowed.
    ASSERT_FALSE(huge.errorTexts().isEmpty());
    EXPECT_TRUE(huge.errorTexts().first().startsWith(QLatin1String("Array too large"))) << joined(huge.errorTexts());
    // Nothing was pushed for the refused variable.
    EXPECT_LT(huge.code.size(), 10);
}

// What the generator accepts fits the machine's stack; a script whose frame
// variables would not is refused, naming the variable and the limit.
TEST(CodegenMends, FrameVariablesBeyondTheMachinesRoomAreRefused)
{
    // The limit comes from the machine's own constant, so the sizes below and the expected text
    // follow it when it changes.
    const std::int64_t limit = ScriptMachine::maxVariableSlots;
    const QString limitText = QString::number(limit);
    struct Case
    {
        QString source;
        const char *refused; // the variable named, or null when the script runs
    };
    const auto n = [](std::int64_t v) { return QString::number(v); };
    // The first two rows sit on either side of the limit: an array of exactly that many elements
    // runs, one more is refused. In the row with b and c, the array from 2 leaves one slot free; b
    // takes it, so c is the variable named. In the last row limit - 10 slots plus the 20 of the
    // function's array result go 10 over, and the implicit Result is blamed.
    const std::vector<Case> cases = {
        {"program p; var a: array[1.." + n(limit) + "] of int32; begin a[" + n(limit) + "] := 7; writeln(a[" +
             n(limit) + "]) end.",
         nullptr},
        {"program p; var a: array[1.." + n(limit + 1) + "] of int32; begin writeln(1) end.", "a"},
        {"program p; var a: array[0..1100000] of int32; begin writeln(1) end.", "a"},
        {"program p; var a: array[2.." + n(limit) + "] of int32; b, c: int32; begin writeln(1) end.", "c"},
        // Every routine's variables may be on the stack at once.
        {"program p; var a: array[1.." + n(limit / 2) + "] of int32; procedure q; var big: array[0.." +
             n(limit / 2) + "] of real; begin big[0] := 1 end; begin q() end.",
         "big"},
        {"program p; var a: array[1.." + n(limit - 10) + "] of int32; type T = array[1..20] of int32; "
         "function f(): T; begin end; begin writeln(1) end.",
         "Result"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.left(90).toStdString());
        CodegenRun r;
        r.compile(c.source);
        if (!c.refused) {
            ASSERT_TRUE(r.errorTexts().isEmpty()) << joined(r.errorTexts());
            EXPECT_TRUE(r.run(-1)) << r.errors.str();
            EXPECT_EQ(r.output.str(), "7 \n");
            continue;
        }
        // Exactly one message: a refused variable must not set off follow-up errors. The assertion
        // also guards the first() call that follows.
        ASSERT_EQ(r.errorTexts().size(), 1) << joined(r.errorTexts());
        const QString text = r.errorTexts().first();
        // The beginning, with the variable's name, and the limit at the end are pinned; the
        // wording between them is free to change.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Variable %1 is too large").arg(QLatin1String(c.refused))))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(limitText)) << text.toStdString();
    }
}

TEST(CodegenMends, RetainInitialValuesTakeTheSlotTypes)
{
    CodegenRun r;
    // The second initializer is an integer literal for a REAL variable. It has to be converted at
    // compile time, since the test reads the stored initial values without running the program.
    r.compile(QStringLiteral("PROGRAM main\n  VAR RETAIN total : INT := 5; ratio : REAL := 2; END_VAR\n"
                             "  total := total + 1;\nEND_PROGRAM"),
              true);
    ASSERT_TRUE(r.errorTexts().isEmpty()) << joined(r.errorTexts());
    // Sizes are asserted first because the checks below index into these vectors.
    ASSERT_EQ(r.machine.variables.size(), 2u);
    ASSERT_EQ(r.machine.variables[0].initialValues.size(), 1u);
    EXPECT_EQ(int(r.machine.variables[0].initialValues[0].type()), int(SVT_INT32));
    EXPECT_EQ(r.machine.variables[0].initialValues[0].toInt32(), 5);
    EXPECT_EQ(int(r.machine.variables[1].initialValues[0].type()), int(SVT_FLOAT64));
}

TEST(CodegenMends, InitializerCopiesAReferencedVariable)
{
    // If b shared a's storage instead of taking its value, b := 5 would show through a and the
    // first line would read 5, not 1.
    EXPECT_EQ(runOutput(QStringLiteral("program p; var a: int32 := 1; b: int32 := a; begin b := 5; writeln(a); "
                                       "writeln(b) end.")),
              "1 \n5 \n");
}

TEST(CodegenMends, ComplementLeavesItsOperandAlone)
{
    // In two's complement ~5 is -6. Complementing in place, on the storage that x refers to, would
    // print -6 for x as well.
    EXPECT_EQ(runOutput(QStringLiteral("program p; var x, y: int32; begin x := 5; y := ~x; writeln(x); writeln(y) "
                                       "end.")),
              "5 \n-6 \n");
}

TEST(CodegenMends, ForLoopsStepInTheControlVariablesType)
{
    // The range crosses the largest int32, 2147483647. Stepping in 32 bits would wrap before
    // reaching 2147483648 and the loop would not end; in int64 it makes three passes.
    EXPECT_EQ(runOutput(QStringLiteral("program p; var i: int64; n: int32; begin n := 0; "
                                       "for i := 2147483646 to 2147483648 do n := n + 1; writeln(n) end.")),
              "3 \n");
    // The step is 1 from a fractional start: 0.5, 1.5, 2.5, and then 3.5 is past 3, so the bound
    // itself is not visited.
    EXPECT_EQ(runOutput(QStringLiteral("program p; var r: float64; begin for r := 0.5 to 3 do writeln(r) end.")),
              "0.5 \n1.5 \n2.5 \n");
}

TEST(CodegenMends, StringsStartEmpty)
{
    EXPECT_EQ(runOutput(QStringLiteral("program p; var s: string; begin writeln(s + 'x') end.")), "x \n");
    // The body assigns nothing, so this covers the function's result slot, which must start as an
    // empty string just like a declared variable.
    EXPECT_EQ(runOutput(QStringLiteral("program p; function f(n: int32): string; begin end; "
                                       "begin writeln(f(1) + 'x') end.")),
              "x \n");
}

// A write through a character reference, or of a value of another kind,
// reaches its own string variable alone: not a copy of it, not the literal
// it came from, not another machine's module.
TEST(CodegenMends, StringWritesChangeTheirOwnVariableAlone)
{
    // Indexes count from 0. t[1] := 'x' turns the copy into ax while s stays ab, and u[0] := 'y'
    // turns u into yx while t stays ax. Then v shares text first with u and then with t, and is
    // overwritten by an integer and by a character of s; u and t must still print yx and ax.
    const QString source = QStringLiteral(
        "program p; var s, t, u, v: string; begin s := 'ab'; t := s; writeln(s); t[1] := 'x'; u := t; "
        "u[0] := 'y'; writeln(s); writeln(t); writeln(u); v := u; v := 7; writeln(u); v := t; v := s[0]; "
        "writeln(t) end.");
    const std::string once = "ab \nab \nax \nyx \nyx \nax \n";
    for (const bool checked : {false, true}) {
        SCOPED_TRACE(checked ? "checked loop" : "lean loop");
        CodegenRun r;
        r.compile(source);
        ASSERT_TRUE(r.errorTexts().isEmpty()) << joined(r.errorTexts());
        // Setting a trace flag selects the checked loop; without it the lean one runs. Both must
        // give the same output.
        if (checked)
            r.machine.traceFlags = ScriptMachine::TraceGeneral;
        ASSERT_TRUE(r.run()) << r.errors.str();
        EXPECT_EQ(r.output.str(), once);
        // The second run starts from the same literals, and so does a copy
        // of the machine run after it.
        ScriptMachine copy = r.machine;
        r.machine.reset();
        r.machine.run();
        // The output stream keeps the first run's text, so a correct second run doubles it.
        EXPECT_EQ(r.output.str(), once + once);
        std::ostringstream copied;
        // The copy gets a stream of its own, so its output can be compared with a single run
        // instead of being added to r's.
        copy.outputStream = &copied;
        copy.errorStream = &copied;
        copy.reset();
        copy.run();
        EXPECT_EQ(copied.str(), once);
    }
}

// A run-time error names the source line, and an index past either bound
// names the bounds and the index, in the lean loop and the checked one.
TEST(CodegenMends, RunTimeErrorsNameTheLineAndTheBounds)
{
    struct Case
    {
        const char *source;
        const char *error; // after "[pc=N] "
    };
    const Case cases[] = {
        {"program p;\nvar a, b: int32;\nbegin\n  b := 0;\n  a := 7 div b;\n  writeln(a)\nend.",
         "Runtime error:division by zero (line 5)\n"},
        {"program p;\nvar a: array[1..9] of int32;\n  i: int32;\nbegin\n  i := 10;\n  a[i] := 1\nend.",
         "Runtime error:index 10 outside the bounds 1..9 (line 6)\n"},
        {"program p;\nvar a: array[1..9] of int32;\n  i: int32;\nbegin\n  i := 0;\n  a[i] := 1\nend.",
         "Runtime error:index 0 outside the bounds 1..9 (line 6)\n"},
        // The record's range ends after k: the array's own bounds are named.
        {"program p;\ntype Rec = record v: array[-2..2] of int32; k: int32; end;\nvar r: Rec; i: int32;\nbegin\n"
         "  i := 4;\n  writeln(r.v[i])\nend.",
         "Runtime error:index 4 outside the bounds -2..2 (line 6)\n"},
        {"program p;\nvar a: array[1..9] of int32;\n  i: int32;\nbegin\n  for i := 1 to 12 do\n"
         "    a[i] := i\nend.",
         "Runtime error:index 10 outside the bounds 1..9 (line 6)\n"},
    };
    for (const Case &c : cases)
        for (const bool checked : {false, true}) {
            SCOPED_TRACE(std::string(c.source) + (checked ? " (checked loop)" : " (lean loop)"));
            CodegenRun r;
            r.compile(QString::fromUtf8(c.source));
            ASSERT_TRUE(r.errorTexts().isEmpty()) << joined(r.errorTexts());
            if (checked)
            r.machine.traceFlags = ScriptMachine::TraceGeneral;
            EXPECT_FALSE(r.run());
            const std::string errors = r.errors.str();
            const std::size_t at = errors.find("] ");
            // Needed before the substr below: npos + 2 would wrap round to 1 and compare a
            // meaningless tail.
            ASSERT_NE(at, std::string::npos) << errors;
            // Skipping the "[pc=N] " prefix keeps the expectation independent of how many
            // instructions the generator emits.
            EXPECT_EQ(errors.substr(at + 2), c.error);
        }
}

TEST(CodegenMends, LoopExitsOutsideALoopAreCompileErrors)
{
    for (const char *statement : {"break", "continue"}) {
        CodegenRun r;
        r.compile(QStringLiteral("program p; var i: int32; begin i := 1; %1 end.").arg(QLatin1String(statement)));
        EXPECT_EQ(r.errorTexts().size(), 1) << statement;
    }
    CodegenRun inRoutine;
    // The loop surrounds the call of q, not the break inside it. A routine's body starts outside
    // any loop, whatever its callers do.
    inRoutine.compile(QStringLiteral(
        "program p; var i: int32; procedure q; begin break end; begin for i := 1 to 2 do q() end."));
    EXPECT_EQ(inRoutine.errorTexts(), QStringList{QStringLiteral("BREAK outside a loop.")});
}

TEST(CodegenMends, NestedRoutinesKeepTheirEntries)
{
    // inner is compiled in the middle of outer, between its heading and its body. inner prints the
    // global g, still 1; then outer sets g to k + 1 = 6, which shows that both calls reached the
    // right code and that k survived the inner call.
    EXPECT_EQ(runOutput(QStringLiteral("program p; var g: int32; procedure outer(n: int32); var k: int32; "
                                       "procedure inner; begin writeln(g) end; "
                                       "begin k := n; inner(); g := k + 1 end; "
                                       "begin g := 1; outer(5); writeln(g) end.")),
              "1 \n6 \n");
}

TEST(CodegenMends, StructuredParametersTravelAsOneReference)
{
    const QString decl = QStringLiteral("program p; type pt = record x, y: int32; end; var a: pt; ");
    // The write must land on a's second field: y becomes 7 while x keeps 1. The second program
    // passes the same record without var and reads both fields, 3 + 4 = 7.
    EXPECT_EQ(runOutput(decl + QStringLiteral("procedure sety(var r: pt); begin r.y := 7 end; "
                                              "begin a.x := 1; sety(a); writeln(a.y); writeln(a.x) end.")),
              "7 \n1 \n");
    EXPECT_EQ(runOutput(decl + QStringLiteral("function sum(r: pt): int32; begin sum := r.x + r.y end; "
                                              "begin a.x := 3; a.y := 4; writeln(sum(a)) end.")),
              "7 \n");
}

TEST(CodegenMends, ProcedureStatementOnAVariableIsRefused)
{
    CodegenRun r;
    r.compile(QStringLiteral("program p; type pt = record x, y: int32; end; var a: pt; begin a end."));
    EXPECT_EQ(r.errorTexts(), QStringList{QStringLiteral("Procedure call expected.")});
}

TEST(CodegenMends, InitializerOnExternalVariableIsRefused)
{
    CodegenRun r;
    r.compile(QStringLiteral("PROGRAM main\n  VAR_EXTERNAL limit : INT := 3; END_VAR\n  limit := 1;\nEND_PROGRAM"),
              true);
    EXPECT_TRUE(r.errorTexts().contains(QStringLiteral("EXTERNAL variables cannot have an initializer.")))
        << joined(r.errorTexts());
}

TEST(CodegenMends, UnqualifiedMethodCallPassesSelf)
{
    // twice calls setv without naming an object, so the current one has to be handed on: setv(8)
    // must store into o.v, the instance twice was called on.
    EXPECT_EQ(runOutput(QStringLiteral(
                  "program p; type c = class v: int32; procedure setv(n: int32); procedure twice(n: int32); end; "
                  "procedure c.setv(n: int32); begin v := n end; "
                  "procedure c.twice(n: int32); begin setv(n * 2) end; "
                  "var o: c; begin o.twice(4); writeln(o.v) end.")),
              "8 \n");
}

// Kept at namespace scope because a Qt message handler is a plain function pointer and cannot
// capture a local counter.
int designators = 0;

// Stands in for the message handler during one compile. It counts the lines with the designator
// prefix and drops other messages without passing them on.
void countDesignators(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.startsWith(QLatin1String("processBlock objectName")))
        ++designators;
}

// Compiles x := a + a + ... (n operands) under the logging rules given and
// counts the designator lines logged.
int designatorLines(const QString &rules, int n)
{
    QString chain = QStringLiteral("a");
    for (int i = 1; i < n; ++i)
        chain += QStringLiteral(" + a");
    // Created before the rules and the handler are in place, so messages logged during its
    // construction are not counted.
    CodegenRun r;
    QLoggingCategory::setFilterRules(rules);
    designators = 0;
    QtMessageHandler previous = qInstallMessageHandler(countDesignators);
    r.compile(QStringLiteral("program p; var a, x: int32; begin x := ") + chain + QStringLiteral(" end."));
    qInstallMessageHandler(previous);
    // setFilterRules replaces the whole rule set, so this also switches the designator channel's
    // rule off again for the tests that follow.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    EXPECT_TRUE(r.errorTexts().isEmpty()) << joined(r.errorTexts());
    return designators;
}

TEST(CodegenMends, OperatorChainsCompileEachOperandOnce)
{
    // Long enough to expose repeated work: if each + compiled its left operand twice, the count
    // would double with every level of the chain and the compile would not finish in practice.
    const int n = 300;
    // Each operand and the target once.
    EXPECT_EQ(designatorLines(QStringLiteral("korvex.script.designators.debug=true"), n), n + 1);
}

// The line per designator belongs to a channel of its own that is off
// unless a rule turns it on; debug output in general does not.
TEST(CodegenMends, DesignatorLinesOnlyWhenTheirChannelIsOn)
{
    EXPECT_EQ(designatorLines(QStringLiteral("default.debug=true"), 20), 0);
    // Qt applies rules in order and the later match wins, so the specific line overrides the
    // wildcard before it.
    EXPECT_EQ(designatorLines(QStringLiteral("*.debug=true\nkorvex.script.designators.debug=false"), 20), 0);
    EXPECT_EQ(designatorLines(QStringLiteral("korvex.script.designators.debug=true"), 20), 21);
}

} // namespace
