/*
 * Feeds small texts to the preprocessor and compares the whole result, line ends included. The
 * expected texts fix two rules: CR, LF and CR LF each end a line and come out as CR LF, and a
 * dropped line stays as an empty one, so later lines keep their numbers. The last test counts heap
 * allocations instead, to hold the cost of plain lines down.
 */
#include "script/frontend/preprocessor.h"
#include "testsupport/heapwatch.h"

#include <gtest/gtest.h>

namespace {

struct LineCase
{
    const char* name;
    QString text;
    QString expected;
};

TEST(Preprocessor, LineTable)
{
    // Joined in as a QChar because an escape like \x1a right before the b would take the b as
    // another hex digit.
    const QChar ctrlZ(26);
    // The condition in force at a line's end decides over all its text: in
    // CodeBeforeFalseIfdefIsDropped "y := 2; " goes, while " z := 3;" after the ENDIF stays. In
    // ConditionsDoNotNest the inner IFNDEF replaces the outer condition, so c is kept.
    const LineCase cases[] = {
        {"PlainTextGetsCrLf", "a", "a\r\n"},
        {"EmptyText", "", "\r\n"},
        {"TrailingLineEndGivesEmptyLastLine", "a\n", "a\r\n\r\n"},
        {"AllLineEnds", "a\r\nb\rc\nd", "a\r\nb\r\nc\r\nd\r\n"},
        {"LfCrIsTwoLineEnds", "a\n\rb", "a\r\n\r\nb\r\n"},
        {"FalseIfdefDropsLines", "{$IFDEF DEBUG}\nx := 1;\n{$ENDIF}", "\r\n\r\n\r\n"},
        {"TrueIfndefKeepsLines", "{$IFNDEF DEBUG}\nx := 1;\n{$ENDIF}", "\r\nx := 1;\r\n\r\n"},
        {"LowerCaseDirective", "{$ifdef DEBUG}\nx := 1;\n{$endif}\ny", "\r\n\r\n\r\ny\r\n"},
        {"ElseSwitches", "{$IFDEF A}\na\n{$ELSE}\nb\n{$ENDIF}\nc", "\r\n\r\n\r\nb\r\n\r\nc\r\n"},
        {"IfndefElse", "{$IFNDEF A}\na\n{$ELSE}\nb\n{$IFEND}\nc", "\r\na\r\n\r\n\r\n\r\nc\r\n"},
        {"CodeBeforeFalseIfdefIsDropped", "y := 2; {$IFDEF A}\nx\n{$ENDIF} z := 3;", "\r\n\r\n z := 3;\r\n"},
        {"ElseWithoutConditionDoesNothing", "{$ELSE}\nx", "\r\nx\r\n"},
        {"IfdefWithoutBlankIsOnlyRemoved", "{$IFDEF}\nx", "\r\nx\r\n"},
        {"OtherDirectiveDisappears", "a {$R+} b", "a  b\r\n"},
        {"CtrlZRemoved", QString("a") + ctrlZ + "b" + ctrlZ, "ab\r\n"},
        {"ElseIfActsAsElse", "{$IFDEF A}\na\n{$ELSEIF B}\nb\n{$ENDIF}", "\r\n\r\n\r\nb\r\n\r\n"},
        {"EndifxActsAsEndif", "{$IFDEF A}\na\n{$ENDIFX}\nb", "\r\n\r\n\r\nb\r\n"},
        {"IfdefxMatchesNothing", "{$IFDEFX}\na", "\r\na\r\n"},
        {"ConditionsDoNotNest", "{$IFDEF A}\n{$IFNDEF B}\nb\n{$ENDIF}\nc\n{$ENDIF}\nd",
         "\r\n\r\nb\r\n\r\nc\r\n\r\nd\r\n"},
        {"UnclosedConditionLastsToTheEnd", "{$IFDEF A}\na\nb", "\r\n\r\n\r\n"},
        {"TwoDirectivesOnOneLine", "{$IFDEF A}{$ENDIF}x", "x\r\n"},
        {"DirectiveMadeByRemovalIsHandled", "{{$X}$IFDEF A}\nb", "\r\n\r\n"},
        {"UnclosedDirectiveRunsToLineEnd", "a {$IFDEF A\nb\n{$ENDIF", "\r\n\r\n\r\n"},
        {"UnclosedOtherDirective", "x := 1; {$R+\ny", "x := 1; \r\ny\r\n"},
        {"CommentBraceIsNoDirective", "{ c } x", "{ c } x\r\n"},
    };
    // No names are defined, so every IFDEF here is false.
    const PascalLike::Preprocessor preprocessor;
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preprocessor.run(c.text), c.expected);
    }
}

TEST(Preprocessor, DefinedNamesAreExact)
{
    const PascalLike::Preprocessor preprocessor(QSet<QString>{"DEBUG"});
    EXPECT_EQ(preprocessor.run("{$IFDEF DEBUG}\na\n{$ENDIF}"), "\r\na\r\n\r\n");
    EXPECT_EQ(preprocessor.run("{$IFNDEF DEBUG}\na\n{$ELSE}\nb\n{$ENDIF}"), "\r\n\r\n\r\nb\r\n\r\n");
    // Two blanks: the name is " DEBUG", which is not defined.
    EXPECT_EQ(preprocessor.run("{$IFDEF  DEBUG}\na\n{$ENDIF}"), "\r\n\r\n\r\n");
    // Names keep their case, although the directive words are matched in either case.
    EXPECT_EQ(preprocessor.run("{$IFDEF debug}\na\n{$ENDIF}"), "\r\n\r\n\r\n");
}

TEST(Preprocessor, StateStartsFreshForEveryText)
{
    const PascalLike::Preprocessor preprocessor;
    // Leaves a false condition open; carried over, it would drop the b of the next run.
    EXPECT_EQ(preprocessor.run("{$IFDEF A}"), "\r\n");
    EXPECT_EQ(preprocessor.run("b"), "b\r\n");
}

// Lines without a directive or a character to drop go into the result as
// they stand: a long text costs the result's allocation, not one per line.
TEST(Preprocessor, PlainLinesAreNotCopiedOneByOne)
{
    if (!HeapWatch::available)
        GTEST_SKIP() << "counted through the address sanitizer's allocator hooks";
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("x := x + 1;\n");
    text += QStringLiteral("{$IFDEF A}\ny\n{$ENDIF}\nz");
    const PascalLike::Preprocessor preprocessor(QSet<QString>{});
    QString result;
    long long allocations = 0;
    {
        // Starts after the text and the preprocessor are built, so that only the run is counted.
        HeapWatch watch;
        result = preprocessor.run(text);
        allocations = watch.allocations();
    }
    EXPECT_LT(allocations, 20);
    // 11 characters plus CR LF make 13 per plain line; three emptied lines give 2 each and "z"
    // gives 3, 26009 in all.
    EXPECT_EQ(result.size(), 2000 * 13 + 2 + 2 + 2 + 3);
    EXPECT_TRUE(result.endsWith(QStringLiteral("x := x + 1;\r\n\r\n\r\n\r\nz\r\n")));
}

} // namespace
