// Programs of well-known benchmark kinds in the script language beside
// their Lua 5.4 twins (bench/scripts/<name>.pas and <name>.lua). Each
// repetition builds everything afresh, as the editor and a host do before
// a script's one run: a new compiler and machine, the declarations, the
// compile, the link with its allocation of statics, and the run; for Lua a
// new state, its libraries, the load and the call. Script and Lua take
// turns inside one process and are timed in CPU time, best of the
// repetitions; both answers are compared first, and a pair whose answers
// differ fails the program. Heap high-water marks come from the process's
// own malloc count (heapcounter.cpp), the same measure for both.
//
// The compile pairs time the compile of generated scripts of 2,000 and
// 50,000 lines against Lua's load of a twin of the same size.
//
// At the end a table lists script ms, Lua ms, their ratio and both peaks.

#include "generatedscripts.h"
#include "heapcounter.h"

#include "script/frontend/driver/scriptcompiler.h"
#include "script/vm/scriptmachine.h"
#include "script/vm/standardlibrary.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifndef KORVEX_BENCH_SCRIPT_DIR
#error "KORVEX_BENCH_SCRIPT_DIR names the folder of the benchmark programs"
#endif

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double megabytes(long long bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

struct Program
{
    std::string name;
    std::string script;
    std::string lua;
};

// One timed build-and-run: its CPU time, heap high-water mark above what
// was held at its start, and the answer.
struct Measure
{
    double seconds = 0;
    long long peakBytes = 0;
    std::string answer;
    std::string failure;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Program> loadPrograms(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string file = entry->d_name;
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".pas") == 0)
                names.push_back(file.substr(0, file.size() - 4));
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::vector<Program> programs;
    for (const std::string& name : names)
        programs.push_back({name, readFile(folder + "/" + name + ".pas"), readFile(folder + "/" + name + ".lua")});
    return programs;
}

std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

bool sameAnswer(const std::string& a, const std::string& b)
{
    if (a == b)
        return !a.empty();
    char* endA = nullptr;
    char* endB = nullptr;
    const double x = std::strtod(a.c_str(), &endA);
    const double y = std::strtod(b.c_str(), &endB);
    if (a.empty() || b.empty() || *endA != '\0' || *endB != '\0')
        return false;
    return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(y));
}

QStringList builtinSignatures()
{
    QStringList signatures;
    for (const std::string& s : StandardLibrary::signatures())
        signatures << QString::fromStdString(s);
    return signatures;
}

std::string compilerFailure(const ScriptCompiler& compiler)
{
    std::string failure;
    for (const CompilerMessage& m : compiler.messageList().messages)
        failure += m.toString(true).toStdString() + "; ";
    return failure;
}

// Compiler, declarations, compile, link and run, all inside the timing; the
// tear-down is not timed (nor is Lua's).
Measure scriptFirstRun(const std::string& text)
{
    Measure m;
    std::ostringstream output;
    std::ostringstream errors;
    const QString source = QString::fromStdString(text);
    HeapCounter::resetPeak();
    const long long base = HeapCounter::live();
    const double start = cpuSeconds();
    auto compiler = std::make_unique<ScriptCompiler>();
    compiler->addFunctionDeclarations(builtinSignatures(), QString());
    if (!compiler->compileText(source, false)) {
        m.failure = "compile failed: " + compilerFailure(*compiler);
        return m;
    }
    if (!compiler->prepareRun(true, nullptr, &output, &errors)) {
        m.failure = "link failed: " + errors.str();
        return m;
    }
    compiler->machine()->run();
    m.seconds = cpuSeconds() - start;
    m.peakBytes = HeapCounter::peak() - base;
    if (!compiler->isFinished() || !errors.str().empty())
        m.failure = "run failed: " + errors.str();
    m.answer = trimmed(output.str());
    return m;
}

// A new state, its libraries, the load and the call of the chunk, which
// returns the answer.
Measure luaFirstRun(const std::string& text)
{
    Measure m;
    HeapCounter::resetPeak();
    const long long base = HeapCounter::live();
    const double start = cpuSeconds();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadbuffer(L, text.data(), text.size(), "twin") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
        m.failure = std::string("Lua failed: ") + lua_tostring(L, -1);
        lua_close(L);
        return m;
    }
    m.seconds = cpuSeconds() - start;
    m.peakBytes = HeapCounter::peak() - base;
    const char* answer = lua_tostring(L, -1);
    m.answer = answer ? answer : "";
    lua_close(L);
    return m;
}

struct Row
{
    std::string name;
    double scriptMs = 0;
    double luaMs = 0;
    double scriptMb = 0;
    double luaMb = 0;
    double lines = 0;
    bool ran = false; // not left out by --benchmark_filter
    bool failed = false;

    // Keeps the best times and the highest peaks of the repetitions.
    void add(const Measure& script, const Measure& lua)
    {
        scriptMs = std::min(scriptMs, script.seconds * 1e3);
        luaMs = std::min(luaMs, lua.seconds * 1e3);
        scriptMb = std::max(scriptMb, megabytes(script.peakBytes));
        luaMb = std::max(luaMb, megabytes(lua.peakBytes));
    }
};

std::vector<Row> programRows;
std::vector<Row> compileRows;
bool anyMismatch = false;

void fail(benchmark::State& state, Row& row, const std::string& what)
{
    std::fprintf(stderr, "*** %s: %s\n", row.name.c_str(), what.c_str());
    row.failed = true;
    anyMismatch = true;
    state.SkipWithError(what.c_str());
}

void setCounters(benchmark::State& state, const Row& row)
{
    state.counters["script_ms"] = row.scriptMs;
    state.counters["lua_ms"] = row.luaMs;
    state.counters["ratio"] = row.luaMs > 0 ? row.scriptMs / row.luaMs : 0;
    state.counters["script_MB"] = row.scriptMb;
    state.counters["lua_MB"] = row.luaMb;
}

// One iteration per repetition; the order of the two alternates so that
// neither always runs on a warm cache left by the other.
void programPair(benchmark::State& state, const Program& program, Row& row)
{
    row.ran = true;
    row.scriptMs = row.luaMs = 1e300;
    bool scriptFirst = true;
    for (auto _ : state) {
        Measure script;
        Measure lua;
        if (scriptFirst) {
            script = scriptFirstRun(program.script);
            lua = luaFirstRun(program.lua);
        } else {
            lua = luaFirstRun(program.lua);
            script = scriptFirstRun(program.script);
        }
        scriptFirst = !scriptFirst;
        if (!script.failure.empty() || !lua.failure.empty()) {
            fail(state, row, script.failure + lua.failure);
            return;
        }
        if (!sameAnswer(script.answer, lua.answer)) {
            fail(state, row, "checksum " + script.answer + " but the Lua twin says " + lua.answer);
            return;
        }
        state.SetIterationTime(script.seconds);
        row.add(script, lua);
    }
    setCounters(state, row);
}

struct CompilePair
{
    const char* name;
    int lines;
    std::string (*script)(int);
    std::string (*lua)(int);
    int repetitions;
};

const CompilePair compilePairs[] = {
    {"routines_2000", 2000, GeneratedScripts::routinesScript, GeneratedScripts::routinesLua, 5},
    {"routines_50000", 50000, GeneratedScripts::routinesScript, GeneratedScripts::routinesLua, 1},
    {"statements_50000", 50000, GeneratedScripts::statementsScript, GeneratedScripts::statementsLua, 1},
};

// A fresh compiler (made before the timing) compiles the text once.
Measure scriptCompile(const std::string& text)
{
    Measure m;
    const QString source = QString::fromStdString(text);
    auto compiler = std::make_unique<ScriptCompiler>();
    HeapCounter::resetPeak();
    const long long base = HeapCounter::live();
    const double start = cpuSeconds();
    const bool ok = compiler->compileText(source, false);
    m.seconds = cpuSeconds() - start;
    m.peakBytes = HeapCounter::peak() - base;
    if (!ok)
        m.failure = "compile failed: " + compilerFailure(*compiler).substr(0, 500);
    return m;
}

Measure luaLoad(const std::string& text)
{
    Measure m;
    lua_State* L = luaL_newstate();
    HeapCounter::resetPeak();
    const long long base = HeapCounter::live();
    const double start = cpuSeconds();
    const int status = luaL_loadbuffer(L, text.data(), text.size(), "twin");
    m.seconds = cpuSeconds() - start;
    m.peakBytes = HeapCounter::peak() - base;
    if (status != LUA_OK)
        m.failure = std::string("Lua load failed: ") + lua_tostring(L, -1);
    lua_close(L);
    return m;
}

void compilePair(benchmark::State& state, const CompilePair& pair, Row& row)
{
    const std::string script = pair.script(pair.lines);
    const std::string lua = pair.lua(pair.lines);
    row.ran = true;
    row.lines = double(std::count(script.begin(), script.end(), '\n'));
    row.scriptMs = row.luaMs = 1e300;
    for (auto _ : state) {
        const Measure s = scriptCompile(script);
        const Measure l = luaLoad(lua);
        if (!s.failure.empty() || !l.failure.empty()) {
            fail(state, row, s.failure + l.failure);
            return;
        }
        state.SetIterationTime(s.seconds);
        row.add(s, l);
    }
    setCounters(state, row);
    state.counters["lines"] = row.lines;
    state.counters["script_KB_per_line"] = row.scriptMb * 1024.0 / row.lines;
}

void printTable()
{
    std::printf("\n%-16s %10s %10s %8s %14s %11s\n", "program", "script ms", "Lua ms", "ratio", "script peak MB",
                "Lua peak MB");
    std::vector<double> ratios;
    for (const Row& r : programRows) {
        if (!r.ran)
            continue;
        if (r.failed) {
            std::printf("%-16s FAILED\n", r.name.c_str());
            continue;
        }
        const double ratio = r.scriptMs / r.luaMs;
        ratios.push_back(ratio);
        std::printf("%-16s %10.2f %10.2f %8.2f %14.3f %11.3f\n", r.name.c_str(), r.scriptMs, r.luaMs, ratio,
                    r.scriptMb, r.luaMb);
    }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        const size_t n = ratios.size();
        const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
        std::printf("%-16s %10s %10s %8.2f   (%zu programs, worst %.2f)\n", "median", "", "", median, n,
                    ratios.back());
    }
    std::printf("\n%-16s %7s %10s %10s %8s %14s %11s %12s\n", "compile", "lines", "script ms", "Lua ms", "ratio",
                "script peak MB", "Lua peak MB", "script KB/line");
    for (const Row& r : compileRows) {
        if (!r.ran)
            continue;
        if (r.failed) {
            std::printf("%-16s FAILED\n", r.name.c_str());
            continue;
        }
        std::printf("%-16s %7.0f %10.2f %10.2f %8.1f %14.2f %11.2f %12.2f\n", r.name.c_str(), r.lines, r.scriptMs,
                    r.luaMs, r.scriptMs / r.luaMs, r.scriptMb, r.luaMb, r.scriptMb * 1024.0 / r.lines);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    const char* folderOverride = std::getenv("KORVEX_BENCH_SCRIPT_DIR");
    const std::string folder = folderOverride ? folderOverride : KORVEX_BENCH_SCRIPT_DIR;
    const std::vector<Program> programs = loadPrograms(folder);
    if (programs.empty()) {
        std::fprintf(stderr, "no benchmark programs (*.pas with a .lua twin) in %s\n", folder.c_str());
        return 1;
    }
    // Rows are filled by the benchmarks; reserved so that no reference moves.
    programRows.reserve(programs.size());
    compileRows.reserve(std::size(compilePairs));
    const int repetitions = 5;
    for (const Program& p : programs) {
        programRows.push_back(Row{p.name});
        Row& row = programRows.back();
        benchmark::RegisterBenchmark(("Program/" + p.name).c_str(),
                                     [&p, &row](benchmark::State& s) { programPair(s, p, row); })
            ->Iterations(repetitions)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (const CompilePair& c : compilePairs) {
        compileRows.push_back(Row{c.name});
        Row& row = compileRows.back();
        benchmark::RegisterBenchmark((std::string("Compile/") + c.name).c_str(),
                                     [&c, &row](benchmark::State& s) { compilePair(s, c, row); })
            ->Iterations(c.repetitions)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return anyMismatch ? 1 : 0;
}
