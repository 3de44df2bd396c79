// The fixed heap of a short script, from the sanitizer's allocator: what a
// new compiler holds, what the host's built-in declarations add to it, and
// the peak of compiling, linking and running a short program that calls
// built-ins, with the declarations in place.
#include "builtinsignatures.h"
#include "script/frontend/driver/scriptcompiler.h"
#include "script/frontend/scanner.h"
#include "script/frontend/scope.h"
#include "script/frontend/symboltable.h"
#include "script/frontend/varobj.h"
#include "script/vm/scriptmachine.h"
#include "testsupport/heapwatch.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
struct Footprint
{
    long long made = 0;
    long long declared = 0;
    long long declaredAllocations = 0;
    long long ran = 0;
    long long held = 0; // by the compiler and the module after the run
};

const char* const shortScript = "program short;\n"
                                "function Half(x: real): real;\n"
                                "begin\n"
                                "  Result := x / 2\n"
                                "end;\n"
                                "var i: int; s: real;\n"
                                "begin\n"
                                "  s := 0;\n"
                                "  for i := 1 to 10 do s := s + Sqrt(i * i) + Half(2);\n"
                                "  writeln(Trunc(s))\n"
                                "end.\n";

Footprint measure()
{
    QStringList signatures = builtinSignatures();
    const QString text = QString::fromLatin1(shortScript);
    std::ostringstream output;
    std::ostringstream errors;
    Footprint f;
    std::unique_ptr<ScriptCompiler> compiler;
    {
        HeapWatch watch;
        compiler = std::make_unique<ScriptCompiler>();
        f.made = watch.peakBytes();
    }
    {
        HeapWatch watch;
        compiler->addFunctionDeclarations(signatures, QString());
        f.declared = watch.peakBytes();
        f.declaredAllocations = watch.allocations();
    }
    {
        HeapWatch watch;
        EXPECT_TRUE(compiler->compileText(text, false)) << compiler->messageList().messages.value(0).toString(true).toStdString();
        EXPECT_TRUE(compiler->prepareRun(true, nullptr, &output, &errors));
        compiler->machine()->run();
        f.ran = watch.peakBytes();
        f.held = watch.liveBytes();
    }
    EXPECT_EQ(output.str(), "65 \n");
    EXPECT_EQ(errors.str(), "");
    return f;
}

// The heap of a compiled and linked program's run: what it holds more after
// the run and its peak, with the run's output and errors.
struct RunHeap
{
    long long held = 0;
    long long peak = 0;
    std::string output;
    std::string errors;
};

RunHeap runHeap(const std::string& text)
{
    RunHeap r;
    ScriptCompiler compiler;
    EXPECT_TRUE(compiler.compileText(QString::fromStdString(text), false))
        << compiler.messageList().messages.value(0).toString(true).toStdString();
    std::ostringstream output;
    std::ostringstream errors;
    EXPECT_TRUE(compiler.prepareRun(true, nullptr, &output, &errors));
    HeapWatch watch;
    compiler.machine()->run();
    r.held = watch.liveBytes();
    r.peak = watch.peakBytes();
    r.output = output.str();
    r.errors = errors.str();
    return r;
}
#endif

TEST(CompilerFootprint, ShortScriptKeepsASmallHeap)
{
#if defined(__SANITIZE_ADDRESS__)
    measure(); // once for what a process sets up on first use
    const Footprint f = measure();
    std::printf("compiler %lld, declarations %lld (%lld allocations), compile and run %lld, held after it %lld bytes\n",
                f.made, f.declared, f.declaredAllocations, f.ran, f.held);
    // The scanner and the parser are made for a compile, not with the
    // compiler: some 700 bytes less here, in the compile's peak instead.
    // The symbol table makes a built-in type's descriptor when a compile
    // first names it: some 900 bytes less than with all thirteen made, and
    // some 900 less again without a deque for them (made with the table)
    // and with the host's declaration trees made when the host gives one.
    EXPECT_LT(f.made, 2 * 1024);
    // A list the host keeps is shared whole: an entry of 12 bytes a text,
    // 960 bytes in all with entries of 24.
    EXPECT_LT(f.declared, 640);
    // The signature texts are read where they stand: one block for the
    // list, nothing per text (a pattern matcher's match takes blocks each).
    EXPECT_LE(f.declaredAllocations, 1);
    EXPECT_LT(f.ran, 8 * 1024 + 512);
    EXPECT_LT(f.held, 7 * 1024 + 512);
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// A list the host hands over (a temporary, as the editor's fields and most
// hosts build it per compile) dies with the call: its texts are kept one
// byte a character in one block, not as the host's blocks of two bytes a
// character each, and read back as they were given.
TEST(CompilerFootprint, HandedOverSignaturesAreKeptCompactly)
{
#if defined(__SANITIZE_ADDRESS__)
    const QStringList kept = builtinSignatures();
    long long characters = 0;
    for (const QString& text : kept)
        characters += text.size();
    ScriptCompiler sharing;
    sharing.addFunctionDeclarations(kept, QString());
    ScriptCompiler compiler;
    long long held = 0;
    {
        HeapWatch watch;
        compiler.addFunctionDeclarations(builtinSignatures(), QString());
        held = watch.liveBytes();
    }
    std::printf("%lld characters in %d texts, %lld bytes held\n", characters, int(kept.size()), held);
    // The texts' characters once and a 12-byte entry each, little more
    // (2007 bytes here with entries of 24).
    EXPECT_LT(held, characters + 12 * kept.size() + 256);
    EXPECT_TRUE(compiler.signatures() == sharing.signatures());
    EXPECT_TRUE(compiler.functionDeclarations() == sharing.functionDeclarations());
    // A built-in named by the script is found in the block.
    ASSERT_TRUE(compiler.compileText(QString::fromLatin1(shortScript), false))
        << compiler.messageList().messages.value(0).toString(true).toStdString();
    std::ostringstream output;
    std::ostringstream errors;
    ASSERT_TRUE(compiler.prepareRun(true, nullptr, &output, &errors));
    compiler.machine()->run();
    EXPECT_EQ(output.str(), "65 \n");
    EXPECT_EQ(errors.str(), "");
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// A scope past a few symbols indexes them by name in slots of eight bytes,
// at most half of them taken: a symbol costs its object, its place in the
// scope's list and a few bytes of the index (a hash's node took some 40).
// Every name is found, in any case, also once the scope is settled; the
// latest symbol of a name is the one found.
TEST(CompilerFootprint, AScopesIndexTakesAFewBytesASymbol)
{
#if defined(__SANITIZE_ADDRESS__)
    const int count = 256;
    QStringList names;
    QStringList keys; // as symbols keep their names
    for (int i = 0; i < count; ++i) {
        names << QStringLiteral("Value%1").arg(i);
        keys << names.back().toLower();
    }
    Scope scope;
    std::vector<VarObj *> made;
    long long held = 0;
    {
        HeapWatch watch;
        for (const QString &key : keys) {
            made.push_back(VarObj::frame(key, TypeRef(), int(made.size()), 1, false));
            scope.insert(made.back());
        }
        held = watch.liveBytes();
    }
    const double perSymbol = double(held) / count;
    std::printf("scope: %.1f bytes a symbol\n", perSymbol);
    // 40 for the variable, 8 for its place in the list, 16 here for the
    // index; some 136 with a hash's nodes, 88 with variables of 56 bytes.
    EXPECT_LT(perSymbol, 80);
    // Settled once the compile is over, the scope gives the index back (and
    // the list's spare room, none here); a lookup builds it again.
    for (int settled = 0; settled < 2; ++settled) {
        if (settled) {
            HeapWatch watch;
            scope.settle();
            EXPECT_LE(watch.liveBytes(), -8 * 2 * count);
        }
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(scope.lookup(names[i].toUpper()), made[std::size_t(i)]) << names[i].toStdString();
        EXPECT_EQ(scope.lookup(QStringLiteral("value256")), nullptr);
    }
    scope.settle();
    VarObj *again = VarObj::frame(QStringLiteral("value7"), TypeRef(), count, 1, false);
    scope.insert(again);
    EXPECT_EQ(scope.lookup(QStringLiteral("Value7")), again);
    EXPECT_EQ(scope.lookup(QStringLiteral("value8")), made[8]);
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// The link decodes every instruction once into a copy the run reads, of
// compact entries (24 bytes, a direct form's run named by a byte); that
// copy, with its end marker, is made at its exact size, and the code itself
// keeps no room: the compile hands it over packed, at its exact size, a
// few bytes an instruction (a long routine before a short main part).
TEST(CompilerFootprint, LinkKeepsTheCodeAtItsExactSize)
{
#if defined(__SANITIZE_ADDRESS__)
    // A long routine and a short main part: a join of lists leaves room.
    std::string text = "program long;\nvar x: int;\nprocedure Grow;\nbegin\n";
    for (int i = 0; i < 400; ++i)
        text += "x := x + " + std::to_string(i % 7) + ";\n";
    text += "end;\nbegin\nGrow();\nwriteln(x)\nend.\n";
    ScriptCompiler compiler;
    std::ostringstream output;
    std::ostringstream errors;
    long long peak = 0;
    long long allocations = 0;
    {
        // From the compile on: the code is never held at full size, by the
        // compile's join, its link of the calls or the machine's.
        HeapWatch watch;
        ASSERT_TRUE(compiler.compileText(QString::fromStdString(text), false))
            << compiler.messageList().messages.value(0).toString(true).toStdString();
        EXPECT_TRUE(compiler.machine()->instructions.packed());
        EXPECT_EQ(compiler.machine()->instructions.capacity(), compiler.machine()->instructions.size());
        const long long compiled = watch.allocations();
        ASSERT_TRUE(compiler.prepareRun(true, nullptr, &output, &errors));
        peak = watch.peakBytes();
        allocations = watch.allocations() - compiled;
    }
    const std::vector<ScriptInstruction>& code = compiler.machine()->instructions;
    EXPECT_EQ(code.capacity(), code.size());
    const double perInstruction = double(peak) / double(code.size());
    std::printf("compile and link: %.1f bytes an instruction, %lld allocations linking\n", perInstruction,
                allocations);
    // The decoded entry and the packed code, the symbols and the pushed
    // constants, seven values, one copy each: 34.9 (38.9 with the entry at
    // 24 bytes). With the code unpacked once compiled, as the list it was,
    // 60.6.
    EXPECT_LT(perInstruction, 37);
    // The 400 constants pushed are read from one block, not each held alone.
    EXPECT_LT(allocations, 40);
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// Blocks compiled one after another (the libraries, then the text) are
// packed as they come, so the module's code leaves the compile at its
// exact size, and stays so through the run.
TEST(CompilerFootprint, PrepareRunGivesBackTheCodesSpareRoom)
{
    ScriptCompiler compiler;
    compiler.setMode(ScriptCompiler::StructuredTextMode);
    QString library;
    for (int i = 0; i < 60; ++i)
        library += QStringLiteral("FUNCTION Two%1 : INT Two%1 := 2; END_FUNCTION\n").arg(i);
    DataTree libraries;
    libraries.setKind(DataTree::List);
    libraries.append(DataTree());
    libraries[0]["text"] = DataTree(library);
    compiler.setLibraries(libraries);
    ASSERT_TRUE(compiler.compileText("PROGRAM main writeln(Two7() + Two9()); END_PROGRAM", false))
        << compiler.messageList().messages.value(0).toString(true).toStdString();
    // Held as the machine holds it: a vector's reference taken here would
    // unpack it.
    const ModuleCode& code = compiler.machine()->instructions;
    EXPECT_TRUE(code.packed());
    EXPECT_EQ(code.capacity(), code.size()); // no room left by the joins
    std::ostringstream output;
    std::ostringstream errors;
    ASSERT_TRUE(compiler.prepareRun(true, nullptr, &output, &errors));
    EXPECT_EQ(code.capacity(), code.size());
    compiler.machine()->run();
    EXPECT_EQ(output.str(), "4 \n");
}

// The scanner reads the compile's text where it stands: a 100 KB text costs
// it no copy, and the look-ahead chain's heap stays within two small blocks
// that take turns.
TEST(CompilerFootprint, ScannerSharesTheTextItReads)
{
#if defined(__SANITIZE_ADDRESS__)
    QString text;
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("abcd ");
    PascalLike::Scanner scanner;
    HeapWatch watch;
    scanner.setText(text);
    for (int i = 0; i < 1000; ++i)
        scanner.scan();
    std::printf("scanner: %lld bytes, %lld allocations\n", watch.peakBytes(), watch.allocations());
    EXPECT_LT(watch.peakBytes(), 3 * 1024);
    // A block of tokens freed behind the look-ahead is taken again for the
    // next, not freed and allocated anew.
    EXPECT_LT(watch.allocations(), 8);
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// A statement or routine that wraps a long body takes the body's code into
// room of its exact size: no run is ever grown past the module's whole code
// (a RET or a loop's jump emitted onto a full run would double it), so a
// short program's compile peaks near its code, not at twice its longest
// routine.
TEST(CompilerFootprint, NoRunGrowsPastTheModulesCode)
{
#if defined(__SANITIZE_ADDRESS__)
    std::string body;
    for (int i = 0; i < 300; ++i)
        body += "x := x + " + std::to_string(i % 7) + ";\n";
    struct Shape
    {
        const char* name;
        std::string text;
    };
    const auto routine = [](const std::string& inner) {
        return "program p;\nvar x: int;\nprocedure Run;\nvar k: int;\nbegin\n" + inner +
               "\nend;\nbegin\nRun();\nwriteln(x)\nend.\n";
    };
    const Shape shapes[] = {
        {"Routine", routine(body + "x := 0")},
        {"While", routine("while x < 10 do begin\n" + body + "end")},
        {"Repeat", routine("repeat\n" + body + "until x > 10")},
        {"For", routine("for k := 1 to 3 do begin\n" + body + "end")},
        {"IfElse", routine("if x > 1 then begin\n" + body + "end else begin\n" + body + "end")},
        {"Case", routine("case x of 1: begin\n" + body + "end; 2: x := 1 end")},
        {"Assignment", routine("x := x" + [] {
             std::string sum;
             for (int i = 0; i < 300; ++i)
                 sum += " + x";
             return sum;
         }())},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        ScriptCompiler compiler;
        std::size_t largest = 0;
        {
            HeapWatch watch;
            ASSERT_TRUE(compiler.compileText(QString::fromStdString(shape.text), false))
                << compiler.messageList().messages.value(0).toString(true).toStdString();
            largest = watch.largestBytes();
        }
        EXPECT_LE(largest, compiler.machine()->instructions.size() * sizeof(ScriptInstruction));
    }
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// A loop's register code, built on its first entry, keeps its operations
// at their number, not at the room its growth left (up to twice as many):
// some 7.6 KB held after this run, 13 KB with that room. Nor does its build
// hold a second copy of them or a doubling's room: the run peaks at some
// 15.4 KB, 24.4 KB when the operations grew by doubling and were copied to
// make room for the operations that take a register's value. The loop is a
// routine's, which may be called again: its code stays after the run.
TEST(CompilerFootprint, LoopCodeKeepsNoSpareRoom)
{
#if defined(__SANITIZE_ADDRESS__)
    std::string text = "program p;\nvar x, y: int;\nprocedure Run;\nvar i: int;\nbegin\nfor i := 1 to 3 do begin\n";
    for (int k = 0; k < 70; ++k)
        text += k % 2 ? "x := x + y * " + std::to_string(k) + ";\n" : "y := y - x div " + std::to_string(k + 1) + ";\n";
    text += "end\nend;\nbegin\nRun();\nwriteln(x, ' ', y)\nend.\n";
    const RunHeap r = runHeap(text);
    EXPECT_EQ(r.errors, "");
    std::printf("loop code: the run holds %lld bytes more, %lld at its peak\n", r.held, r.peak);
    EXPECT_LT(r.held, 9 * 1024);
    EXPECT_LT(r.peak, 16 * 1024);
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// A loop's calls each keep an entry of a few hundred bytes in its code,
// room for exactly as many as the loop makes: growing them by doubling
// held up to twice as many, and the old entries beside the new at each
// growth, as did entries copied where they could move. Twelve call
// statements of a routine's loop, to a function run inline and to one the
// machine calls.
TEST(CompilerFootprint, LoopCallsTakeRoomForThemselvesOnly)
{
#if defined(__SANITIZE_ADDRESS__)
    std::string text = "program p;\nvar x: int;\n"
                       "function Twice(k: int): int;\nbegin\n  Result := k * 2\nend;\n"
                       "function Count(k: int): int;\nvar j: int;\nbegin\n  Result := 0;\n"
                       "  for j := 1 to k do Result := Result + 1\nend;\n"
                       "procedure Run;\nvar i: int;\nbegin\nfor i := 1 to 3 do begin\n";
    for (int k = 0; k < 12; ++k)
        text += k % 2 ? "x := x + Twice(i);\n" : "x := x - Count(i);\n";
    text += "end\nend;\nbegin\nRun();\nwriteln(x)\nend.\n";
    const RunHeap r = runHeap(text);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(r.output, "36 \n"); // 6 * (2i - i) in each pass, i = 1 to 3
    std::printf("loop calls: the run holds %lld bytes more, %lld at its peak\n", r.held, r.peak);
    EXPECT_LT(r.held, 9.5 * 1024); // 10.1 KB with doubling
    EXPECT_LT(r.peak, 12 * 1024);  // 13.4 KB
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// The main part runs once: a loop of it that no other loop encloses keeps
// no code once the main part has passed it (seen as a later loop builds
// its code), where a loop inside another, or a routine's, keeps its code
// for its next entry. The same loop (some 7 KB of code) in each place, a
// short loop after it, the run sliced by instruction limits or not: what
// the run holds after it, and its output, the same in every slicing.
TEST(CompilerFootprint, MainPartLoopsLeaveNoCodeBehind)
{
#if defined(__SANITIZE_ADDRESS__)
    std::string body;
    for (int k = 0; k < 70; ++k)
        body += k % 2 ? "x := x + y * " + std::to_string(k) + ";\n" : "y := y - x div " + std::to_string(k + 1) + ";\n";
    const std::string loop = "for i := 1 to 3 do begin\n" + body + "end";
    const std::string after = "for i := 1 to 9 do x := x + i;\nwriteln(x, ' ', y)\nend.\n";
    struct Shape
    {
        const char* name;
        std::string text;
        bool keepsCode;
    };
    const Shape shapes[] = {
        {"MainPart", "program p;\nvar i, x, y: int;\nbegin\n" + loop + ";\n" + after, false},
        {"Twice", "program p;\nvar i, x, y: int;\nbegin\n" + loop + ";\n" + loop + ";\n" + after, false},
        // An outer loop of the main part the code cannot take (a statement
        // of two calls) enters the loop again.
        {"InsideALoop",
         "program p;\nvar i, j, x, y: int;\nfunction F(k: int): int;\nbegin\nResult := k\nend;\nbegin\n"
         "for j := 1 to 2 do begin\nwriteln(j);\ny := F(j) + F(j);\n" + loop + "\nend;\n" + after,
         true},
        {"InARoutine",
         "program p;\nvar i, x, y: int;\nprocedure Run;\nbegin\n" + loop +
             "\nend;\nbegin\nRun();\n" + after,
         true},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::string whole;
        // Slices of a few passes (some 350 instructions each) and of
        // fewer than one, where the loop runs in steps.
        for (const int slice : {0, 997, 5000}) {
            SCOPED_TRACE(slice);
            ScriptCompiler compiler;
            ASSERT_TRUE(compiler.compileText(QString::fromStdString(shape.text), false))
                << compiler.messageList().messages.value(0).toString(true).toStdString();
            std::ostringstream output;
            std::ostringstream errors;
            ASSERT_TRUE(compiler.prepareRun(true, nullptr, &output, &errors));
            ScriptMachine& m = *compiler.machine();
            m.instructionLimit = slice > 0 ? slice : -1;
            HeapWatch watch;
            int runs = 0;
            do
                m.run();
            while (!compiler.isFinished() && ++runs < 100000);
            ASSERT_TRUE(compiler.isFinished());
            EXPECT_EQ(errors.str(), "");
            if (slice == 0)
                whole = output.str();
            EXPECT_NE(whole, "");
            EXPECT_EQ(output.str(), whole);
            std::printf("%s, slices of %d: the run holds %lld bytes more\n", shape.name, slice, watch.liveBytes());
            if (shape.keepsCode)
                EXPECT_GT(watch.liveBytes(), 5 * 1024);
            else
                EXPECT_LT(watch.liveBytes(), 2 * 1024);
        }
    }
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// A program of `count` routines with a loop each, of which it calls one.
std::string loopRoutines(int count)
{
    std::string text = "program p;\nvar x: int;\n";
    for (int k = 0; k < count; ++k)
        text += "procedure R" + std::to_string(k) + ";\nvar i: int;\nbegin\nfor i := 1 to 3 do x := x + " +
                std::to_string(k + 1) + "\nend;\n";
    return text + "begin\nR7();\nwriteln(x)\nend.\n";
}

// The machine keeps a record for every loop of the module, but only a
// loop that builds its code keeps that code's storage: forty routines with
// a loop each, one of them called. Some 6 KB more when every record held
// the code's empty tables itself.
TEST(CompilerFootprint, LoopsNeverBuiltKeepNoCodeStorage)
{
#if defined(__SANITIZE_ADDRESS__)
    const std::string text = loopRoutines(40);
    ScriptCompiler compiler;
    std::ostringstream output;
    std::ostringstream errors;
    // From the compile on: it hands the link packed code, of which the
    // link frees no list.
    HeapWatch watch; // the link makes the loops' records
    ASSERT_TRUE(compiler.compileText(QString::fromStdString(text), false))
        << compiler.messageList().messages.value(0).toString(true).toStdString();
    ASSERT_TRUE(compiler.prepareRun(true, nullptr, &output, &errors));
    compiler.machine()->run();
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(output.str(), "24 \n");
    std::printf("forty loops, one built: compile, link and run hold %lld bytes\n", watch.liveBytes());
    EXPECT_LT(watch.liveBytes(), 46.5 * 1024);
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// The link keeps a record for every loop and straight run at the exact
// size of their block, counted before they are kept: sixty routines with a
// loop each. What the link holds at its peak beyond what it keeps is its
// passing tables, some 9.6 KB; records gathered in a vector grown by
// doubling held them once more, with the room of the next doubling: 22.5
// KB.
TEST(CompilerFootprint, LinkKeepsLoopRecordsOnce)
{
#if defined(__SANITIZE_ADDRESS__)
    const std::string text = loopRoutines(60);
    ScriptCompiler compiler;
    std::ostringstream output;
    std::ostringstream errors;
    ASSERT_TRUE(compiler.compileText(QString::fromStdString(text), false))
        << compiler.messageList().messages.value(0).toString(true).toStdString();
    long long passing = 0;
    {
        HeapWatch watch;
        ASSERT_TRUE(compiler.prepareRun(true, nullptr, &output, &errors));
        passing = watch.peakBytes() - watch.liveBytes();
        std::printf("sixty loops: the link peaks %lld bytes over the %lld it keeps\n", passing, watch.liveBytes());
    }
    EXPECT_LT(passing, 10.5 * 1024);
    compiler.machine()->run();
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(output.str(), "24 \n");
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// A loop that reads elements of a typed run stages each in an entry of 64
// bytes per pointer register it takes, which come after the loop's slots:
// no more entries are kept than the code stages in, where one for every
// pointer register of the loop (its slots and all temporaries) took some
// 1.5 KB more here.
TEST(CompilerFootprint, LoopStagesRunElementsOnlyWhereItReadsThem)
{
#if defined(__SANITIZE_ADDRESS__)
    std::string vars;
    std::string steps;
    std::string sum = "s";
    for (int k = 0; k < 24; ++k) {
        const std::string v = "v" + std::to_string(k);
        vars += ", " + v;
        steps += v + " := " + v + " + " + std::to_string(k) + ";\n";
        sum += " + " + v;
    }
    const std::string text = "program p;\nvar a: array[0..99] of int; i, s" + vars +
                             ": int;\nbegin\nfor i := 0 to 99 do a[i] := i;\n"
                             "for i := 0 to 99 do begin\ns := s + a[i];\n" +
                             steps + "end;\nwriteln(" + sum + ")\nend.\n";
    const RunHeap r = runHeap(text);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(r.output, "32550 \n"); // 4950 + 100 * (0 + 1 + ... + 23)
    std::printf("run elements: the run holds %lld bytes more, %lld at its peak\n", r.held, r.peak);
    EXPECT_LT(r.held, 6 * 1024);
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// A loop's operations on one element share that element's record in the
// code: a loop of 48 statements on a[i] and b[i], of values and of typed
// runs, holds a few records where one per operation took some 2.2 KB more.
TEST(CompilerFootprint, LoopSharesTheRecordsOfItsElements)
{
#if defined(__SANITIZE_ADDRESS__)
    struct Case
    {
        const char* name;
        int high; // the arrays' last index: 99 makes typed runs
        const char* output;
        long long boundBytes;
    };
    const Case cases[] = {{"values", 4, "113 \n", 7600}, {"typed runs", 99, "208 \n", 8600}};
    std::string body;
    for (int k = 0; k < 24; ++k)
        body += "a[i] := b[i] - a[i];\nb[i] := b[i] + 1;\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string high = std::to_string(c.high);
        const std::string text = "program p;\nvar a, b: array[0.." + high + "] of int; i, n: int;\nbegin\n"
                                 "for n := 1 to 3 do\nfor i := 0 to " + high + " do begin\n" + body +
                                 "end;\nwriteln(a[" + high + "] + b[" + high + "] + i)\nend.\n";
        const RunHeap r = runHeap(text);
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(r.output, c.output);
        std::printf("%s: the run holds %lld bytes more, %lld at its peak\n", c.name, r.held, r.peak);
        EXPECT_LT(r.held, c.boundBytes);
    }
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// A recursion's program compiled and run whole, with the output it must give.
void runDeep(ScriptCompiler &compiler, const std::string &text, const std::string &output)
{
    ASSERT_TRUE(compiler.compileText(QString::fromStdString(text), false));
    EXPECT_TRUE(compiler.run(true)) << compiler.output(ScriptCompiler::ErrorOutput).toStdString();
    EXPECT_EQ(compiler.output(ScriptCompiler::StandardOutput).toStdString(), output);
}

// A recursion's stack and its call frames grow an eighth at a time: after
// a deep one they hold at most an eighth more slots and frames than the
// deepest call took, where growing by a quarter left up to a quarter of
// them unused for the rest of the run (by half, half of the slots, and
// doubling half of the frames).
TEST(CompilerFootprint, ARecursionsStackEndsNearItsDeepest)
{
    for (const int depth : {250, 800, 1800}) {
        SCOPED_TRACE(depth);
        const std::string text = "program deep;\nvar n: int;\nprocedure Step(k: int); forward;\n"
                                 "procedure Down(k: int);\nvar a, b: int;\nbegin\n"
                                 "  a := k; b := k + 1;\n  if k > 0 then Step(k - 1) else n := n + a + b\nend;\n"
                                 "procedure Step(k: int);\nbegin\n  Down(k)\nend;\n"
                                 "begin\n  Down(" + std::to_string(depth) + ");\n  writeln(n)\nend.\n";
        ScriptCompiler compiler;
        runDeep(compiler, text, "1 \n");
        const SlotStack &stack = compiler.machine()->stack();
        std::printf("depth %d: %u slots taken, room for %u\n", depth, stack.size(), stack.capacity());
        ASSERT_GT(stack.size(), static_cast<std::uint32_t>(depth));
        EXPECT_LE(stack.capacity(), stack.size() + std::max<std::uint32_t>(stack.size() / 8, 16));
        // Its call frames too: room for the deepest's (two a level) and an
        // eighth more at most, where doubling left up to half unused.
        const std::size_t frames = 2 * static_cast<std::size_t>(depth) + 2;
        std::printf("depth %d: room for %zu frames\n", depth, compiler.machine()->frames().capacity());
        EXPECT_GE(compiler.machine()->frames().capacity(), frames);
        EXPECT_LE(compiler.machine()->frames().capacity(), frames + std::max<std::size_t>(frames / 8, 16));
    }
}

// A level of a recursion whose calls nest as arguments (Result := Ack(m -
// 1, Ack(m, n - 1)), Ack's own Result := Step(m, n)) holds ten slots of
// the stack (each routine's result, its two arguments and the pointer to
// the caller's result, Step's two pushes for the outer call) and two call
// frames: with the room the growth leaves, at most 405 bytes a level.
TEST(CompilerFootprint, ANestedCallRecursionTakesTenSlotsAndTwoFramesALevel)
{
    for (const int depth : {300, 1000}) {
        SCOPED_TRACE(depth);
        const std::string text = "program deep;\nfunction Ack(m, n: int): int; forward;\n"
                                 "function Step(m, n: int): int;\nbegin\n"
                                 "  if m = 0 then Result := n + 1\n  else if n = 0 then Result := Ack(m - 1, 1)\n"
                                 "  else Result := Ack(m - 1, Ack(m, n - 1))\nend;\n"
                                 "function Ack(m, n: int): int;\nbegin\n  Result := Step(m, n)\nend;\n"
                                 "begin\n  writeln(Ack(1, " + std::to_string(depth) + "))\nend.\n";
        ScriptCompiler compiler;
        runDeep(compiler, text, std::to_string(depth + 2) + " \n");
        const SlotStack &stack = compiler.machine()->stack();
        const auto &frames = compiler.machine()->frames();
        const std::size_t bytes = stack.capacity() * sizeof(ScriptVariant) + frames.capacity() * sizeof(CallFrame);
        std::printf("depth %d: %u slots, room for %zu frames, %zu bytes with their room, %.1f a level\n", depth, stack.size(),
                    frames.capacity(), bytes, double(bytes) / depth);
        EXPECT_LE(stack.size(), 10u * depth + 16);
        EXPECT_LE(bytes, 405u * depth + 1024);
    }
}

#if defined(__SANITIZE_ADDRESS__)
// `head`, then `lines` lines taking turns from `even` (the first) and `odd`,
// then `tail`.
std::string alternatingLines(const char* head, const char* even, const char* odd, const char* tail, int lines)
{
    std::string text = head;
    for (int n = 0; n < lines; ++n)
        text += n % 2 ? odd : even;
    return text + tail;
}

// The compile peak of a text of the lines given, a line, from a second
// compile: the first pays for what a process sets up on first use.
double compilePeakALine(const std::string& text, int lines, const char* what)
{
    const QString source = QString::fromStdString(text);
    long long peak = 0;
    for (int round = 0; round < 2; ++round) {
        ScriptCompiler compiler;
        HeapWatch watch;
        EXPECT_TRUE(compiler.compileText(source, false))
            << compiler.messageList().messages.value(0).toString(true).toStdString();
        peak = watch.peakBytes();
    }
    std::printf("%s of %d lines: compile peak %lld bytes, %.1f a line\n", what, lines, peak, double(peak) / lines);
    return double(peak) / lines;
}
#endif

// A main part's statement is compiled once parsed whole, and each statement
// nested in it once parsed, so a long loop's syntax tree is never held all
// at once: the loop's code as its end joins it is most of the compile
// peak, where the tree's nodes were before. Each line below makes some twenty nodes (the statement,
// the assignment, operand expressions, their primaries, names, an index
// list and its accessor); a node's position and flags take 16 bytes after
// its vtable pointer, 24 when the block index and the flags each took 4.
// Nor is the text copied to be scanned.
TEST(CompilerFootprint, ALoopsSyntaxTreeTakesLittlePerOperand)
{
#if defined(__SANITIZE_ADDRESS__)
    const int lines = 200;
    const std::string text =
        alternatingLines("program p;\nvar a: array[0..9] of int; i, j, k: int;\nbegin\nwhile k < 0 do begin\n",
                         "k := k - a[i + 1];\n", "a[i] := a[j] + k;\n", "end;\nwriteln(k)\nend.\n", lines);
    // 1313 a line when a node took 32 bytes, 1157 with a copy of the text,
    // 1117 with the loop's statements held as a tree until its end.
    EXPECT_LT(compilePeakALine(text, lines, "a loop"), 800);
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// A routine's locals are declared as its sections are read and each of its
// body's statements is compiled once parsed, so a long routine's syntax
// tree is never held whole either: its packed code, a few bytes an
// instruction, is what grows with its lines.
TEST(CompilerFootprint, ARoutinesSyntaxTreeIsNeverHeldWhole)
{
#if defined(__SANITIZE_ADDRESS__)
    const int lines = 200;
    const std::string text =
        alternatingLines("program p;\nvar a: array[0..9] of real;\nprocedure Init;\nvar i, j: int; x: real;\nbegin\n",
                         "x := x - a[i + 1];\n", "a[i] := a[j] * 2.5 + x;\n", "i := j\nend;\nbegin\nInit()\nend.\n",
                         lines);
    // 1219 a line with the routine's tree held until its end.
    EXPECT_LT(compilePeakALine(text, lines, "a routine"), 500);
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// nbody's routines hold most of its lines, Init's body alone forty
// statements: from a new compiler to the end of its compile, as the
// benchmark builds it, the peak is the declarations and the packed code,
// with at most one statement's tree beside them.
TEST(CompilerFootprint, NbodysCompileHoldsNoRoutinesTree)
{
#if defined(__SANITIZE_ADDRESS__)
    QFile file(QString::fromLocal8Bit(qgetenv("KORVEX_SOURCE_ROOT")) + "/bench/scripts/nbody.pas");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "KORVEX_SOURCE_ROOT must name the source tree";
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList signatures = builtinSignatures();
    long long peak = 0;
    long long held = 0;
    for (int round = 0; round < 2; ++round) { // the first for what a process sets up on first use
        HeapWatch watch;
        auto compiler = std::make_unique<ScriptCompiler>();
        compiler->addFunctionDeclarations(signatures, QString());
        ASSERT_TRUE(compiler->compileText(text, false))
            << compiler->messageList().messages.value(0).toString(true).toStdString();
        peak = watch.peakBytes();
        held = watch.liveBytes();
        // What the debugger and the watches read stays.
        const SymbolTable& table = *compiler->symbolTable();
        const VarObj* vx = table.findVariable(QStringLiteral("VX"), table.globalScope()->lastChild());
        ASSERT_NE(vx, nullptr);
        EXPECT_EQ(vx->declaredName(), QStringLiteral("vx"));
        EXPECT_EQ(vx->typeRef().type()->elementCount(), 5);
        EXPECT_NE(table.findFunction(QStringLiteral("Advance"), table.globalScope()->lastChild()), nullptr);
    }
    std::printf("nbody: compile peak %lld bytes, %lld held once compiled\n", peak, held);
    // The compiler is kept while the program runs: what it holds counts in
    // the run's peak. 12917 with the scopes' name indexes and spare room
    // kept, the types in a deque and a descriptor's room for an array's
    // bounds and a class's fields in every scalar; 11843 with the indexes
    // and a written copy of each mixed-case name kept.
    EXPECT_LT(held, 11.5 * 1024);
    // 47362 with each routine's tree held until its end, 44454 with
    // variables of 72 bytes, 43878 with a heap block for each one-letter
    // name, 40018 with the routines' code joined into a list of whole
    // instructions rather than packed as it comes.
    EXPECT_LT(peak, 28.5 * 1024);
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// A text the preprocessor would only end the lines of (LF ends here, which
// it makes CR LF) is parsed where the host holds it: the compile takes no
// copy of its 120,000 characters, which cost 240 KB.
TEST(CompilerFootprint, CompileReadsAPlainTextWithoutACopy)
{
#if defined(__SANITIZE_ADDRESS__)
    std::string text = "program p;\nvar x: int;\nbegin\n";
    const std::string comment(290, '-');
    for (int n = 0; n < 400; ++n)
        text += "  x := x + 1; // " + comment + "\n";
    text += "  writeln(x)\nend.\n";
    const QString source = QString::fromStdString(text);
    ASSERT_GT(source.size(), 120000);
    ScriptCompiler compiler;
    HeapWatch watch;
    ASSERT_TRUE(compiler.compileText(source, false))
        << compiler.messageList().messages.value(0).toString(true).toStdString();
    std::printf("a text of %d characters: compile peak %lld bytes\n", int(source.size()), watch.peakBytes());
    EXPECT_LT(watch.peakBytes(), 2 * source.size());
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// Small benchmark programs from a new compiler to the end of their run, as
// the benchmark builds them: compiler, declarations, compile, link, run. The
// peak is the syntax tree while compiling, or the module's packed
// instructions, their decoded copy, the loop code and the stack while
// running. Each bound sits a few per cent above what the program takes now,
// so that any of the cuts that brought it there undone shows (the decoded
// entry's size, the loop records, the tree nodes, the packing); the commits
// that lowered a bound say which cut it pins. A recursion's stack grows a
// quarter at a time: in this allocator, which moves every block it grows,
// tak's last growth holds its old room and the new one, a little more than
// the half steps held; the benchmark's heap grows it in place and sees less.
TEST(CompilerFootprint, SmallProgramsPeakNearTheirCode)
{
#if defined(__SANITIZE_ADDRESS__)
    struct Case
    {
        const char* name;
        double boundKb;
    };
    const Case cases[] = {{"nbody", 34.2},        {"spectralnorm", 28.7}, {"hanoi", 29},       {"tak", 26},
                          {"casedispatch", 17.9}, {"builtins", 14.6},     {"histogram", 11.3}, {"levenshtein", 29.3},
                          {"mandelbrot", 15.7},   {"queens", 22.1},       {"fannkuch", 24.35}};
    const QStringList signatures = builtinSignatures();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(QString::fromLocal8Bit(qgetenv("KORVEX_SOURCE_ROOT")) + "/bench/scripts/" + c.name + ".pas");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "KORVEX_SOURCE_ROOT must name the source tree";
        const QString text = QString::fromUtf8(file.readAll());
        long long peak = 0;
        std::size_t instructions = 0;
        for (int round = 0; round < 2; ++round) { // the first for what a process sets up on first use
            std::ostringstream output;
            std::ostringstream errors;
            HeapWatch watch;
            auto compiler = std::make_unique<ScriptCompiler>();
            compiler->addFunctionDeclarations(signatures, QString());
            ASSERT_TRUE(compiler->compileText(text, false))
                << compiler->messageList().messages.value(0).toString(true).toStdString();
            ASSERT_TRUE(compiler->prepareRun(true, nullptr, &output, &errors)) << errors.str();
            compiler->machine()->run();
            ASSERT_TRUE(compiler->isFinished());
            EXPECT_EQ(errors.str(), "");
            peak = watch.peakBytes();
            instructions = compiler->machine()->instructions.size();
        }
        std::printf("%s: %zu instructions, peak %lld bytes (%.1f an instruction)\n", c.name, instructions, peak,
                    double(peak) / double(instructions));
        EXPECT_LT(peak, c.boundKb * 1024);
    }
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// What a linked module's machine holds per instruction of straight code: the
// decoded entry, the packed code's share of it and the straight run's
// tables, taken as the difference of two lengths of one routine (a copy of
// the machine decodes its code anew). With the entry at 24 bytes this came
// to 26.0 bytes; at 20, 22.0; at 16, 18.0.
TEST(CompilerFootprint, DecodedCodeTakesFewBytesAnInstruction)
{
#if defined(__SANITIZE_ADDRESS__)
    struct Held
    {
        long long bytes = 0;
        std::size_t instructions = 0;
    };
    const auto held = [](int statements) {
        std::string text = "program long;\nvar x, y: int;\nprocedure Grow;\nbegin\n";
        for (int i = 0; i < statements; ++i)
            text += i % 2 ? "y := x - " + std::to_string(i % 5) + ";\n" : "x := x + " + std::to_string(i % 7) + ";\n";
        text += "end;\nbegin\nGrow();\nwriteln(x, y)\nend.\n";
        ScriptCompiler compiler;
        std::ostringstream output;
        std::ostringstream errors;
        EXPECT_TRUE(compiler.compileText(QString::fromStdString(text), false))
            << compiler.messageList().messages.value(0).toString(true).toStdString();
        EXPECT_TRUE(compiler.prepareRun(true, nullptr, &output, &errors));
        Held h;
        HeapWatch watch;
        const ScriptMachine copy(*compiler.machine());
        h.bytes = watch.liveBytes();
        h.instructions = copy.instructions.size();
        return h;
    };
    const Held shorter = held(400);
    const Held longer = held(800);
    ASSERT_GT(longer.instructions, shorter.instructions);
    const double perInstruction =
        double(longer.bytes - shorter.bytes) / double(longer.instructions - shorter.instructions);
    std::printf("decoded straight code: %.1f bytes an instruction\n", perInstruction);
    EXPECT_LT(perInstruction, 20);
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// An array of records pushes its fields one instruction each. The main
// part's compile holds those pushes once, packed variable by variable; a
// routine's joins its variables' blocks at their exact size, once (a block
// grown by doubling, a copy of it, or a join that doubles it for the few
// pushes after it each held them again). The link finds the pushed values
// by their few distinct keys, holding none per push.
TEST(CompilerFootprint, AnArrayOfRecordsPushesAreHeldOnce)
{
#if defined(__SANITIZE_ADDRESS__)
    const std::string declarations = "var a: array[0..1999] of Account;\n    i, j: int;\n    t: lint;\n";
    const std::string body = "a[3].ops := 4; a[1999].balance := 2000; t := a[3].ops + a[1999].balance; writeln(t)";
    const std::string head = "program records;\ntype Account = record balance: lint; ops: int; frozen: bool; end;\n";
    struct Case
    {
        const char* name;
        std::string text;
        double compileBound; // bytes a field's push
    };
    const double instruction = sizeof(ScriptInstruction);
    // Beside the pushes, the layout's list of fields (8 bytes each, grown
    // by doubling) and the packed code.
    const Case cases[] = {
        {"main part", head + declarations + "begin\n" + body + "\nend.\n", instruction + 24},
        {"routine", head + "procedure Run;\n" + declarations + "begin\n" + body + "\nend;\nbegin\nRun()\nend.\n",
         2 * instruction + 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& text = c.text;
        ScriptCompiler compiler;
        long long peak = 0;
        {
            HeapWatch watch;
            ASSERT_TRUE(compiler.compileText(QString::fromStdString(text), false))
                << compiler.messageList().messages.value(0).toString(true).toStdString();
            peak = watch.peakBytes();
        }
        const double pushes = 3 * 2000;
        const double perPush = double(peak) / pushes;
        std::printf("%s: compile of 2,000 records %.1f bytes a field's push (an instruction %.0f)\n", c.name,
                    perPush, instruction);
        EXPECT_LT(perPush, c.compileBound);
        std::ostringstream output;
        std::ostringstream errors;
        long long linked = 0;
        {
            HeapWatch watch;
            ASSERT_TRUE(compiler.prepareRun(true, nullptr, &output, &errors));
            linked = watch.peakBytes();
        }
        const double perLinkedPush = double(linked) / pushes;
        std::printf("link: %.1f bytes a field's push\n", perLinkedPush);
        // The decoded entries and the stack depth's steps (24.1); with a
        // key held per push and the keys copied for their sort, 54.
        EXPECT_LT(perLinkedPush, 32);
        compiler.machine()->run();
        EXPECT_EQ(output.str(), "2004 \n");
        EXPECT_EQ(errors.str(), "");
    }
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

// Records whose fields share a type, in an array, are one counted push;
// the compile never lists their fields one by one (8 bytes a field, grown
// by doubling: some 790 KB here).
TEST(CompilerFootprint, ARecordArrayOfOneFieldTypeListsNoField)
{
#if defined(__SANITIZE_ADDRESS__)
    const std::string text = "program records;\ntype Particle = record x, y, vx, vy, hits: int; end;\n"
                             "var p: array[0..9999] of Particle; t: lint;\n"
                             "begin\np[9999].hits := 3; t := p[9999].hits + p[0].x; writeln(t)\nend.\n";
    ScriptCompiler compiler;
    long long peak = 0;
    {
        HeapWatch watch;
        ASSERT_TRUE(compiler.compileText(QString::fromStdString(text), false))
            << compiler.messageList().messages.value(0).toString(true).toStdString();
        peak = watch.peakBytes();
    }
    std::printf("compile of 50,000 fields of one type: %lld bytes\n", peak);
    EXPECT_LT(peak, 24 * 1024);
    std::ostringstream output;
    std::ostringstream errors;
    ASSERT_TRUE(compiler.prepareRun(true, nullptr, &output, &errors));
    compiler.machine()->run();
    EXPECT_EQ(output.str(), "3 \n");
    EXPECT_EQ(errors.str(), "");
#else
    GTEST_SKIP() << "needs the address sanitizer's allocator";
#endif
}

} // namespace
