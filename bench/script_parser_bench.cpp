/*
 * Times the script parser on two generated inputs, a long mixed script and a single assignment
 * with a growing operand chain, each beside a cheaper anchor over the same text. The parser pulls
 * its tokens from a scanner, so the scanner gets its text again before every pass, while scanner,
 * parser and message list live through the whole loop. Messages therefore add up over the passes
 * and are checked once at the end, which turns a text the parser rejects into a benchmark error.
 * The chain pair also reports how time grows with the number of operands.
 */
#include "core/compiler/compilermessages.h"
#include "script/frontend/ast/assignmentst.h"
#include "script/frontend/ast/pascalsource.h"
#include "script/frontend/parser.h"
#include "script/frontend/scanner.h"
#include "script/frontend/tokenkind.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <vector>

namespace {

using namespace PascalLike;

// A Pascal-form script of 5,000 lines that parses without a message:
// declarations, routines, and bodies mixing every common statement.
const QString &script()
{
    // Built on the first call and shared by the benchmarks afterwards.
    static const QString text = [] {
        QString s = QStringLiteral("program generated;\nconst limit = 16#FF;\nvar\n");
        int line = 3;
        for (int i = 0; line < 800; ++i, ++line)
            s += QStringLiteral("  value%1, other%1: integer := %1;\n").arg(i);
        s += QStringLiteral("type point = record x, y: real; end;\n");
        ++line;
        for (int r = 0; line < 4990; ++r) {
            s += QStringLiteral("function f%1(a: integer; var b: real): integer;\nbegin\n").arg(r);
            line += 2;
            for (int i = 0; i < 20; ++i, ++line) {
                // Twenty statements over six forms: the first two forms appear four times in each
                // routine, the others three times.
                switch (i % 6) {
                case 0:
                    // The third argument is written in base 16 to suit the 16# prefix, so routine
                    // 26 gets 16#1a.
                    s += QStringLiteral("  value%1 := value%2 + 16#%3 * 2#1011 - 1_000;\n").arg(i).arg(i + 1).arg(r, 0, 16);
                    break;
                case 1:
                    s += QStringLiteral("  if a >= %1 then writeln('it''s line %1', #65) else b := b / 2.5e-3;\n").arg(r);
                    break;
                case 2:
                    s += QStringLiteral("  for k := 1 to %1 do x[k] := p.q[k shl 2]^ + g(k, y := 3);\n").arg(i);
                    break;
                case 3:
                    s += QStringLiteral("  y := (a <> b) and not c or (d = e);\n");
                    break;
                case 4:
                    s += QStringLiteral("  while n <= 10 do begin n := n + 1; f(n) end;\n");
                    break;
                default:
                    s += QStringLiteral("  case v of 1: s := 'one'; 2, 3: s := 'two' else s := '' end;\n");
                    break;
                }
            }
            s += QStringLiteral("  f%1 := a\nend;\n").arg(r);
            line += 2;
        }
        s += QStringLiteral("begin\n  value0 := f0(1, other0)\nend.\n");
        return s;
    }();
    return text;
}

// "x := a0 + a1 - a2 * a3 ..." with terms operands.
QString chain(int terms)
{
    // The index starts at 1, so the first operator is a minus: chain(4) gives "x := 1 - 2 * 3 or
    // 4". Operands run from 1 to 100 and then repeat.
    static const char *const ops[] = {" + ", " - ", " * ", " or "};
    QString s = QStringLiteral("x := 1");
    for (int i = 1; i < terms; ++i)
        s += QLatin1String(ops[i % 4]) + QString::number(i % 100 + 1);
    return s;
}

void setBytes(benchmark::State &state, const QString &text)
{
    // Counts the text in memory, two bytes for each UTF-16 unit, not its size as a file.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * int64_t(sizeof(QChar)));
}

void BM_ParseScript(benchmark::State &state)
{
    Scanner scanner;
    CompilerMessages messages;
    Parser parser(scanner, messages);
    for (auto _ : state) {
        scanner.setText(script());
        parser.Parse();
        benchmark::DoNotOptimize(parser.source());
    }
    if (messages.errorCount != 0)
        state.SkipWithError(messages.messages.first().toString(false).toUtf8().constData());
    setBytes(state, script());
}
BENCHMARK(BM_ParseScript)->Unit(benchmark::kMillisecond);

// Anchor: the scanner alone over the same text, the floor under any parser.
void BM_AnchorScanScript(benchmark::State &state)
{
    Scanner scanner;
    for (auto _ : state) {
        scanner.setText(script());
        int tokens = 0;
        // The end token stops the loop and is not counted.
        while (scanner.scan()->kind != Tok::EOF_)
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    setBytes(state, script());
}
BENCHMARK(BM_AnchorScanScript)->Unit(benchmark::kMillisecond);

void BM_ParseChain(benchmark::State &state)
{
    const QString text = chain(int(state.range(0)));
    Scanner scanner;
    CompilerMessages messages;
    Parser parser(scanner, messages);
    for (auto _ : state) {
        // A new node for each pass keeps trees from piling up; building and destroying it is part
        // of the timing.
        AST::assignmentst node;
        scanner.setText(text);
        parser.ParseAssignment(node);
        benchmark::DoNotOptimize(node);
    }
    if (messages.errorCount != 0)
        state.SkipWithError("messages");
    // The operand count is the N of the linear fit, here 10, 100 and 1000.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseChain)->RangeMultiplier(10)->Range(10, 1000)->Complexity(benchmark::oN);

// Anchor: the same chain scanned and evaluated by an operator-precedence
// loop that builds no tree.
void BM_AnchorEvaluateChain(benchmark::State &state)
{
    const QString text = chain(int(state.range(0)));
    Scanner scanner;
    for (auto _ : state) {
        scanner.setText(text);
        std::vector<long long> values;
        std::vector<int> ops;
        // Only multiplication binds tighter; plus, minus and "or" share one level, as in Pascal.
        auto prec = [](int op) { return op == Tok::MUL ? 2 : 1; };
        auto apply = [&] {
            // The right operand is copied before the pop; the new top is then the left operand and
            // takes the result in place.
            const long long r = values.back();
            values.pop_back();
            long long &l = values.back();
            switch (ops.back()) {
            case Tok::PLUS: l += r; break;
            case Tok::MINUS: l -= r; break;
            case Tok::MUL: l *= r; break;
            default: l |= r; break;
            }
            ops.pop_back();
        };
        scanner.scan(); // x
        scanner.scan(); // :=
        for (const Token *t = scanner.scan(); t->kind != Tok::EOF_; t = scanner.scan()) {
            if (t->kind == Tok::intcon) {
                values.push_back(QString::fromUtf16(t->val, t->valLen).toLongLong());
                continue;
            }
            // Using >= makes equal operators group to the left. For "1 - 2 * 3 or 4" the "or"
            // first applies the product (6), then the minus (-5), and the loop after the last
            // token computes -5 or 4, which is -1.
            while (!ops.empty() && prec(ops.back()) >= prec(t->kind))
                apply();
            ops.push_back(t->kind);
        }
        while (!ops.empty())
            apply();
        benchmark::DoNotOptimize(values);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AnchorEvaluateChain)->RangeMultiplier(10)->Range(10, 1000)->Complexity(benchmark::oN);

} // namespace
