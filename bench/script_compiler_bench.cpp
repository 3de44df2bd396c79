// Compiled scripts on the script machine beside the same programs in Lua
// 5.4, both embedded here: each script is compiled once and its run is
// timed. Before timing, both answers are compared, so a benchmark that
// measures a wrong program stops with an error. The last pair times the
// compile of a generated 2,000-line script against Lua's load of the same
// program.

#include "generatedscripts.h"

#include "script/frontend/driver/scriptcompiler.h"
#include "script/vm/scriptmachine.h"
#include "script/vm/standardlibrary.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cmath>
#include <sstream>
#include <string>

namespace {

// One program in two languages. Both halves must compute the same value, because scriptRun
// compares them before it times anything; a change to one half needs the same change in the other.
struct Pair
{
    const char* name;
    const char* script; // Pascal form; writes its answer with writeln
    const char* lua;    // sets the global "result"
};

// The array has static storage, so the references to its elements captured at registration stay
// valid. Integer widths need care when adding a pair: IntegerLoop sums to 5,000,050,000, which
// does not fit 32 bits, and the Lua half of XorshiftUint32 masks after each left shift because Lua
// integers have 64 bits. Its right shift cannot set higher bits and needs no mask.
const Pair pairs[] = {
    {"IntegerLoop",
     "program p; var i: int; s: lint;\n"
     "begin s := 0; for i := 1 to 100000 do s := s + i; writeln(s) end.",
     "local s = 0 for i = 1, 100000 do s = s + i end result = s"},
    {"FloatSeries",
     "program p; var i: int; s: real;\n"
     "begin s := 0.0; for i := 1 to 100000 do s := s + 1.0 / (i * 1.0 * i); writeln(s) end.",
     "local s = 0.0 for i = 1, 100000 do s = s + 1.0 / (i * 1.0 * i) end result = s"},
    {"BuiltinCall",
     "program p; var i: int; s: real;\n"
     "begin s := 0.0; for i := 1 to 100000 do s := s + Sqrt(i); writeln(s) end.",
     "local s = 0.0 local sqrt = math.sqrt for i = 1, 100000 do s = s + sqrt(i) end result = s"},
    {"RoutineCall",
     "program p; var i, s: int;\n"
     "function Next(x: int): int; begin Result := x + 3 end;\n"
     "begin s := 0; for i := 1 to 100000 do s := Next(s); writeln(s) end.",
     "local function next3(x) return x + 3 end local s = 0 for i = 1, 100000 do s = next3(s) end result = s"},
    {"SieveBoolArray",
     "program p; var flags: array[0..20000] of bool; i, j, n: int;\n"
     "begin for i := 0 to 20000 do flags[i] := true; n := 0;\n"
     "for i := 2 to 20000 do if flags[i] then begin n := n + 1; j := i + i;\n"
     "while j <= 20000 do begin flags[j] := false; j := j + i end end; writeln(n) end.",
     "local flags = {} for i = 0, 20000 do flags[i] = true end local n = 0 "
     "for i = 2, 20000 do if flags[i] then n = n + 1 local j = i + i "
     "while j <= 20000 do flags[j] = false j = j + i end end end result = n"},
    {"RecordFields",
     "program p; type Pt = record x, y, z: int; end; var p: Pt; i: int;\n"
     "begin p.x := 0; p.y := 0; p.z := 0;\n"
     "for i := 1 to 100000 do begin p.x := p.x + 1; p.y := p.y + p.x mod 7; p.z := p.y - p.x end;\n"
     "writeln(p.z) end.",
     "local p = {x = 0, y = 0, z = 0} for i = 1, 100000 do p.x = p.x + 1 p.y = p.y + p.x % 7 "
     "p.z = p.y - p.x end result = p.z"},
    {"XorshiftUint32",
     "program p; var x: uint32; i: int;\n"
     "begin x := 2463534242; for i := 1 to 100000 do begin x := x xor (x shl 13);\n"
     "x := x xor (x shr 17); x := x xor (x shl 5) end; writeln(x) end.",
     "local x = 2463534242 for i = 1, 100000 do x = (x ~ (x << 13)) & 0xffffffff "
     "x = x ~ (x >> 17) x = (x ~ (x << 5)) & 0xffffffff end result = x"},
    {"Case8Way",
     "program p; var i, s: int;\n"
     "begin s := 0; for i := 1 to 100000 do case i mod 8 of 0: s := s + 1; 1: s := s + 2; 2: s := s + 3;\n"
     "3: s := s - 1; 4: s := s + 5; 5: s := s - 2; 6: s := s + 7; 7: s := s + 8 end; writeln(s) end.",
     "local s = 0 for i = 1, 100000 do local k = i % 8 "
     "if k == 0 then s = s + 1 elseif k == 1 then s = s + 2 elseif k == 2 then s = s + 3 "
     "elseif k == 3 then s = s - 1 elseif k == 4 then s = s + 5 elseif k == 5 then s = s - 2 "
     "elseif k == 6 then s = s + 7 else s = s + 8 end end result = s"},
    {"StringAppend",
     "program p; var i: int; s: string;\n"
     "begin s := ''; for i := 1 to 10000 do s := s + 'ab'; writeln(Len(s)) end.",
     "local s = '' for i = 1, 10000 do s = s .. 'ab' end result = #s"},
    {"FloatSeriesIntegerTerm",
     "program p; var k: int; sgn, s: real;\n"
     "begin s := 0.0; sgn := 1.0; for k := 0 to 100000 do begin s := s + sgn / (2 * k + 1); sgn := -sgn end; "
     "writeln(s) end.",
     "local s, sgn = 0.0, 1.0 for k = 0, 100000 do s = s + sgn / (2 * k + 1) sgn = -sgn end result = s"},
};

// Compares as numbers first, since the two languages may print the same real with different
// digits. The tolerance is relative for large values and absolute below 1: an expected 20000
// allows a difference of 0.00002, an expected 0.785 allows 1e-9. When stod finds no number or one
// out of range it throws, and the texts must then match exactly.
bool sameAnswer(const std::string& a, const std::string& b)
{
    try {
        const double x = std::stod(a);
        const double y = std::stod(b);
        return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(y));
    } catch (const std::exception&) {
        return a == b;
    }
}

// Removes the line end that writeln leaves, so that answers compared as text can match. A string
// of nothing but blanks and line ends becomes empty.
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

// A compiled and linked script, ready to run.
struct Compiled
{
    ScriptCompiler compiler;
    std::ostringstream output;
    std::ostringstream errors;
    // Empty means that the script compiled and linked. Callers check this before they call run()
    // or touch the machine.
    std::string failure;

    explicit Compiled(const char* text)
    {
        // The library's signatures go in before compileText, because the scripts call built-ins
        // such as Sqrt and Len without declaring them.
        QStringList signatures;
        for (const std::string& s : StandardLibrary::signatures())
            signatures << QString::fromStdString(s);
        compiler.addFunctionDeclarations(signatures, QString());
        if (!compiler.compileText(QString::fromUtf8(text), false)) {
            // All messages are joined into one text, as the benchmark can report just one error
            // string.
            for (const CompilerMessage& m : compiler.messageList().messages)
                failure += m.toString(true).toStdString() + "; ";
            return;
        }
        // The machine is given the addresses of both streams, so they must stay in place for as
        // long as scripts run; run() empties the output stream but does not replace it.
        if (!compiler.prepareRun(true, nullptr, &output, &errors))
            failure = "link failed: " + errors.str();
    }

    // One run; the answer the script wrote.
    std::string run()
    {
        // Without this reset each run would add its answer to those before it, and the stream
        // would grow with the iterations. The reset and the copying of the answer are part of the
        // timed run.
        output.str(std::string());
        compiler.machine()->run();
        return trimmed(output.str());
    }
};

// lua_tostring returns a pointer into the value on the stack, so the text is copied before the
// pop. A missing global is nil, which gives a null pointer and so an empty answer.
std::string luaAnswer(lua_State* L)
{
    lua_getglobal(L, "result");
    const char* text = lua_tostring(L, -1);
    std::string answer = text ? text : "";
    lua_pop(L, 1);
    return answer;
}

void scriptRun(benchmark::State& state, const Pair& pair)
{
    Compiled c(pair.script);
    if (!c.failure.empty()) {
        state.SkipWithError(c.failure.c_str());
        return;
    }
    // This Lua state serves only to get the expected answer and is closed before the timing
    // starts. If the chunk fails, "result" stays unset, the expected answer is empty and a script
    // that wrote a number does not pass the comparison.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, pair.lua);
    const std::string expected = luaAnswer(L);
    lua_close(L);
    // The check uses the same run() as the loop, so the first run of the machine falls outside the
    // timing.
    const std::string got = c.run();
    if (!sameAnswer(got, expected)) {
        const std::string error = "answer " + got + " but Lua says " + expected + c.errors.str();
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(c.run());
}

// The same run under an instruction limit (the script editor always sets
// one) that these programs never reach.
void scriptRunLimited(benchmark::State& state, const Pair& pair)
{
    Compiled c(pair.script);
    if (!c.failure.empty()) {
        state.SkipWithError(c.failure.c_str());
        return;
    }
    // Against 100,000 loop passes this limit leaves 1,000 instructions for each pass.
    c.compiler.machine()->instructionLimit = 100000000;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.run());
}

// The same run as the debugger starts it: breakpoints on, one set on the
// first instruction, which runs before any stop is looked for and is
// never reached again.
void scriptRunDebugged(benchmark::State& state, const Pair& pair)
{
    Compiled c(pair.script);
    if (!c.failure.empty()) {
        state.SkipWithError(c.failure.c_str());
        return;
    }
    // The entry address is read after the failure check, since it takes a linked script to have
    // one.
    ScriptMachine* m = c.compiler.machine();
    m->breakpointsOn = true;
    m->breakpoints = {m->entryPc};
    for (auto _ : state)
        benchmark::DoNotOptimize(c.run());
}

void luaRun(benchmark::State& state, const Pair& pair)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // On failure the message lies on the Lua stack, so it has to be reported before the state is
    // closed.
    if (luaL_loadstring(L, pair.lua) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    // Keeps the compiled chunk in the registry. lua_pcall removes the function it calls from the
    // stack, so each pass pushes it again from there; with no results requested, the stack is back
    // at its old height after every successful pass.
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    lua_close(L);
}

void scriptCompile(benchmark::State& state)
{
    // The text is generated once, outside the timing. A first compile checks that it is accepted;
    // the loop then reuses the same compiler, so what a fresh ScriptCompiler costs to construct is
    // not measured.
    const QString text = QString::fromStdString(GeneratedScripts::routinesScript(2000));
    ScriptCompiler compiler;
    if (!compiler.compileText(text, false)) {
        // value(0) yields a default message when the list is empty, where direct indexing would go
        // out of bounds.
        state.SkipWithError(compiler.messageList().messages.value(0).toString(true).toStdString().c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(compiler.compileText(text, false));
    state.counters["lines"] = text.count(QLatin1Char('\n'));
}

void luaCompile(benchmark::State& state)
{
    const std::string text = GeneratedScripts::routinesLua(2000);
    lua_State* L = luaL_newstate();
    for (auto _ : state) {
        if (luaL_loadstring(L, text.c_str()) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        // Each successful load pushes a function; without this pop the Lua stack would grow by one
        // entry per iteration.
        lua_pop(L, 1);
    }
    lua_close(L);
}

// The initializer of this constant runs the registration during static initialization, before main
// starts the benchmarks; the value itself has no meaning. Each pair gives four benchmarks with the
// pair's name after the slash, so the ten pairs and the two compile benchmarks make 42. The
// lambdas capture a reference to the array element, not to a loop copy, and may therefore run long
// after the loop has ended.
const int registered = [] {
    for (const Pair& p : pairs) {
        benchmark::RegisterBenchmark((std::string("Script/") + p.name).c_str(),
                                     [&p](benchmark::State& s) { scriptRun(s, p); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("ScriptLimited/") + p.name).c_str(),
                                     [&p](benchmark::State& s) { scriptRunLimited(s, p); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("ScriptDebugged/") + p.name).c_str(),
                                     [&p](benchmark::State& s) { scriptRunDebugged(s, p); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("Lua/") + p.name).c_str(),
                                     [&p](benchmark::State& s) { luaRun(s, p); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("Script/Compile2000Lines", scriptCompile)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Lua/Load2000Lines", luaCompile)->Unit(benchmark::kMicrosecond);
    return 0;
}();

} // namespace
