/*
 * Measures how fast the script preprocessor and scanner work, apart and one after the other, and
 * sets two simple tokenizers beside them as a scale. The benchmarks draw on one generated script
 * held in function-local statics: script() makes the source and preprocessed() runs it through the
 * preprocessor, each on first use. setBytes turns the text length into a byte rate, so results
 * compare per byte of text although the token counts differ, as each tokenizer cuts the text by
 * its own rules.
 */
#include "script/frontend/preprocessor.h"
#include "script/frontend/scanner.h"
#include "script/frontend/tokenkind.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <regex>
#include <string>

namespace {

using namespace PascalLike;

// A Pascal-form script of 5,000 lines mixing declarations, statements,
// literals of every kind, comments and directives.
const QString& script()
{
    static const QString text = [] {
        QString s = QStringLiteral("program generated;\r\nvar\r\n");
        int line = 2;
        // The header took two lines, so this adds 998 declarations, value0 to value997. With
        // begin, 3,998 statements and the closing end the text has exactly 5,000 lines.
        for (int i = 0; line < 1000; ++i, ++line)
            s += QStringLiteral("  value%1 : integer; // counter %1\r\n").arg(i);
        s += QStringLiteral("begin\r\n");
        ++line;
        for (int i = 0; line < 4999; ++i) {
            switch (i % 6) {
            case 0:
                // The remainder by 997 keeps the names among the declared ones: i = 996 assigns to
                // value996 from value0.
                s += QStringLiteral("  value%1 := value%2 + 16#%3 * 2#1011 - 1_000;\r\n").arg(i % 997).arg((i + 1) % 997).arg(i, 0, 16);
                break;
            case 1:
                s += QStringLiteral("  if value%1 >= %2.5e-3 then writeln('it''s line %1', #65) else halt;\r\n").arg(i % 997).arg(i);
                break;
            case 2:
                s += QStringLiteral("  (* block comment for %1 *) for k := 1..%1 do x[k] += k shl 2;\r\n").arg(i);
                break;
            case 3:
                s += QStringLiteral("  {$IFDEF DEBUG} trace(%1); {$ENDIF} y := (a <> b) and not c;\r\n").arg(i);
                break;
            case 4:
                s += QStringLiteral("  { brace comment } while n%1 <= 10 do begin n%1 := n%1 + 1 end;\r\n").arg(i % 50);
                break;
            default:
                s += QStringLiteral("  case v of 1: s := 'one'; 2: s := 'two' else s := '' end;\r\n");
                break;
            }
            ++line;
        }
        s += QStringLiteral("end.\r\n");
        return s;
    }();
    return text;
}

const QString& preprocessed()
{
    // Kept for the whole process, so the scanner and both anchors read the same characters.
    static const QString text = Preprocessor().run(script());
    return text;
}

void setBytes(benchmark::State& state, const QString& text)
{
    // Counts two bytes for each UTF-16 unit: 1,000 characters in 10 iterations are 20,000 bytes.
    // The first cast makes the whole product 64 bits wide.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * int64_t(sizeof(QChar)));
}

void BM_ScriptPreprocess(benchmark::State& state)
{
    const Preprocessor preprocessor;
    for (auto _ : state) {
        QString out = preprocessor.run(script());
        benchmark::DoNotOptimize(out);
    }
    setBytes(state, script());
}
BENCHMARK(BM_ScriptPreprocess);

void BM_ScriptScanner(benchmark::State& state)
{
    Scanner scanner;
    int tokens = 0;
    for (auto _ : state) {
        scanner.setText(preprocessed());
        // Restarted in each iteration, so the counter set after the loop shows the tokens of one
        // pass; the end token is not counted.
        tokens = 0;
        while (scanner.scan()->kind != Tok::EOF_)
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["tokens"] = tokens;
    setBytes(state, preprocessed());
}
BENCHMARK(BM_ScriptScanner);

void BM_ScriptPreprocessAndScan(benchmark::State& state)
{
    const Preprocessor preprocessor;
    Scanner scanner;
    for (auto _ : state) {
        scanner.setText(preprocessor.run(script()));
        int tokens = 0;
        while (scanner.scan()->kind != Tok::EOF_)
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    // The rate is taken over the source, which is what goes in here, while BM_ScriptScanner counts
    // the preprocessed text.
    setBytes(state, script());
}
BENCHMARK(BM_ScriptPreprocessAndScan);

// Anchor: what a quick hand-written tokenizer does with the same text —
// runs of word characters, runs of digits, quoted strings, one token per
// other character, no comments, keywords, positions or token records.
void BM_AnchorByteLoopTokenizer(benchmark::State& state)
{
    const QString& text = preprocessed();
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const int n = text.size();
    // Digits count as word characters, so 1_000 is one token while 16#1e becomes three: 16, # and
    // 1e.
    auto word = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || (c >= u'0' && c <= u'9'); };
    int tokens = 0;
    for (auto _ : state) {
        tokens = 0;
        int i = 0;
        while (i < n) {
            const char16_t c = p[i];
            if (c == u' ' || c == u'\r' || c == u'\n' || c == u'\t') {
                ++i;
                continue;
            }
            ++tokens;
            if (word(c)) {
                while (i < n && word(p[i]))
                    ++i;
            } else if (c == u'\'') {
                ++i;
                while (i < n && p[i] != u'\'')
                    ++i;
                // Steps over the closing quote. A doubled quote is not recognised, so 'it''s'
                // counts as two strings. With no closing quote i ends at n + 1, which still stops
                // the outer loop.
                ++i;
            } else {
                ++i;
            }
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["tokens"] = tokens;
    setBytes(state, text);
}
BENCHMARK(BM_AnchorByteLoopTokenizer);

// Anchor: a std::regex split into words, numbers, strings and operators.
void BM_AnchorRegexSplit(benchmark::State& state)
{
    const std::string text = preprocessed().toStdString();
    // Alternatives are tried from left to right, so := and <= must stand before the
    // single-character class or they would split in two. The number branch takes dots and the
    // letters a to f: 1..2 is one token, but 1.5e-3 gives 1.5e, - and 3.
    const std::regex token(R"([A-Za-z_][A-Za-z0-9_]*|[0-9][0-9_.#A-Fa-f]*|'[^']*'|:=|<=|>=|<>|\.\.|[^\s])");
    int tokens = 0;
    for (auto _ : state) {
        tokens = int(std::distance(std::sregex_iterator(text.begin(), text.end(), token), std::sregex_iterator()));
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["tokens"] = tokens;
    // Uses the QString's size although the regex reads a narrow copy, which keeps the rate on the
    // same scale as the other benchmarks.
    setBytes(state, preprocessed());
}
BENCHMARK(BM_AnchorRegexSplit);

} // namespace
