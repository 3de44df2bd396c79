/*
 * Checks the scanner token by token: words, numbers, strings, operators, comments, and the line,
 * column and character position of each token. Tables of short texts go through runCases, which
 * scans each and compares the whole token list, so a token too many or too few also fails. Further
 * tests cover reset and the end of input, reading a text in place as if the preprocessor had
 * rewritten its line ends, and values too long to keep. The two capture classes serve that last
 * test by catching standard output and logged warnings.
 */
#include "scannercases.h"

#include "script/frontend/preprocessor.h"
#include "script/frontend/stringbuffer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

using namespace PascalLike;

struct ScanCase
{
    const char* name;
    QString text;
    // Expected kind, value, line, column and character position. Line and column count from 1, the
    // position from 0: in "END_IF var_input" the second word is at column 8 and position 7. The
    // end of input is not listed, so a text of comments only expects an empty list.
    std::vector<Tk> tokens;
};

void runCases(const std::vector<ScanCase>& cases)
{
    Scanner scanner;
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanAll(scanner, c.text), c.tokens);
    }
}

TEST(Scanner, WordsAndKeywords)
{
    // Keywords are found in upper or lower case, but the value keeps the spelling of the text. The
    // longest one listed has 18 characters; end_function_blockx has 19 and must stay an identifier
    // instead of matching by its beginning.
    runCases({
        {"KeywordKeepsItsCase", "Begin", {{Tok::BEGIN, "Begin", 1, 1, 0}}},
        {"IdentIsAKeyword", "ident", {{Tok::IDENT, "ident", 1, 1, 0}}},
        {"StructuredTextKeyword", "END_IF var_input", {{Tok::END_IF, "END_IF", 1, 1, 0}, {Tok::VAR_INPUT, "var_input", 1, 8, 7}}},
        {"MuxKeywords", "ADD mux Max", {{Tok::M_ADD, "ADD", 1, 1, 0}, {Tok::M_MUX, "mux", 1, 5, 4}, {Tok::M_MAX, "Max", 1, 9, 8}}},
        {"Identifier", "_a1 Beginx", {{Tok::ident, "_a1", 1, 1, 0}, {Tok::ident, "Beginx", 1, 5, 4}}},
        {"LongIdentifierIsNoKeyword", "end_function_blockx", {{Tok::ident, "end_function_blockx", 1, 1, 0}}},
        {"LongestKeyword", "END_FUNCTION_BLOCK", {{Tok::END_FUNCTION_BLOCK, "END_FUNCTION_BLOCK", 1, 1, 0}}},
    });
}

// A number takes as much as still makes a valid one and gives back the rest: in "1.5e+" no digit
// follows the sign, so the scanner returns to the e and yields 1.5, e and +. A dot belongs to the
// number in "1." but not in "1..", because ranges such as 1..10 need both dots.
TEST(Scanner, Numbers)
{
    // Digits with underscores stay integers, so 1_000.5 becomes three tokens. A base prefix counts
    // only if it is 2#, 8# or 16# at the very start of the number and a digit follows, for 16#
    // also a hex letter. Behind 2# and 8# the digits are not held to the base, so 2#102 passes as
    // one token.
    runCases({
        {"Integer", "42", {{Tok::intcon, "42", 1, 1, 0}}},
        {"Underscores", "1_000 1__2 7_", {{Tok::intcon, "1_000", 1, 1, 0}, {Tok::intcon, "1__2", 1, 7, 6}, {Tok::intcon, "7_", 1, 12, 11}}},
        {"RealWithDotOnly", "1.", {{Tok::realcon, "1.", 1, 1, 0}}},
        {"Reals", "1.5 1.e5 1.5E-3 1e5", {{Tok::realcon, "1.5", 1, 1, 0}, {Tok::realcon, "1.e5", 1, 5, 4}, {Tok::realcon, "1.5E-3", 1, 10, 9}, {Tok::realcon, "1e5", 1, 17, 16}}},
        {"ExponentWithoutDigits", "1e", {{Tok::intcon, "1", 1, 1, 0}, {Tok::ident, "e", 1, 2, 1}}},
        {"SignedExponentWithoutDigits", "1.5e+", {{Tok::realcon, "1.5", 1, 1, 0}, {Tok::ident, "e", 1, 4, 3}, {Tok::PLUS, "+", 1, 5, 4}}},
        {"RealDotExponentWithoutDigits", "1.e", {{Tok::realcon, "1.", 1, 1, 0}, {Tok::ident, "e", 1, 3, 2}}},
        {"IntegerBeforeDots", "1..", {{Tok::intcon, "1", 1, 1, 0}, {Tok::dotdot, "..", 1, 2, 1}}},
        {"Range", "a[1..10]", {{Tok::ident, "a", 1, 1, 0}, {Tok::LEFT_BRACKET, "[", 1, 2, 1}, {Tok::intcon, "1", 1, 3, 2}, {Tok::dotdot, "..", 1, 4, 3}, {Tok::intcon, "10", 1, 6, 5}, {Tok::RIGHT_BRACKET, "]", 1, 8, 7}}},
        {"UnderscoreThenDot", "1_000.5", {{Tok::intcon, "1_000", 1, 1, 0}, {Tok::dot, ".", 1, 6, 5}, {Tok::intcon, "5", 1, 7, 6}}},
        {"UnderscoreThenDots", "1_0..5", {{Tok::intcon, "1_0", 1, 1, 0}, {Tok::dotdot, "..", 1, 4, 3}, {Tok::intcon, "5", 1, 6, 5}}},
        {"Hex", "16#ff 16#FF 16#a_B", {{Tok::hexcon, "16#ff", 1, 1, 0}, {Tok::hexcon, "16#FF", 1, 7, 6}, {Tok::hexcon, "16#a_B", 1, 13, 12}}},
        {"BinAndOctTakeAnyDigit", "2#102 8#79_1", {{Tok::bincon, "2#102", 1, 1, 0}, {Tok::octcon, "8#79_1", 1, 7, 6}}},
        {"PrefixWithoutDigit", "2#x", {{Tok::intcon, "2", 1, 1, 0}, {Tok::UNKNOWN, "#", 1, 2, 1}, {Tok::ident, "x", 1, 3, 2}}},
        {"HexPrefixWithoutHexDigit", "16#g", {{Tok::intcon, "16", 1, 1, 0}, {Tok::UNKNOWN, "#", 1, 3, 2}, {Tok::ident, "g", 1, 4, 3}}},
        {"PrefixAtEnd", "8#", {{Tok::intcon, "8", 1, 1, 0}, {Tok::UNKNOWN, "#", 1, 2, 1}}},
        {"PrefixOnlyAtStart", "216#FF", {{Tok::intcon, "216", 1, 1, 0}, {Tok::UNKNOWN, "#", 1, 4, 3}, {Tok::ident, "FF", 1, 5, 4}}},
        {"OtherPrefixIsNoBase", "4#1", {{Tok::intcon, "4", 1, 1, 0}, {Tok::character, "#1", 1, 2, 1}}},
        {"SixteenIsAlsoAnInteger", "16 1.6e1", {{Tok::intcon, "16", 1, 1, 0}, {Tok::realcon, "1.6e1", 1, 4, 3}}},
    });
}

// A string without its closing quote falls back to the last place where it could have ended. In
// "'abc''def" that is the first of the doubled quotes, so 'abc' comes out as a string and 'def,
// from position 5, as unknown; without such a place the text up to the end is one unknown token.
TEST(Scanner, StringsAndCharacters)
{
    runCases({
        {"DoubledQuote", "'it''s'", {{Tok::string, "'it''s'", 1, 1, 0}}},
        {"EmptyString", "''", {{Tok::string, "''", 1, 1, 0}}},
        {"UnfinishedString", "x 'abc", {{Tok::ident, "x", 1, 1, 0}, {Tok::UNKNOWN, "'abc", 1, 3, 2}}},
        {"UnfinishedContinuation", "'abc''def", {{Tok::string, "'abc'", 1, 1, 0}, {Tok::UNKNOWN, "'def", 1, 6, 5}}},
        {"FallbackAcrossLineEnds", "'a\nb''c\nd", {{Tok::string, "'a\nb'", 1, 1, 0}, {Tok::UNKNOWN, "'c\nd", 2, 3, 5}}},
        {"LineEndsInside", "'a\r\nb' x", {{Tok::string, "'a\r\nb'", 1, 1, 0}, {Tok::ident, "x", 2, 4, 7}}},
        {"NonAsciiKept", QString::fromUtf8("'ä€𝄞'"), {{Tok::string, QString::fromUtf8("'ä€𝄞'"), 1, 1, 0}}},
        {"CharacterCode", "#65#10", {{Tok::character, "#65", 1, 1, 0}, {Tok::character, "#10", 1, 4, 3}}},
        {"HashWithoutDigit", "# 1", {{Tok::UNKNOWN, "#", 1, 1, 0}, {Tok::intcon, "1", 1, 3, 2}}},
    });
}

TEST(Scanner, OperatorsLongestMatch)
{
    struct Op
    {
        const char* text;
        int kind;
    };
    // The opening brace is absent because it starts a comment and so never becomes a token.
    const Op ops[] = {
        {";", Tok::semicol}, {":", Tok::colon}, {":=", Tok::LET}, {".", Tok::dot}, {"..", Tok::dotdot},
        {"+", Tok::PLUS}, {"+=", Tok::LETADD}, {"-", Tok::MINUS}, {"-=", Tok::LETSUB}, {"*", Tok::MUL},
        {"*=", Tok::LETMUL}, {"/", Tok::DIVR}, {"/=", Tok::LETDIV}, {">", Tok::GT}, {">=", Tok::GE},
        {">>", Tok::C_SHR}, {">>=", Tok::LETSHL}, {"<", Tok::LT}, {"<=", Tok::LE}, {"<>", Tok::NE},
        {"<<", Tok::C_SHL}, {"<<=", Tok::LETSHR}, {"&", Tok::C_ANDBIN}, {"&&", Tok::C_AND}, {"&=", Tok::LETAND},
        {"|", Tok::C_ORBIN}, {"||", Tok::C_OR}, {"|=", Tok::LETOR}, {"=", Tok::EQ}, {"==", Tok::C_EQ},
        {"!", Tok::C_NOT}, {"!=", Tok::C_NEQ}, {"%", Tok::C_MOD}, {"%}", Tok::CLOSE_ANNO}, {"^", Tok::CIRCUM},
        {"(", Tok::OPENPAR}, {")", Tok::CLOSEPAR}, {"}", Tok::CLOSE_BRACE}, {"[", Tok::LEFT_BRACKET},
        {"]", Tok::RIGHT_BRACKET}, {"~", Tok::TILDE}, {"@", Tok::AT_SIGN}, {",", Tok::COMMA},
    };
    Scanner scanner;
    for (const Op& op : ops) {
        SCOPED_TRACE(op.text);
        // The blank in front puts the operator at column 2, and the z directly behind shows where
        // it ended: for ":=" the z is at column 4, position 3.
        const std::vector<Tk> expected{{op.kind, op.text, 1, 2, 1}, {Tok::ident, "z", 1, 2 + int(strlen(op.text)), 1 + int(strlen(op.text))}};
        EXPECT_EQ(scanAll(scanner, QString(" ") + op.text + "z"), expected);
    }
    runCases({
        {"ThreeCharsSplit", ">>>=", {{Tok::C_SHR, ">>", 1, 1, 0}, {Tok::GE, ">=", 1, 3, 2}}},
        {"DotsSplit", "...", {{Tok::dotdot, "..", 1, 1, 0}, {Tok::dot, ".", 1, 3, 2}}},
    });
}

TEST(Scanner, CommentsAndBlanks)
{
    runCases({
        {"LineComment", "x//y\nz", {{Tok::ident, "x", 1, 1, 0}, {Tok::ident, "z", 2, 1, 5}}},
        {"LineCommentAtEnd", "x // y", {{Tok::ident, "x", 1, 1, 0}}},
        {"SlashAlone", "a / b", {{Tok::ident, "a", 1, 1, 0}, {Tok::DIVR, "/", 1, 3, 2}, {Tok::ident, "b", 1, 5, 4}}},
        {"SlashBeforeLineEnd", "/\nb", {{Tok::DIVR, "/", 1, 1, 0}, {Tok::ident, "b", 2, 1, 2}}},
        {"ParenComment", "(* a\n b *) x", {{Tok::ident, "x", 2, 7, 11}}},
        {"ParenStarParenDoesNotClose", "(*) x *) y", {{Tok::ident, "y", 1, 10, 9}}},
        {"RunOfStarsCloses", "(* x **) y", {{Tok::ident, "y", 1, 10, 9}}},
        {"ParenAlone", "(\nx", {{Tok::OPENPAR, "(", 1, 1, 0}, {Tok::ident, "x", 2, 1, 2}}},
        {"BraceComment", "a { b\n\n c } d", {{Tok::ident, "a", 1, 1, 0}, {Tok::ident, "d", 3, 6, 12}}},
        {"BraceCommentsDoNotNest", "{ { } x }", {{Tok::ident, "x", 1, 7, 6}, {Tok::CLOSE_BRACE, "}", 1, 9, 8}}},
        {"BraceNeverAToken", "{% x %}", {}},
        {"UnclosedBraceSwallowsTheRest", "a { b c", {{Tok::ident, "a", 1, 1, 0}}},
        {"UnclosedParenComment", "a (* b", {{Tok::ident, "a", 1, 1, 0}}},
        {"CommentThenTokenAtOnce", "(*\n\n*)x", {{Tok::ident, "x", 3, 3, 6}}},
        {"LoneCrEndsALine", "a\rb", {{Tok::ident, "a", 1, 1, 0}, {Tok::ident, "b", 2, 1, 2}}},
        {"CrLfEndsOneLine", "a\r\nb", {{Tok::ident, "a", 1, 1, 0}, {Tok::ident, "b", 2, 1, 3}}},
        {"FormFeedIsBlank", "a\fb", {{Tok::ident, "a", 1, 1, 0}, {Tok::ident, "b", 1, 3, 2}}},
        {"TabIsBlank", "\ta", {{Tok::ident, "a", 1, 2, 1}}},
        {"VerticalTabIsNoBlank", "a\vb", {{Tok::ident, "a", 1, 1, 0}, {Tok::UNKNOWN, "\v", 1, 2, 1}, {Tok::ident, "b", 1, 3, 2}}},
    });
}

// Each such character gives one unknown token, and scanning goes on right behind it. 0x0161 is the
// bucket case: its low seven bits are 0x61, the code of the letter a.
TEST(Scanner, CharactersThatStartNoToken)
{
    runCases({
        {"Umlaut", QString::fromUtf8("ä"), {{Tok::UNKNOWN, QString::fromUtf8("ä"), 1, 1, 0}}},
        {"Dollar", "$x", {{Tok::UNKNOWN, "$", 1, 1, 0}, {Tok::ident, "x", 1, 2, 1}}},
        {"DoubleQuote", "\"", {{Tok::UNKNOWN, "\"", 1, 1, 0}}},
        {"Others", "?\\`", {{Tok::UNKNOWN, "?", 1, 1, 0}, {Tok::UNKNOWN, "\\", 1, 2, 1}, {Tok::UNKNOWN, "`", 1, 3, 2}}},
        // A letter beyond ASCII folds to nothing: it is no identifier part.
        {"NonAsciiEndsIdentifier", QString::fromUtf8("aé"), {{Tok::ident, "a", 1, 1, 0}, {Tok::UNKNOWN, QString::fromUtf8("é"), 1, 2, 1}}},
        // Codes whose low 7 bits are a letter's must not hit the letter's entry.
        {"SameBucketAsLetter", QString(QChar(0x0161)), {{Tok::UNKNOWN, QString(QChar(0x0161)), 1, 1, 0}}},
    });
}

TEST(Scanner, PositionsOverSeveralLines)
{
    const QString text = "program p;\r\n(* two\r\nlines *) var x : int;\r\n  x := 'a\r\nb' + 1..2;\r\n";
    runCases({{"Program", text,
               {{Tok::PROGRAM, "program", 1, 1, 0}, {Tok::ident, "p", 1, 9, 8}, {Tok::semicol, ";", 1, 10, 9},
                {Tok::VAR, "var", 3, 10, 29}, {Tok::ident, "x", 3, 14, 33}, {Tok::colon, ":", 3, 16, 35},
                {Tok::ident, "int", 3, 18, 37}, {Tok::semicol, ";", 3, 21, 40}, {Tok::ident, "x", 4, 3, 45},
                {Tok::LET, ":=", 4, 5, 47}, {Tok::string, "'a\r\nb'", 4, 8, 50}, {Tok::PLUS, "+", 5, 4, 57},
                {Tok::intcon, "1", 5, 6, 59}, {Tok::dotdot, "..", 5, 7, 60}, {Tok::intcon, "2", 5, 9, 62},
                {Tok::semicol, ";", 5, 10, 63}}}});
}

TEST(Scanner, EndOfInputRepeatsAndResetStartsOver)
{
    Scanner scanner;
    scanner.setText(QString("a\nb"));
    EXPECT_EQ(scanner.scan()->kind, Tok::ident);
    EXPECT_EQ(scanner.scan()->kind, Tok::ident);
    const Token* end = scanner.scan();
    EXPECT_EQ(describe(end), (Tk{Tok::EOF_, "", 2, 2, 3}));
    EXPECT_EQ(scanner.scan()->kind, Tok::EOF_);
    scanner.reset();
    EXPECT_EQ(describe(scanner.scan()), (Tk{Tok::ident, "a", 1, 1, 0}));
    EXPECT_EQ(Scanner().scan()->kind, Tok::EOF_);
}

// Every token and the end of input, then the same again after a reset.
std::vector<Tk> scanTwice(Scanner& scanner)
{
    std::vector<Tk> tokens;
    for (int pass = 0; pass < 2; ++pass) {
        // The limit ends the loop if a scanner never reports the end of input; that token is
        // stored before the break, so its position is compared too.
        for (int i = 0; i < 1000; ++i) {
            const Token* t = scanner.scan();
            tokens.push_back(describe(t));
            if (t->kind == Tok::EOF_)
                break;
        }
        scanner.reset();
    }
    return tokens;
}

// A text read with its lines ended as the preprocessor ends them gives the
// tokens, values, lines, columns and character positions of the
// preprocessed copy, the end of input included: lone CRs and LFs, a CR LF
// after the last line, and the scanner's steps back (a comment's opener or
// a number's dot before a line's end) over the CR LFs added.
TEST(Scanner, TextReadWithItsLinesEndedAsPreprocessed)
{
    const char* const texts[] = {
        "",
        "a",
        "a\n",
        "a\nb",
        "a\rb\r",
        "a\r\nb\r\n",
        "a\n\rb\r\r\n\n\nc",
        "\n\n(\n*) x",
        "x := 'a\nb\rc' + 1.\n.2;\n",
        "(*\n*)\n/\n/ c\n{\n}\n1..\n2",
        "y := 1.\r",
        "z := (\r\n",
        "// last line",
    };
    Scanner copied;
    Scanner inPlace;
    for (const char* const text : texts) {
        SCOPED_TRACE(QString::fromLatin1(text).toStdString());
        const QString written = QString::fromLatin1(text);
        // Reading in place can match only if the preprocessor would change nothing but line ends.
        // With "a\nb" the scanner must count the CR that the text lacks: b is at position 2 as
        // written but must be reported at 3.
        ASSERT_TRUE(Preprocessor::onlyEndsLines(written));
        copied.setText(Preprocessor().run(written));
        inPlace.setText(written, true);
        EXPECT_EQ(scanTwice(inPlace), scanTwice(copied));
    }
    // The buffer below the scanner: from every position, stepped back to
    // from its end or reached from its start, the rest reads as the copy's.
    for (const char* const text : texts) {
        SCOPED_TRACE(QString::fromLatin1(text).toStdString());
        const QString written = QString::fromLatin1(text);
        const QString copy = Preprocessor().run(written);
        // p counts in the preprocessed copy, and its last value is the end, where nothing remains
        // to be read.
        for (int p = 0; p <= copy.size(); ++p) {
            for (const bool fromEnd : {true, false}) {
                StringBuffer buffer(reinterpret_cast<const char16_t*>(written.utf16()), written.size(), true);
                // Starting 5 behind the end makes the next setPos go back over the added line
                // ends; without this it goes forward from the start.
                if (fromEnd)
                    buffer.setPos(copy.size() + 5);
                buffer.setPos(p);
                EXPECT_EQ(buffer.pos(), p);
                QString rest;
                // The size check stops the loop if the buffer never reports its end; peek must not
                // consume, so read has to return the same unit.
                for (int unit = buffer.peek(); unit != StringBuffer::EoF && rest.size() <= copy.size();
                     unit = buffer.peek()) {
                    rest += QChar(char16_t(unit));
                    EXPECT_EQ(buffer.read(), unit);
                }
                EXPECT_EQ(buffer.read(), StringBuffer::EoF);
                EXPECT_EQ(rest, copy.mid(p)) << p << (fromEnd ? " from the end" : " from the start");
            }
        }
    }
    EXPECT_FALSE(Preprocessor::onlyEndsLines(QStringLiteral("a {$IFDEF X} b")));
    EXPECT_FALSE(Preprocessor::onlyEndsLines(QStringLiteral("a") + QChar(26)));
}

// Captures what the scanner writes to standard output.
class StdoutCapture
{
public:
    // Redirects the file descriptor and not just the stdio stream, so output that bypasses stdio
    // is caught too. The flush comes first, or text buffered earlier would end up in the temporary
    // file.
    StdoutCapture()
    {
        std::fflush(stdout);
        m_file = std::tmpfile();
        m_saved = dup(fileno(stdout));
        dup2(fileno(m_file), fileno(stdout));
    }
    // Flushes while the temporary file is still in place, then puts the saved descriptor back and
    // reads the file from its start. Call it exactly once per object: it is what restores standard
    // output, and it closes the file and the saved descriptor.
    std::string finish()
    {
        std::fflush(stdout);
        dup2(m_saved, fileno(stdout));
        close(m_saved);
        std::rewind(m_file);
        std::string out;
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, m_file)) > 0)
            out.append(buf, n);
        std::fclose(m_file);
        return out;
    }

private:
    std::FILE* m_file = nullptr;
    int m_saved = -1;
};

// Collects the warnings logged while it lives.
class WarningCapture
{
public:
    WarningCapture() { m_previous = qInstallMessageHandler(collect); texts().clear(); }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    // Static because a Qt message handler is a plain function without an object; all captures
    // share the list, which is why the constructor clears it.
    static QStringList& texts()
    {
        static QStringList collected;
        return collected;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Messages of other types are dropped while the capture lives, not passed on to the
        // previous handler.
        if (type == QtWarningMsg)
            texts() << text;
    }
    QtMessageHandler m_previous = nullptr;
};

// Standard output belongs to the host program: the cut is logged as a
// warning and the token comes out as unknown for the parser to report.
TEST(Scanner, TooLongValueIsReportedCutAndScanningGoesOn)
{
    struct LongCase
    {
        const char* name;
        QString text;
        int firstKind;
    };
    // The limit includes the two quotes, so this is the longest string that still comes out whole.
    const QString fits = "'" + QString(Scanner::MaxValueLength - 2, 'a') + "'";
    const LongCase cases[] = {
        {"String", "'" + QString(70000, 'a') + "' x", Tok::UNKNOWN},
        {"Identifier", QString(40000, 'b') + " x", Tok::UNKNOWN},
        {"Number", QString(33000, '7') + " x", Tok::UNKNOWN},
    };
    Scanner scanner;
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.name);
        StdoutCapture capture;
        WarningCapture warnings;
        const std::vector<Tk> tokens = scanAll(scanner, c.text);
        // finish comes before the other checks because GoogleTest prints failures to standard
        // output, where they would otherwise be caught.
        EXPECT_EQ(capture.finish(), "");
        EXPECT_EQ(WarningCapture::texts(), QStringList{QStringLiteral("--- Too long token value")});
        ASSERT_EQ(tokens.size(), 2u);
        EXPECT_EQ(tokens[0].kind, c.firstKind);
        EXPECT_EQ(tokens[0].value, c.text.left(Scanner::MaxValueLength));
        // x must keep its place in the full text, so the cut part is skipped and not scanned as
        // further tokens. In the string case the text has 70004 characters, which puts x at column
        // 70004 and position 70003.
        EXPECT_EQ(tokens[1], (Tk{Tok::ident, "x", 1, c.text.size(), c.text.size() - 1}));
    }
    StdoutCapture capture;
    WarningCapture warnings;
    // Values of the largest size fill a heap block each.
    const std::vector<Tk> tokens = scanAll(scanner, fits + " " + fits + " " + fits);
    EXPECT_EQ(capture.finish(), "");
    EXPECT_TRUE(WarningCapture::texts().isEmpty()) << WarningCapture::texts().join('|').toStdString();
    ASSERT_EQ(tokens.size(), 3u);
    for (const Tk& t : tokens) {
        EXPECT_EQ(t.kind, Tok::string);
        EXPECT_EQ(t.value, fits);
    }
}

} // namespace
