// The bitwise operators (and, or, xor, shl, shr, not and the complement ~)
// on every integer type, mixed with int literals, int variables and
// variables of the type itself, against the same arithmetic in C++ on the
// native type. A chain of and, or and xor on integers must stay bitwise all
// along, in the machine's lean loop (and its loop code) as in the checked
// loop that breakpoints force.

#include "codegenfixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

using fixture::CodegenRun;

namespace {

template <typename T> struct Operands
{
    T a, b, c;
    T n;            // a shift count of the type itself
    std::int32_t k; // an int operand
    std::int32_t m; // an int shift count
};

// Shifts as C++ computes them, cut back to T; the left shift of the
// unsigned form, so that a negative operand stays defined.
template <typename T> T shl(T x, int count)
{
    return static_cast<T>(static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(x)) << count);
}

template <typename T> T shr(T x, int count) { return static_cast<T>(x >> count); }

template <typename T> T add(T x, T y)
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(x) + static_cast<U>(y)));
}

template <typename V> std::string text(V v)
{
    if constexpr (std::is_same<V, bool>::value)
        return v ? "true" : "false";
    else if constexpr (std::is_signed<V>::value)
        return std::to_string(static_cast<long long>(v));
    else
        return std::to_string(static_cast<unsigned long long>(v));
}

// One expression over a, b, c, n, k and m. An assigned one goes into a
// variable of the type under test inside a loop; a written one is written
// as the script computes it, compared with C++'s own result type.
template <typename T> struct Expression
{
    const char *source;
    bool written;
    std::function<std::string(const Operands<T> &)> expected;
};

template <typename T> std::vector<Expression<T>> expressions()
{
    using O = const Operands<T> &;
    auto as = [](auto v) { return text(static_cast<T>(v)); };
    return {
        {"a and b", false, [=](O o) { return as(o.a & o.b); }},
        {"a or b", false, [=](O o) { return as(o.a | o.b); }},
        {"a xor b", false, [=](O o) { return as(o.a ^ o.b); }},
        {"a and 65535", false, [=](O o) { return as(o.a & 65535); }},
        {"255 or a", false, [=](O o) { return as(255 | o.a); }},
        {"a xor -2", false, [=](O o) { return as(o.a ^ -2); }},
        {"a and k", false, [=](O o) { return as(o.a & o.k); }},
        {"k or b", false, [=](O o) { return as(o.k | o.b); }},
        {"a xor k", false, [=](O o) { return as(o.a ^ o.k); }},
        {"a shl 3", false, [=](O o) { return as(shl(o.a, 3)); }},
        {"a shr 3", false, [=](O o) { return as(shr(o.a, 3)); }},
        {"a shl n", false, [=](O o) { return as(shl(o.a, static_cast<int>(o.n))); }},
        {"c shr n", false, [=](O o) { return as(shr(o.c, static_cast<int>(o.n))); }},
        {"a shl m", false, [=](O o) { return as(shl(o.a, o.m)); }},
        {"c shr m", false, [=](O o) { return as(shr(o.c, o.m)); }},
        {"1 shl n", false, [=](O o) { return as(shl(T(1), static_cast<int>(o.n))); }},
        // not on an integer is the logical "!" (a = 0); ~ is the complement.
        {"not a", false, [=](O o) { return as(!o.a); }},
        {"~a", false, [=](O o) { return as(~o.a); }},
        {"a xor b xor c", false, [=](O o) { return as(o.a ^ o.b ^ o.c); }},
        {"a or b or c", false, [=](O o) { return as(o.a | o.b | o.c); }},
        {"a and b and c", false, [=](O o) { return as(o.a & o.b & o.c); }},
        {"a xor (b and 65535) xor ((c shr 16) and 255)", false,
         [=](O o) { return as(o.a ^ (o.b & 65535) ^ (shr(o.c, 16) & 255)); }},
        {"(a xor (b and 65535)) or ((c shr 4) and 255)", false,
         [=](O o) { return as((o.a ^ (o.b & 65535)) | (shr(o.c, 4) & 255)); }},
        // and binds like *, or and xor like +, shifts tighter than both,
        // each level from the left.
        {"a and b or c xor k", false, [=](O o) { return as(((o.a & o.b) | o.c) ^ o.k); }},
        {"a or b and c", false, [=](O o) { return as(o.a | (o.b & o.c)); }},
        {"a + b and c", false, [=](O o) { return as(add(o.a, static_cast<T>(o.b & o.c))); }},
        {"a shl 2 and b", false, [=](O o) { return as(shl(o.a, 2) & o.b); }},
        {"(a xor b) shr n xor c", false,
         [=](O o) { return as(shr(static_cast<T>(o.a ^ o.b), static_cast<int>(o.n)) ^ o.c); }},
        {"not a and b", false, [=](O o) { return as(static_cast<T>(!o.a) & o.b); }},
        {"a xor (b and 65535) xor ((c shr 16) and 255)", true,
         [=](O o) { return text(o.a ^ (o.b & 65535) ^ ((o.c >> 16) & 255)); }},
        {"(a xor (b and 65535)) or ((c shr 4) and 255)", true,
         [=](O o) { return text((o.a ^ (o.b & 65535)) | ((o.c >> 4) & 255)); }},
        {"a xor b or c", true, [=](O o) { return text((o.a ^ o.b) | o.c); }},
        {"a and k xor b", true, [=](O o) { return text((o.a & o.k) ^ o.b); }},
    };
}

template <typename T> const char *typeName();
template <> const char *typeName<std::int8_t>() { return "int8"; }
template <> const char *typeName<std::uint8_t>() { return "uint8"; }
template <> const char *typeName<std::int16_t>() { return "int16"; }
template <> const char *typeName<std::uint16_t>() { return "uint16"; }
template <> const char *typeName<std::int32_t>() { return "int32"; }
template <> const char *typeName<std::uint32_t>() { return "uint32"; }
template <> const char *typeName<std::int64_t>() { return "int64"; }
template <> const char *typeName<std::uint64_t>() { return "uint64"; }

// Values with the sign bit set and clear, all ones, and the widest shift.
template <typename T> std::vector<Operands<T>> operandRows()
{
    const T widest = static_cast<T>(std::numeric_limits<std::make_unsigned_t<T>>::digits - 1);
    return {
        {static_cast<T>(0xA5C3F00F9E3779B9ull), static_cast<T>(0x3C3C5A5A0FF01234ull),
         std::numeric_limits<T>::max(), T(3), -2, 5},
        {static_cast<T>(2463534242ull), static_cast<T>(~0ull), static_cast<T>(0x8000000080008081ull), widest,
         0x1234ABCD, 1},
        {T(0), std::numeric_limits<T>::min(), static_cast<T>(0x7E), T(1), 0, 0},
    };
}

// A literal the assignment wraps into T: values beyond int64 are written
// as their int64 form, and the most negative one, whose magnitude no
// literal holds, as a difference.
template <typename T> std::string literal(T v)
{
    const auto wide = static_cast<long long>(v);
    if (wide == std::numeric_limits<long long>::min())
        return std::to_string(wide + 1) + " - 1";
    return std::to_string(wide);
}

// Each assigned expression in a loop of its own, few variables in each, so
// that the machine may run it as loop code.
template <typename T> std::string program(const Operands<T> &o, const std::vector<Expression<T>> &list)
{
    std::string body;
    for (const Expression<T> &e : list) {
        if (e.written)
            body += "writeln(" + std::string(e.source) + "); ";
        else
            body += "for i := 1 to 3 do r := " + std::string(e.source) + "; writeln(r); ";
    }
    return "program p; var a, b, c, n, r: " + std::string(typeName<T>()) + "; k, m, i: int; begin " +
           "a := " + literal(o.a) + "; b := " + literal(o.b) + "; c := " + literal(o.c) + "; n := " + literal(o.n) +
           "; k := " + std::to_string(o.k) + "; m := " + std::to_string(o.m) + "; " + body + "end.";
}

template <typename T> class BitwiseOperators : public ::testing::Test
{
};

using IntegerTypes = ::testing::Types<std::int8_t, std::uint8_t, std::int16_t, std::uint16_t, std::int32_t,
                                      std::uint32_t, std::int64_t, std::uint64_t>;
TYPED_TEST_SUITE(BitwiseOperators, IntegerTypes);

TYPED_TEST(BitwiseOperators, GiveWhatCxxGivesInBothLoops)
{
    using T = TypeParam;
    const std::vector<Expression<T>> list = expressions<T>();
    for (const Operands<T> &o : operandRows<T>()) {
        const std::string source = program(o, list);
        SCOPED_TRACE(source);
        for (const bool checked : {false, true}) {
            SCOPED_TRACE(checked ? "checked loop" : "lean loop");
            CodegenRun r;
            r.compile(QString::fromStdString(source));
            ASSERT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
            if (checked)
                r.machine.traceFlags = ScriptMachine::TraceGeneral;
            ASSERT_TRUE(r.run(-1)) << r.errors.str();
            // Line by line, each named by its expression.
            std::vector<std::string> lines;
            std::string out = r.output.str();
            for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
                lines.push_back(out.substr(at, end - at));
            ASSERT_EQ(lines.size(), list.size()) << out;
            for (std::size_t i = 0; i < list.size(); ++i)
                EXPECT_EQ(lines[i], list[i].expected(o) + " ")
                    << (list[i].written ? "writeln " : "r := ") << list[i].source;
        }
    }
}

// On bools the same words stay logical, and their chains stay bool: a loop
// condition accepts them.
TEST(BitwiseOperatorsOnBools, StayLogicalAndBool)
{
    const char *source = "program p; var p, q, t: bool; i, j: int; begin p := true; q := false; t := true; "
                         "writeln(p xor q xor t); writeln(p and q or t); writeln(q or p and not t); "
                         "writeln((i > 2) xor p or q); i := 0; j := 0; "
                         "while (i < 4) xor q and p do begin i := i + 1; j := j + 2 end; writeln(j) end.";
    const bool p = true, q = false, t = true;
    const std::string expected = text((p != q) != t) + " \n" + text((p && q) || t) + " \n" + text(q || (p && !t)) +
                                 " \n" + text(((0 > 2) != p) || q) + " \n8 \n";
    for (const bool checked : {false, true}) {
        CodegenRun r;
        r.compile(QString::fromUtf8(source));
        ASSERT_TRUE(r.errorTexts().isEmpty()) << r.errorTexts().join(QLatin1Char('\n')).toStdString();
        if (checked)
            r.machine.traceFlags = ScriptMachine::TraceGeneral;
        ASSERT_TRUE(r.run(-1)) << r.errors.str();
        EXPECT_EQ(r.output.str(), expected) << (checked ? "checked loop" : "lean loop");
    }
}

} // namespace
