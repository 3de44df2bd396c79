#include "scannercases.h"

#include "script/frontend/keywordmap.h"
#include "script/frontend/startstates.h"
#include "script/frontend/widestring.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

using namespace PascalLike;

TEST(TokenKinds, NumbersAndNames)
{
    struct KindCase
    {
        int kind;
        const char* name;
    };
    const KindCase cases[] = {
        {0, "EOF"}, {1, "ident"}, {12, "dot"}, {13, "ABSTRACT"}, {16, "BEGIN"}, {30, "END_"}, {43, "IDENT"},
        {44, "IF_"}, {72, "RAISE_"}, {82, "TO_"}, {89, "VAR"}, {97, "WRITELN"}, {98, "PLUS"}, {107, "LETSHL"},
        {108, "LETSHR"}, {127, "CIRCUM"}, {128, "FUNCTION_BLOCK"}, {146, "RETAIN"}, {147, "M_ADD"},
        {158, "M_MUX"}, {159, "OPENPAR"}, {164, "CLOSE_BRACE"}, {165, "\"[\""}, {169, "\",\""}, {170, "???"},
    };
    for (const KindCase& c : cases)
        EXPECT_STREQ(tokenKindName(c.kind), c.name) << c.kind;
    EXPECT_EQ(tokenKindName(-1), nullptr);
    EXPECT_EQ(tokenKindName(171), nullptr);
}

// Every keyword kind scans from its name: the lower-case name for the
// plain ones, the word behind "M_" for the twelve operator words, without
// the trailing "_" for END_, IF_, TO_ and RAISE_.
TEST(TokenKinds, EveryKeywordScansToItsKind)
{
    Scanner scanner;
    int keywords = 0;
    for (int kind = Tok::ABSTRACT; kind <= Tok::M_MUX; ++kind) {
        if (kind >= Tok::PLUS && kind <= Tok::CIRCUM)
            continue;
        QString word = QString::fromLatin1(tokenKindName(kind));
        if (word.startsWith("M_"))
            word = word.mid(2);
        else if (word.endsWith('_'))
            word.chop(1);
        ++keywords;
        for (const QString& spelling : {word, word.toLower()}) {
            SCOPED_TRACE(spelling.toStdString());
            const std::vector<Tk> tokens = scanAll(scanner, spelling);
            ASSERT_EQ(tokens.size(), 1u);
            EXPECT_EQ(tokens[0].kind, kind);
            EXPECT_EQ(tokens[0].value, spelling);
        }
    }
    EXPECT_EQ(keywords, 85 + 31);
}

TEST(KeywordMap, HashBucketsAndLookup)
{
    KeywordMap map;
    map.set(u"begin", Tok::BEGIN);
    map.set(u"end", Tok::END_);
    EXPECT_EQ(map.get(u"begin", Tok::ident), Tok::BEGIN);
    EXPECT_EQ(map.get(u"Begin", Tok::ident), Tok::ident);
    EXPECT_EQ(map.get(u"", -5), -5);
    // The newer entry of a key wins: it stands at the front of the chain.
    map.set(u"end", 99);
    EXPECT_EQ(map.get(u"end", 0), 99);
}

TEST(KeywordMap, HashWrapsWithoutOverflow)
{
    // Long texts wrap the 32-bit hash many times; the result must match
    // wrapping arithmetic and stay in 0..127 for the bucket.
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += char16_t(u'a' + i % 26);
    std::uint32_t h = 0;
    for (char16_t c : text)
        h = h * 7u ^ c;
    const std::int32_t expected = std::int32_t(h) < 0 ? std::int32_t(0u - h) : std::int32_t(h);
    EXPECT_EQ(wideHash(text.c_str()), expected);
    EXPECT_GE(KeywordMap::bucketOf(text.c_str()), 0);
    EXPECT_LT(KeywordMap::bucketOf(text.c_str()), 128);

    // The one hash whose absolute value stays negative lands in bucket 0.
    const char16_t minimum[] = {u'e', u't', u'h', u's', u'l', u'm', u'm', u't', u'x', u's', u'b', u'x', 0x178d, 0x4, 0};
    EXPECT_EQ(wideHash(minimum), INT32_MIN);
    EXPECT_EQ(KeywordMap::bucketOf(minimum), 0);
    KeywordMap map;
    map.set(minimum, 7);
    EXPECT_EQ(map.get(minimum, 0), 7);
}

// Codes of the table and of the list beside it: a later state replaces an
// earlier one, and a code without an entry answers 0.
TEST(StartStates, TableAndListAnswerAlike)
{
    StartStates states;
    const int codes[] = {0, 'a', 127, 128, 0x10000, -1};
    for (const int code : codes)
        EXPECT_EQ(states.state(code), 0) << code;
    for (const int code : codes)
        states.set(code, 5);
    for (const int code : codes)
        states.set(code, code == 'a' ? 7 : 9);
    for (const int code : codes)
        EXPECT_EQ(states.state(code), code == 'a' ? 7 : 9) << code;
    EXPECT_EQ(states.state('a' + 128), 0);
    EXPECT_EQ(states.state(0x10000 + 128), 0);
}

} // namespace
