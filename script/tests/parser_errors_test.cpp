// Syntax errors: the texts by number, and for broken inputs the first
// message with its position.
#include "script/frontend/parsererrors.h"
#include "script/tests/parserfixture.h"

#include <gtest/gtest.h>

namespace {

// Different numbers can have the same text: 175 and 176 are both ExprList, 187 and 188 both Forst.
// So a text does not lead back to one number. 207 is the last number with a text; anything above
// it and negative numbers give "error" and the number.
TEST(ParserErrors, TextsByNumber)
{
    const struct
    {
        int n;
        const char *text;
    } cases[] = {
        {0, "EOF expected"},
        {9, "semicol expected"},
        {30, "END_ expected"},
        {159, "OPENPAR expected"},
        {165, "\"[\" expected"},
        {169, "\",\" expected"},
        {170, "??? expected"},
        {171, "invalid IdentRW"},
        {175, "invalid ExprList"},
        {176, "invalid ExprList"},
        {184, "invalid Primary_accessor"},
        {187, "invalid Forst"},
        {188, "invalid Forst"},
        {202, "invalid Pascal"},
        {207, "invalid StDecl_part"},
        {208, "error 208"},
        {-1, "error -1"},
        {2147483647, "error 2147483647"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PascalLike::syntaxErrorText(c.n), QLatin1String(c.text)) << c.n;
}

// The position is that of the token that did not fit. In the first input "program p" ends at
// column 9 and begin, found where the semicolon should be, starts at 11. When the input simply
// stops, the position is one past its last character: the second text is 27 characters long and
// gives column 28.
TEST(ParserErrors, FirstMessageOfPascalInput)
{
    // Two neighbours differ by their lookahead: f(a b) gives CLOSEPAR expected at column 27, but
    // in f(a b := 1) the := marks b as a named item, so the fault at the same column is an invalid
    // list.
    const struct
    {
        const char *text;
        const char *first;
    } cases[] = {
        {"program p begin end.", "1:11: semicol expected"},
        {"program p; begin x := 1 end", "1:28: dot expected"},
        {"program p; begin case x of 1: ; end_if end.", "1:33: invalid Switchst"},
        {"program p; begin for i := 1 up 3 do ; end.", "1:29: invalid Forst"},
        {"program p; begin for i := 1 to 3 do var end.", "1:37: invalid Forst"},
        {"program p; begin while c do var end.", "1:29: invalid Whilest"},
        {"program p; begin x := end.", "1:23: invalid SimpleExpr"},
        {"program p; begin -x end.", "1:18: invalid Internalfst"},
        {"program p; var x: 5; begin end.", "1:19: invalid Type"},
        {"program p; procedure f; x; begin end.", "1:25: invalid Proc_def"},
        {"program p; procedure f(5); begin end; begin end.", "1:24: invalid Formal_params"},
        {"program p; begin x := a.5 end.", "1:25: invalid IdentRW"},
        {"program p; begin x := f(a b) end.", "1:27: CLOSEPAR expected"},
        {"program p; begin x := f(a b := 1) end.", "1:27: invalid ExprList"},
        {"program p; begin x := f(c := 1, a b := 1) end.", "1:35: invalid ExprList"},
        {"program p; begin x := low a end.", "1:27: OPENPAR expected"},
        {"program p; begin x := y[1 end.", "1:27: \"]\" expected"},
        {"program p; begin x := 'abc end.", "1:23: invalid SimpleExpr"},
        {"program p; begin x := packed end.", "1:23: invalid SimpleExpr"},
        {"program p; begin readln end.", "1:25: OPENPAR expected"},
        {"program p; begin goto x end.", "1:23: intcon expected"},
        {"program p; begin x := 1 y := 2 end.", "1:25: END_ expected"},
        {"unit u; interface begin end.", "1:19: invalid Decl_part_forward"},
        {"unit u; implementation var x: integer; begin end", "1:49: dot expected"},
        {"begin end.", "1:1: invalid Pascal"},
        {"", "1:1: invalid Pascal"},
    };
    for (const auto &c : cases) {
        // A new run for each input, so that first() cannot return a message from the input before.
        fixture::ParseRun run;
        run.parse(QLatin1String(c.text));
        EXPECT_EQ(run.first(), QLatin1String(c.first)) << c.text;
    }
}

// Each construct needs its own closing word: END_WHILE does not close a FOR, which is reported at
// column 38, where END_WHILE starts. ^INT is refused here although Pascal input accepts pointer
// types.
TEST(ParserErrors, FirstMessageOfStructuredTextInput)
{
    const struct
    {
        const char *text;
        const char *first;
    } cases[] = {
        {"FUNCTION_BLOCK 5 END_FUNCTION_BLOCK", "1:16: invalid Ident"},
        {"TYPE t : ^INT END_TYPE", "1:10: invalid StType"},
        {"TYPE t : INT", "1:13: END_TYPE expected"},
        {"FUNCTION f : INT VAR_INPUT x : INT; END_VAR", "1:44: END_FUNCTION expected"},
        {"FUNCTION f INT END_FUNCTION", "1:12: colon expected"},
        {"PROGRAM p VAR x : INT; END_VAR x := 1;", "1:39: END_PROGRAM expected"},
        {"PROGRAM p VAR x : INT END_VAR END_PROGRAM", "1:23: semicol expected"},
        {"PROGRAM p IF c THEN x := 1; END_PROGRAM", "1:29: END_IF expected"},
        {"PROGRAM p FOR i := 1 TO 2 DO x := 1; END_WHILE END_PROGRAM", "1:38: END_FOR expected"},
        {"PROGRAM p END_PROGRAM PROGRAM q END_PROGRAM", "1:23: EOF expected"},
    };
    for (const auto &c : cases) {
        fixture::ParseRun run;
        run.parse(QLatin1String(c.text), true);
        EXPECT_EQ(run.first(), QLatin1String(c.first)) << c.text;
    }
}

// No recovery: each production goes on after its error, so one fault may
// give several messages, but never the same text twice at one place.
TEST(ParserErrors, ErrorsAreAllReportedWithoutRepeats)
{
    fixture::ParseRun run;
    run.parse(QStringLiteral("program p; begin x := ( end."));
    const QStringList texts = run.texts();
    // A lower bound, because the exact number of follow-up messages depends on the path through
    // the productions.
    EXPECT_GE(texts.size(), 2);
    QStringList unique = texts;
    // removeDuplicates returns how many entries it removed. The texts include their positions, so
    // the same words at another place do not count as a repeat.
    EXPECT_EQ(unique.removeDuplicates(), 0);
    // The error count goes up with the messages that are listed; a suppressed repeat is not
    // counted.
    EXPECT_EQ(run.messages.errorCount, texts.size());
}

} // namespace
