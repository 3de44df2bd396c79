/*
 * Supplies the native functions that scripts call, and binds them to a machine by name. A bound
 * function reads its arguments by position, converts them to the type it works in and writes its
 * answer to the result slots. Functions of one real are plain C++ functions bound through their
 * own table, while the others receive the slots themselves. The shim methods run on one shared
 * ApiShim instance, whichever machine calls them. The signature texts are a separate list, so a
 * change to a function's parameters has to be made there as well.
 */
#include "script/vm/standardlibrary.h"

#include "script/vm/apishim.h"
#include "script/vm/externalslots.h"
#include "script/vm/scriptmachine.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <utility>

namespace {

using Slots = ScriptSlots;

constexpr double pi = 3.141592653589793;

double real(const Slots &a, std::size_t i) { return argumentAt(a, i).toDouble(); }

double sqr(double x) { return x * x; }
double absolute(double x) { return x < 0 ? -x : x; } // -0 stays -0
double deg(double x) { return x * 180 / pi; }
double rad(double x) { return x * pi / 180; }
double neg(double x) { return -x; }
double log10of(double x) { return std::log10(x); }

void pow2(const Slots &r, const Slots &a) { setResult(r, std::pow(real(a, 0), real(a, 1))); }
void atan2of(const Slots &r, const Slots &a) { setResult(r, std::atan2(real(a, 0), real(a, 1))); }
// Divides as reals, so 7 by 2 gives 3.5, and a zero divisor does not throw as it does in modulo().
void divide(const Slots &r, const Slots &a) { setResult(r, real(a, 0) / real(a, 1)); }
void subtract(const Slots &r, const Slots &a) { setResult(r, real(a, 0) - real(a, 1)); }

void modulo(const Slots &r, const Slots &a)
{
    const std::uint64_t x = argumentAt(a, 0).toUInt64();
    const std::uint64_t y = argumentAt(a, 1).toUInt64();
    // An integer remainder by zero is undefined in C++, so it is turned into an exception first.
    if (y == 0)
        throw std::domain_error("division by zero");
    setResult(r, x % y);
}

// Shifts by the low eight bits of the count; 64 and more give 0.
void shiftLeft(const Slots &r, const Slots &a)
{
    const std::uint64_t v = argumentAt(a, 0).toUInt64();
    // The mask comes before the range test: a count of 260 becomes 4 and shifts by 4, while 100
    // stays 100 and gives 0. The test is needed because C++ leaves a shift of a 64-bit value by 64
    // or more undefined.
    const unsigned n = static_cast<unsigned>(argumentAt(a, 1).toUInt64() & 0xff);
    setResult(r, n >= 64 ? std::uint64_t(0) : v << n);
}

void shiftRight(const Slots &r, const Slots &a)
{
    const std::uint64_t v = argumentAt(a, 0).toUInt64();
    const unsigned n = static_cast<unsigned>(argumentAt(a, 1).toUInt64() & 0xff);
    setResult(r, n >= 64 ? std::uint64_t(0) : v >> n);
}

// Tells whether the middle argument lies between the first and the third, both ends included; it
// does not clamp. A NaN among them gives false.
void limit(const Slots &r, const Slots &a)
{
    const double mn = real(a, 0), in = real(a, 1), mx = real(a, 2);
    setResult(r, in >= mn && mx >= in);
}

void truncate(const Slots &r, const Slots &a)
{
    const double x = real(a, 0);
    // Outside the int32 range, NaN included, the result is the most
    // negative int32 (what the processor's conversion gives).
    const bool inRange = x > -2147483649.0 && x < 2147483648.0;
    setResult(r, inRange ? static_cast<std::int32_t>(x) : INT32_MIN);
}

void select(const Slots &r, const Slots &a)
{
    const double g = real(a, 0);
    // Zero picks the second argument and anything else the third; NaN differs from zero, so it
    // picks the third too. Only the chosen argument is converted to a real.
    setResult(r, g != 0 ? real(a, 2) : real(a, 1));
}

void length(const Slots &r, const Slots &a)
{
    // A text's length without a copy of it: a loop may test Len(s) on
    // every pass.
    const ScriptVariant &value = argumentAt(a, 0);
    const std::string *text = value.type() == SVT_STRING ? value.stringText() : nullptr;
    // Counts bytes, so a character stored in several bytes counts several times. A value that is
    // not a string, or has no text to point to, is measured by its text form.
    setResult(r, static_cast<std::uint32_t>(text ? text->size() : value.toText(false).size()));
}

void move(const Slots &r, const Slots &a)
{
    // Copies the value itself, following a reference first, so its type is kept instead of being
    // turned into a real. Without a result slot nothing happens.
    if (!r.empty() && r[0])
        *r[0] = argumentAt(a, 0).deref();
}

std::int64_t microseconds(std::int64_t seconds, std::int64_t milliseconds)
{
    // Wraps instead of overflowing for dates far outside the clock's range.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(seconds) * 1000u +
                                      static_cast<std::uint64_t>(milliseconds)) *
                                     1000u);
}

void now(const Slots &r, const Slots &)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The nanoseconds are cut to whole milliseconds, so the result is a multiple of 1000 although
    // its unit is the microsecond.
    setResult(r, microseconds(ts.tv_sec, ts.tv_nsec / 1000000));
}

void nowDateGmt(const Slots &, const Slots &) {}

void makeTime(const Slots &r, const Slots &a)
{
    std::tm t{};
    // The C calendar counts years from 1900 and months from 0, so March 2024 is stored as 124 and
    // 2.
    t.tm_year = argumentAt(a, 0).toInt32() - 1900;
    t.tm_mon = argumentAt(a, 1).toInt32() - 1;
    t.tm_mday = argumentAt(a, 2).toInt32();
    t.tm_hour = argumentAt(a, 3).toInt32();
    t.tm_min = argumentAt(a, 4).toInt32();
    t.tm_sec = argumentAt(a, 5).toInt32();
    t.tm_isdst = -1; // the time zone database decides
    const std::int32_t ms = argumentAt(a, 6).toInt32();
    // Reads the fields as local time and carries those out of range, so month 13 becomes January
    // of the next year. Milliseconds have no field there and are added afterwards; 1500 of them
    // move the result by a second and a half.
    const std::time_t seconds = std::mktime(&t);
    setResult(r, microseconds(seconds, ms));
}

void secondsBetween(const Slots &r, const Slots &a)
{
    const std::uint64_t from = static_cast<std::uint64_t>(argumentAt(a, 0).toInt64());
    const std::uint64_t to = static_cast<std::uint64_t>(argumentAt(a, 1).toInt64());
    // Second argument minus first, in microseconds, so 1000000 and 3500000 give 2.5 and the
    // reverse order gives -2.5. The subtraction is unsigned because a signed one could overflow
    // for times far apart.
    setResult(r, static_cast<double>(static_cast<std::int64_t>(to - from)) / 1000000);
}

// Joins two 16-bit words into 32 bits, the first argument being the low half. The flag swaps the
// bytes inside each word but never the words themselves: 0x3412 and 0x7856 give 0x78563412 without
// it and 0x56781234 with it.
std::uint32_t registerBits(const Slots &a)
{
    std::uint16_t lower = argumentAt(a, 0).toUInt16();
    std::uint16_t high = argumentAt(a, 1).toUInt16();
    if (argumentAt(a, 2).toBool()) {
        lower = static_cast<std::uint16_t>((lower >> 8) | (lower << 8));
        high = static_cast<std::uint16_t>((high >> 8) | (high << 8));
    }
    // Widened before the shift, since a 16-bit value would otherwise be promoted to a signed int
    // and its top bit shifted into the sign.
    return (static_cast<std::uint32_t>(high) << 16) | lower;
}

// The same bits read as signed: a low word of 0xFFFE and a high word of 0xFFFF give -2.
void readInt(const Slots &r, const Slots &a) { setResult(r, static_cast<std::int32_t>(registerBits(a))); }

void readFloat(const Slots &r, const Slots &a)
{
    const std::uint32_t bits = registerBits(a);
    float f;
    // Copies the bit pattern instead of converting the number, which a cast would do. A high word
    // of 0x3F80 with a low word of 0 reads as 1.0.
    std::memcpy(&f, &bits, sizeof f);
    setResult(r, f);
}

// Functions of one real.
const std::pair<const char *, double (*)(double)> realBuiltins[] = {
    {"sin", std::sin},
    {"cos", std::cos},
    {"sqr", sqr},
    {"sqrt", std::sqrt},
    {"abs", absolute},
    {"tan", std::tan},
    {"atan", std::atan},
    {"atn", std::atan},
    {"acos", std::acos},
    {"acs", std::acos},
    {"asin", std::asin},
    {"asn", std::asin},
    {"log", log10of},
    {"ln", std::log},
    {"exp", std::exp},
    {"deg", deg},
    {"rad", rad},
    {"neg", neg},
};

using Builtin = void (*)(const Slots &, const Slots &);

// Several names may share one function, so a change to pow2, for instance, reaches pow, expt and
// xpy together.
const std::pair<const char *, Builtin> builtins[] = {
    {"pow", pow2},
    {"expt", pow2},
    {"xpy", pow2},
    {"atan2", atan2of},
    {"rol", shiftLeft},
    {"ror", shiftRight},
    {"shl", shiftLeft},
    {"shr", shiftRight},
    {"mod", modulo},
    {"sub", subtract},
    {"div", divide},
    {"limit", limit},
    {"trunc", truncate},
    {"sel", select},
    {"move", move},
    {"now", now},
    {"nowdategmt", nowDateGmt},
    {"mktime", makeTime},
    {"secondsbetween", secondsBetween},
    {"readint", readInt},
    {"readfloat", readFloat},
};

using ShimMethod = void (ApiShim::*)(const Slots &, const Slots &);

// Each name joins a type and its method with '@', and the member pointer is called on the shared
// shim. A method added to the shim can be called under such a name only once it has a row here.
const std::pair<const char *, ShimMethod> shimMethods[] = {
    {"TMessage@clear", &ApiShim::TMessage_clear},
    {"TMessage@activate", &ApiShim::TMessage_activate},
    {"TMessage@deactivate", &ApiShim::TMessage_deactivate},
    {"TMessage@setState", &ApiShim::TMessage_setState},
    {"TMessage@ack", &ApiShim::TMessage_ack},
    {"TMessage@setUser", &ApiShim::TMessage_setUser},
    {"TPackage@send", &ApiShim::TPackage_send},
    {"TPackage@sendIfChanged", &ApiShim::TPackage_sendIfChanged},
    {"TPackage@isConnected", &ApiShim::TPackage_isConnected},
    {"TPackage@isBusy", &ApiShim::TPackage_isBusy},
    {"TPackage@isError", &ApiShim::TPackage_isError},
    {"TPackage@hasData", &ApiShim::TPackage_hasData},
    {"TPackage@hasDataAck", &ApiShim::TPackage_hasDataAck},
    {"TPackage@ack", &ApiShim::TPackage_ack},
};

} // namespace

void StandardLibrary::registerBuiltins(ScriptMachine *machine)
{
    if (!machine)
        return;
    for (const auto &b : realBuiltins)
        machine->bindRealFunction(b.first, b.second);
    for (const auto &b : builtins)
        machine->bindFunction(b.first, b.second);
    // Bound through a call of its own, which is why len is missing from the table above.
    machine->bindLengthFunction("len", length);
}

void StandardLibrary::registerApiShim(ScriptMachine &machine)
{
    ApiShim *shim = &ApiShim::instance();
    for (const auto &m : shimMethods) {
        const ShimMethod method = m.second;
        // The lambda is called long after this loop has ended, so it holds copies of both pointers
        // instead of references to the locals. The shim instance must live as long as the machine
        // may call it.
        machine.bindFunction(m.first, [shim, method](const Slots &r, const Slots &a) { (shim->*method)(r, a); });
    }
}

std::vector<std::string> StandardLibrary::signatures()
{
    std::vector<std::string> t;
    // Appends one text per name, all with the same parameter list: "Sin" and "(a:real):real"
    // become "Sin(a:real):real".
    auto each = [&t](std::initializer_list<const char *> names, const char *rest) {
        for (const char *n : names)
            t.push_back(std::string(n) + rest);
    };
    each({"Sin", "Cos", "Tan", "Sqr", "Sqrt", "Abs"}, "(a:real):real");
    each({"Pow", "Expt", "Xpy"}, "(a:real;b:real):real");
    each({"Asin", "Asn", "Acos", "Acs", "Atan", "Atn"}, "(a:real):real");
    each({"Atan2"}, "(a:real;b:real):real");
    each({"Ln", "Log", "Exp"}, "(a:real):real");
    each({"Div", "Mod", "Sub"}, "(a:real;b:real):real");
    each({"Neg"}, "(a:real):real");
    each({"Rol", "Ror", "Shl", "Shr"}, "(in:uint64;n:uint64):uint64");
    each({"Deg", "Rad"}, "(a:real):real");
    each({"Limit"}, "(mn:real;in:real;mx:real):boolean");
    each({"Trunc"}, "(a:real):real");
    each({"Sel"}, "(a:real;b:real;c:real):real");
    each({"Len"}, "(a:string):int");
    each({"Move"}, "(a:real):real");
    each({"Now"}, "():Int64");
    each({"NowDateGmt"}, "(var year:int;var month:int;var day:int;var hour:int;var minute:int;var sec:int;"
                         "var ms:int)");
    each({"MkTime"}, "(year:int;month:int;day:int;hour:int;minute:int;sec:int;ms:int):Int64");
    each({"SecondsBetween"}, "(fromT:Int64;toT:int64):Double");
    each({"ReadInt"}, "(lower:word;high:word;be:boolean):integer");
    each({"ReadFloat"}, "(lower:word;high:word;be:boolean):float");
    return t;
}
