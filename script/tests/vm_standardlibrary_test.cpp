/*
 * Runs script built-ins and API stubs on a real machine and checks the value and type each leaves
 * in its result slot. Most tests use one helper that builds a tiny program: push a result slot,
 * push the arguments, call the function by index, then read the bottom slot. Names are added to
 * the machine before registration, because registration binds the names the machine already lists,
 * and linking then reports the ones still unbound. The time tests also change the process's time
 * zone, through a guard that restores it at the end of its scope.
 */
#include "script/tests/vmvalues.h"
#include "script/vm/opcode.h"
#include "script/vm/scriptmachine.h"
#include "script/vm/standardlibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <stdexcept>
#include <type_traits>

namespace {

// Calls a built-in the way CALLX does: through a machine, with one result
// slot of the given type and the arguments as given.
ScriptVariant call(const std::string &name, std::vector<ScriptVariant> args, ScriptVariant result = ScriptVariant())
{
    ScriptMachine m;
    std::ostringstream err;
    m.errorStream = &err;
    m.addFunction(name);
    // The result slot goes in before the arguments, so it is slot 0 however many arguments follow.
    // Its type matters: an untyped slot shows the built-in's own result type, a typed one converts
    // the result.
    m.instructions.emplace_back(PUSH, std::vector<ScriptVariant>{result, vmInt(1)});
    for (auto &a : args)
        m.instructions.emplace_back(PUSH, std::vector<ScriptVariant>{a, vmInt(1)});
    // The operands are the index in the machine's function list, the argument count and the result
    // count. Index 0 is the one name added above.
    m.instructions.emplace_back(CALLX, std::vector<ScriptVariant>{vmInt(0), vmInt(static_cast<std::int32_t>(args.size())), vmInt(1)});
    StandardLibrary::registerBuiltins(&m);
    // An unknown name stops here with its own message, so a misspelt table entry is not mistaken
    // for a run-time error.
    if (!m.link())
        throw std::runtime_error("not linked: " + name);
    m.run();
    // Run-time errors arrive as text on the error stream; throwing them lets a test match the
    // exact message and keeps a failed call from returning a slot as if it had worked.
    if (!err.str().empty())
        throw std::runtime_error(err.str());
    return m.stackSlot(0);
}

ScriptVariant real(double v) { return vmValue(v, SVT_FLOAT64); }

struct Case
{
    const char *name;
    std::vector<ScriptVariant> args;
    const char *expected; // toText(true) of the result slot
};

// Expected texts carry the type, so a right number of the wrong type fails too. Truncation comes
// before the range check: 2147483647.9 still gives 2147483647, while 3e9, -3e9 and NaN all give
// the smallest int32. A NaN selector is not equal to zero, so sel takes its second choice.
TEST(StandardLibrary, BuiltinTable)
{
    const double pi = 3.141592653589793;
    // Shift counts from 64 up clear the value, but 256 shifts by nothing, as if just the low byte
    // counted. For readint, the words 0x5678 and 0x1234 join to 0x12345678, which is 305419896;
    // with the last argument true, the bytes inside each word are swapped first, so 0x7856 and
    // 0x3412 give the same number.
    const Case cases[] = {
        {"sqr", {real(-3)}, "float64: 9"},
        {"abs", {real(-2.5)}, "float64: 2.5"},
        {"deg", {real(pi)}, "float64: 180"},
        {"rad", {real(180)}, "float64: 3.14159265358979"},
        {"sin", {real(0)}, "float64: 0"},
        {"cos", {real(0)}, "float64: 1"},
        {"Pow", {real(2), real(10)}, "float64: 1024"},
        {"xpy", {real(9), real(0.5)}, "float64: 3"},
        {"atan2", {real(1), real(-1)}, "float64: 2.35619449019234"},
        {"log", {real(1000)}, "float64: 3"},
        {"ln", {real(1)}, "float64: 0"},
        {"div", {real(7), real(2)}, "float64: 3.5"},
        {"mod", {real(7.9), real(2)}, "uint64: 1"},
        {"sub", {real(7), real(2)}, "float64: 5"},
        {"neg", {real(7)}, "float64: -7"},
        {"shl", {vmInt(1), vmInt(63)}, "uint64: 9223372036854775808"},
        {"shl", {vmInt(1), vmInt(64)}, "uint64: 0"},
        {"shl", {vmInt(1), vmInt(256)}, "uint64: 1"},
        {"rol", {vmInt(1), vmInt(3)}, "uint64: 8"},
        {"ror", {vmInt(256), vmInt(4)}, "uint64: 16"},
        {"shr", {vmInt(-1), vmInt(200)}, "uint64: 0"},
        {"limit", {real(0), real(5), real(10)}, "bool: true"},
        {"limit", {real(10), real(5), real(0)}, "bool: false"},
        {"limit", {real(0), real(0), real(0)}, "bool: true"},
        {"sel", {real(0), real(1), real(2)}, "float64: 1"},
        {"sel", {real(0.5), real(1), real(2)}, "float64: 2"},
        {"sel", {real(NAN), real(1), real(2)}, "float64: 2"},
        {"trunc", {real(-2.7)}, "int32: -2"},
        {"trunc", {real(3e9)}, "int32: -2147483648"},
        {"trunc", {real(-3e9)}, "int32: -2147483648"},
        {"trunc", {real(NAN)}, "int32: -2147483648"},
        {"trunc", {real(2147483647.9)}, "int32: 2147483647"},
        {"len", {vmText("abc")}, "uint32: 3"},
        {"len", {vmInt(-12)}, "uint32: 3"},
        {"move", {vmText("x")}, "string: x"},
        {"secondsbetween", {vmInt(0), real(1.5e6)}, "float64: 1.5"},
        {"readint", {vmInt(0x5678), vmInt(0x1234), ScriptVariant(false)}, "int32: 305419896"},
        {"readint", {vmInt(0x7856), vmInt(0x3412), ScriptVariant(true)}, "int32: 305419896"},
        {"readint", {vmInt(0), vmInt(0xffff), ScriptVariant(false)}, "int32: -65536"},
        {"readfloat", {vmInt(0), vmInt(0x3f80), ScriptVariant(false)}, "float32: 1"},
        {"readfloat", {vmInt(0), vmInt(0x803f), ScriptVariant(true)}, "float32: 1"},
    };
    for (const auto &c : cases) {
        // Several rows share a name, so the trace narrows a failure to the function, and the
        // expected text tells which row it was.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.name, c.args).toText(true), c.expected);
    }
}

TEST(StandardLibrary, ResultKeepsTheSlotType)
{
    // The float64 result 9 is converted to the int32 the slot was pushed with; the next line shows
    // the same from int32 to float64.
    EXPECT_EQ(call("sqr", {real(-3)}, vmInt(0)).toText(true), "int32: 9");
    EXPECT_EQ(call("trunc", {real(-2.7)}, real(0)).toText(true), "float64: -2");
    // The sign bit is tested because -0.0 compares equal to 0.0, so an equality check could not
    // tell them apart.
    EXPECT_TRUE(std::signbit(call("abs", {real(-0.0)}).toDouble())) << "abs keeps -0";
}

TEST(StandardLibrary, ModByZeroIsARunTimeError)
{
    try {
        call("mod", {real(7), real(0)});
        FAIL();
    } catch (const std::runtime_error &e) {
        // The call is instruction 3: the result slot is pushed at 0 and the two arguments at 1 and
        // 2.
        EXPECT_STREQ(e.what(), "[pc=3] Runtime error:division by zero\n");
    }
}

TEST(StandardLibrary, MissingArgumentsReadAsZeroAndMissingResultsAreDropped)
{
    // With no arguments both operands read as zero, and atan2 of 0 and 0 is 0.
    EXPECT_EQ(call("atan2", {}).toText(true), "float64: 0");
    ScriptMachine m;
    m.addFunction("sqr");
    // No result slot is pushed and none is announced, so the built-in has nowhere to write and the
    // stack must stay empty.
    m.instructions.emplace_back(CALLX, std::vector<ScriptVariant>{vmInt(0), vmInt(0), vmInt(0)});
    StandardLibrary::registerBuiltins(&m);
    m.run();
    EXPECT_EQ(m.stackTop(), 0);
}

// The signature declares all seven parameters as var, yet the slots must still hold 1 to 7 after
// the call. No result slot is pushed here, so argument i sits in slot i.
TEST(StandardLibrary, NowDateGmtLeavesItsArguments)
{
    std::vector<ScriptVariant> args;
    for (int i = 0; i < 7; ++i)
        args.push_back(vmInt(i + 1));
    ScriptMachine m;
    m.addFunction("NowDateGmt");
    for (auto &a : args)
        m.instructions.emplace_back(PUSH, std::vector<ScriptVariant>{a, vmInt(1)});
    m.instructions.emplace_back(CALLX, std::vector<ScriptVariant>{vmInt(0), vmInt(7), vmInt(0)});
    StandardLibrary::registerBuiltins(&m);
    ASSERT_TRUE(m.link());
    m.run();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(m.stackSlot(i).toInt32(), i + 1);
}

// Sets TZ for one test and puts the old one back.
class TimeZone
{
public:
    explicit TimeZone(const char *zone)
    {
        // The old value is copied into a string before setenv runs, since the pointer from getenv
        // may no longer be valid after the environment changes.
        const char *old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        setenv("TZ", zone, 1);
        // The C library reads TZ again here; the destructor does the same after restoring it. The
        // setting belongs to the whole process, so two of these must not overlap on different
        // threads.
        tzset();
    }
    ~TimeZone()
    {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells a variable that was unset from one that was set but empty, so each is put back as it
    // was.
    bool hadOld_ = false;
    std::string old_;
};

// Arguments in the order MkTime takes them, with months counted from 1.
std::vector<ScriptVariant> date(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return {vmInt(y), vmInt(mo), vmInt(d), vmInt(h), vmInt(mi), vmInt(s), vmInt(ms)};
}

TEST(StandardLibrary, MkTimeAndNowUnderTwoZones)
{
    struct ZoneCase
    {
        const char *zone;
        std::int64_t epochLocal; // mktime of 1970-01-01 00:00:00.000
    };
    // In a POSIX zone text the offset counts westward, so XYZ-3 lies three hours east of UTC. Its
    // local midnight comes three hours earlier, giving -10800 seconds, in microseconds. The guard
    // is made anew in each pass and undone before the next.
    for (const ZoneCase &z : {ZoneCase{"UTC0", 0}, ZoneCase{"XYZ-3", -3LL * 3600 * 1000000}}) {
        SCOPED_TRACE(z.zone);
        TimeZone zone(z.zone);
        EXPECT_EQ(call("mktime", date(1970, 1, 1, 0, 0, 0, 0)).toInt64(), z.epochLocal);
        // 2001-09-09 01:46:40 UTC is exactly 1000000000 seconds after the epoch, and the 250
        // milliseconds add 250000 microseconds.
        EXPECT_EQ(call("MkTime", date(2001, 9, 9, 1, 46, 40, 250)).toInt64(),
                  z.epochLocal + 1000000000LL * 1000000 + 250000);
        using namespace std::chrono;
        // The clock is cut to whole milliseconds as the built-in's result is. A finer reading
        // taken before the call could exceed a result from the same millisecond and fail the first
        // comparison.
        const auto ms = [] {
            return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        };
        const std::int64_t before = ms() * 1000;
        const std::int64_t now = call("now", {}).toInt64();
        const std::int64_t after = ms() * 1000;
        EXPECT_LE(before, now);
        EXPECT_LE(now, after);
        EXPECT_EQ(now % 1000, 0) << "milliseconds times 1000";
    }
}

TEST(StandardLibrary, MkTimeTakesDaylightSavingFromTheZone)
{
    // The zone text carries its own daylight saving rule, so no zone database is needed: five
    // hours behind UTC in January, four in July.
    TimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    const std::int64_t hour = 3600LL * 1000000;
    // 2001-01-01 and 2001-07-01 at local midnight: UTC 05:00 and 04:00.
    EXPECT_EQ(call("mktime", date(2001, 1, 1, 0, 0, 0, 0)).toInt64(), 978307200LL * 1000000 + 5 * hour);
    EXPECT_EQ(call("mktime", date(2001, 7, 1, 0, 0, 0, 0)).toInt64(), 993945600LL * 1000000 + 4 * hour);
}

TEST(StandardLibrary, OnlyCalledNamesAreBound)
{
    ScriptMachine m;
    std::ostringstream err;
    m.errorStream = &err;
    m.addFunction("sin");
    // Not a built-in, though it begins like one. It must stay unbound and make linking fail, while
    // sin beside it is still bound.
    m.addFunction("cosine");
    StandardLibrary::registerBuiltins(&m);
    // A null machine must be accepted without effect.
    StandardLibrary::registerBuiltins(nullptr);
    EXPECT_FALSE(m.link());
    EXPECT_TRUE(m.functions[0].bound);
    EXPECT_EQ(err.str(), "Unresolved external symbol \"cosine\"\n");
}

TEST(StandardLibrary, Signatures)
{
    // Made for the caller, not kept for the process's life: a host's first
    // compile would hold them ever after.
    static_assert(!std::is_reference<decltype(StandardLibrary::signatures())>::value, "the texts are made when asked");
    // The function returns by value; binding the temporary to a const reference keeps it alive to
    // the end of the test.
    const auto &s = StandardLibrary::signatures();
    // Stops the test on a wrong count, before the fixed indexes below could reach past the end.
    ASSERT_EQ(s.size(), 40u);
    EXPECT_EQ(s[0], "Sin(a:real):real");
    EXPECT_EQ(s[5], "Abs(a:real):real");
    EXPECT_EQ(s[6], "Pow(a:real;b:real):real");
    EXPECT_EQ(s[15], "Atan2(a:real;b:real):real");
    EXPECT_EQ(s[20], "Mod(a:real;b:real):real");
    EXPECT_EQ(s[23], "Rol(in:uint64;n:uint64):uint64");
    EXPECT_EQ(s[29], "Limit(mn:real;in:real;mx:real):boolean");
    EXPECT_EQ(s[30], "Trunc(a:real):real");
    EXPECT_EQ(s[32], "Len(a:string):int");
    EXPECT_EQ(s[34], "Now():Int64");
    EXPECT_EQ(s[35], "NowDateGmt(var year:int;var month:int;var day:int;var hour:int;var minute:int;var sec:int;"
                     "var ms:int)");
    EXPECT_EQ(s[36], "MkTime(year:int;month:int;day:int;hour:int;minute:int;sec:int;ms:int):Int64");
    EXPECT_EQ(s[37], "SecondsBetween(fromT:Int64;toT:int64):Double");
    EXPECT_EQ(s[38], "ReadInt(lower:word;high:word;be:boolean):integer");
    EXPECT_EQ(s[39], "ReadFloat(lower:word;high:word;be:boolean):float");
    // Every built-in has exactly one signature under the same name.
    for (const auto &text : s) {
        ScriptMachine m;
        // The text before the parenthesis is the name to bind. A new machine for each signature
        // keeps that name at index 0.
        m.addFunction(text.substr(0, text.find('(')));
        StandardLibrary::registerBuiltins(&m);
        EXPECT_TRUE(m.functions[0].bound) << text;
    }
}

TEST(StandardLibrary, ApiShimStubs)
{
    const std::pair<const char *, const char *> answers[] = {
        {"TPackage@send", "bool: true"},          {"TPackage@sendIfChanged", "bool: true"},
        {"TPackage@isConnected", "bool: true"},   {"TPackage@isBusy", "bool: false"},
        {"TPackage@isError", "bool: false"},      {"TPackage@hasData", "bool: true"},
        {"TPackage@hasDataAck", "bool: true"},    {"TPackage@ack", "UNDEFINED"},
        {"TMessage@clear", "UNDEFINED"},          {"TMessage@deactivate", "UNDEFINED"},
        {"TMessage@setState", "UNDEFINED"},       {"TMessage@ack", "UNDEFINED"},
        {"TMessage@setUser", "UNDEFINED"},        {"TMessage@activate", "UNDEFINED"},
    };
    for (const auto &a : answers) {
        SCOPED_TRACE(a.first);
        ScriptMachine m;
        m.addFunction(a.first);
        m.instructions.emplace_back(PUSH, std::vector<ScriptVariant>{ScriptVariant(), vmInt(1)});
        // The second operand of PUSH is a number of copies, so this one instruction supplies both
        // arguments, each the integer 1.
        m.instructions.emplace_back(PUSH, std::vector<ScriptVariant>{vmInt(1), vmInt(2)});
        m.instructions.emplace_back(CALLX, std::vector<ScriptVariant>{vmInt(0), vmInt(2), vmInt(1)});
        StandardLibrary::registerApiShim(m);
        ASSERT_TRUE(m.link());
        m.run();
        // Compares just the leading part of the slot's text, as long as the expected answer, so
        // whatever follows it is ignored.
        EXPECT_EQ(m.stackSlot(0).toText(true).substr(0, std::string(a.second).size()), a.second);
    }
}

} // namespace
