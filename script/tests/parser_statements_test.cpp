// Statements of both forms: sequences, the label and assignment scans,
// every statement kind and the Structured-Text bodies.
#include "script/tests/parserfixture.h"

#include <gtest/gtest.h>

using namespace AST;
using fixture::as;
using fixture::identOf;
using fixture::primaryOf;

namespace {

// Semicolons only separate statements, so a run of them adds no list entries: "x := 1;;; y := 2"
// gives 2 and a lone ";" gives 0, all without a message. The second half checks that the same
// holds one level down, inside begin and end.
TEST(ParserStatements, EmptyStatementsLeaveNoTrace)
{
    const struct
    {
        const char *body;
        int count;
    } cases[] = {{"x := 1;;; y := 2", 2}, {"x := 1;", 1}, {"", 0}, {";", 0}};
    for (const auto &c : cases) {
        fixture::ParseRun run;
        EXPECT_EQ(run.body(QLatin1String(c.body)).size(), c.count) << c.body;
        EXPECT_TRUE(run.texts().isEmpty()) << c.body;
    }
    fixture::ParseRun run;
    const QList<statement> outer = run.body(QStringLiteral("begin x := 1; end"));
    // ASSERT leaves the test on a mismatch, so the indexing below never runs on a list of the
    // wrong size.
    ASSERT_EQ(outer.size(), 1);
    EXPECT_EQ(as<compoundst>(outer[0]._statement)._sequence._statements.size(), 1);
    const QList<statement> empty = run.body(QStringLiteral("begin end"));
    EXPECT_TRUE(as<compoundst>(empty[0]._statement)._sequence._statements.isEmpty());
}

// The place of ":=" decides between assignment and call. In "f(a := 1)" it sits inside
// parentheses, so the text stays a call (9), while "f(x).y := 2" has one after the closing
// parenthesis and becomes an assignment (2).
TEST(ParserStatements, AssignmentScanLooksPastParenthesesOnly)
{
    const struct
    {
        const char *body;
        // The index comes from which() and thus follows the order of alternatives in the statement
        // variant; reordering those alternatives means renumbering every expectation here.
        int kind; // statement kind index
    } cases[] = {
        {"f(a := 1)", 9},      // procst: the ":=" is inside the parentheses
        {"a[i] := 1", 2},      // brackets do not count
        {"p^.x := 1", 2},
        {"f(x).y := 2", 2},
        {"f", 9},
        {"lbl:", 11},          // labelst
        {"goto 10", 3},
        {"begin end", 1},
    };
    for (const auto &c : cases) {
        fixture::ParseRun run;
        const QList<statement> s = run.body(QLatin1String(c.body));
        ASSERT_EQ(s.size(), 1) << c.body;
        EXPECT_EQ(s[0]._statement.which(), c.kind) << c.body;
        EXPECT_TRUE(run.texts().isEmpty()) << c.body << run.texts().join('\n').toStdString();
    }
}

// A statement that is no assignment, right in front of a follower, with an
// assignment behind the follower.
TEST(ParserStatements, AssignmentScanStopsAtFollowers)
{
    // In nearly every text a ":=" follows the word that ends the call's branch. A scan running
    // past "else", "otherwise", "except" or "finally" would find it and take f(x) for the left
    // side of an assignment. The "until" entry has no later ":=" and just checks that the call
    // ends there.
    const char *const pascal[] = {
        "if c then f(x) else y := 1",
        "if c then begin f(x) end else y := 1",
        "case k of 1: f(x) otherwise y := 2 end",
        "case k of 1: f(x) else y := 2 end",
        "repeat f(x) until y",
        "try f(x) except y := 1 end",
        "try f(x) finally y := 1 end",
    };
    for (const char *text : pascal) {
        fixture::ParseRun run;
        run.body(QLatin1String(text));
        EXPECT_TRUE(run.texts().isEmpty()) << text << ": " << run.texts().join('\n').toStdString();
    }
    // In Structured Text the END_ words close a body as well, so here the ":=" mostly lies behind
    // the whole construct. Passing true to body() selects this form.
    const char *const st[] = {
        "IF c THEN f(x) ELSE y := 1; END_IF",
        "WHILE c DO f(x) END_WHILE; y := 1",
        "FOR i := 1 TO 2 DO f(x) END_FOR; y := 1",
        "CASE k OF 1: f(x) END_CASE; y := 1",
        "REPEAT f(x) UNTIL c END_REPEAT; y := 1",
    };
    for (const char *text : st) {
        fixture::ParseRun run;
        run.body(QLatin1String(text), true);
        EXPECT_TRUE(run.texts().isEmpty()) << text << ": " << run.texts().join('\n').toStdString();
    }
    // The loops above only look for messages. This parse also checks the tree: the call before
    // "else" stays kind 9 and the statement after it is kind 2.
    fixture::ParseRun run;
    const QList<statement> s = run.body(QStringLiteral("if c then f(x) else y := 1"));
    const ifst &i = as<ifst>(s[0]._statement);
    EXPECT_EQ(i._if._statement.which(), 9);
    EXPECT_EQ(i._else._statement.which(), 2);
}

// A label such as "c1:" begins like a named item, an identifier followed by a colon. Labels must
// still land in _exprs, with _idents left empty, for a single label and for the list "c2, c3"
// alike.
TEST(ParserStatements, CaseLabelsAreNeverNamedItems)
{
    fixture::ParseRun run;
    const QList<statement> s = run.body(QStringLiteral("case x of c1: a := 1; c2, c3: b := 2 end"));
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    const switchst &sw = as<switchst>(s[0]._statement);
    ASSERT_EQ(sw._case_list.size(), 2);
    EXPECT_EQ(sw._case_list[0]._expr_list._exprs.size(), 1);
    EXPECT_TRUE(sw._case_list[0]._expr_list._idents.isEmpty());
    EXPECT_EQ(identOf(sw._case_list[0]._expr_list._exprs[0]), QStringLiteral("c1"));
    EXPECT_EQ(sw._case_list[1]._expr_list._exprs.size(), 2);
    EXPECT_TRUE(sw._case_list[1]._expr_list._idents.isEmpty());
}

TEST(ParserStatements, CaseWithEmptyBranchAndElse)
{
    fixture::ParseRun run;
    const QList<statement> s =
        run.body(QStringLiteral("CASE x OF 1, 2: a := 1; 3: ; ELSE b := 2; END_CASE"));
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    const switchst &sw = as<switchst>(s[0]._statement);
    ASSERT_EQ(sw._case_list.size(), 2);
    EXPECT_EQ(sw._case_list[0]._expr_list._exprs.size(), 2);
    // An empty branch is kept, unlike an empty statement in a sequence: "3: ;" still makes a
    // second case entry, whose statement has kind 0.
    EXPECT_EQ(sw._case_list[1]._statement._statement.which(), 0);
    EXPECT_EQ(sw._else._statements.size(), 1);
    // Wrappers are reset to the default position, their contents are not.
    EXPECT_EQ(sw._case_list[0]._pos.line, -1);
    EXPECT_EQ(s[0]._pos.line, -1);
    EXPECT_EQ(sw._pos.line, 3);
    EXPECT_EQ(sw._pos.column, 1);
}

// A label is a statement of its own and needs a separator after it. Without one the sequence ends,
// and the message points at the "x" in column 6, where the closing word was due. The label already
// parsed stays in the list.
TEST(ParserStatements, LabelWithoutSemicolonEndsTheSequence)
{
    fixture::ParseRun run;
    const QList<statement> s = run.body(QStringLiteral("lbl: x := 1"));
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(as<labelst>(s[0]._statement)._ident._ident, QStringLiteral("lbl"));
    EXPECT_EQ(run.first(), QStringLiteral("3:6: END_ expected"));
}

TEST(ParserStatements, PascalBodiesAreSingleStatements)
{
    fixture::ParseRun run;
    QList<statement> s = run.body(QStringLiteral("if a then b := 1 else c := 2"));
    // This reference points into the list held by s, so its checks have to come before s is
    // assigned again.
    const ifst &i = as<ifst>(s[0]._statement);
    EXPECT_EQ(i._if._statement.which(), 2);
    EXPECT_EQ(i._else._statement.which(), 2);
    s = run.body(QStringLiteral("while c do f(x);"));
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(as<whilest>(s[0]._statement)._statement._statement.which(), 9);
    // The semicolon right after "do" ends the loop with an empty body (kind 0), which makes "x :=
    // 1" a second statement beside the loop rather than its body.
    s = run.body(QStringLiteral("for i := 10 downto 1 do ; x := 1"));
    ASSERT_EQ(s.size(), 2);
    const forst &f = as<forst>(s[0]._statement);
    EXPECT_TRUE(f._downto);
    EXPECT_EQ(f._ident._ident, QStringLiteral("i"));
    EXPECT_EQ(f._statement._statement.which(), 0);
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
}

// A Structured Text body can hold several statements without begin and end, so the parser wraps
// them in a compoundst. IF, ELSE, FOR and WHILE bodies all take this shape, even with one
// statement inside.
TEST(ParserStatements, StructuredTextBodiesAreWrappedSequences)
{
    fixture::ParseRun run;
    QList<statement> s = run.body(QStringLiteral("IF c THEN a := 1; b := 2; ELSE c := 3; END_IF"), true);
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    const ifst &i = as<ifst>(s[0]._statement);
    const compoundst &then = as<compoundst>(i._if._statement);
    EXPECT_EQ(then._sequence._statements.size(), 2);
    EXPECT_EQ(then._pos.line, 2);
    EXPECT_EQ(then._pos.column, 1);
    EXPECT_EQ(as<compoundst>(i._else._statement)._sequence._statements.size(), 1);

    s = run.body(QStringLiteral("FOR i := 1 TO n DO a := i; b := i; END_FOR;\nWHILE c DO f(x); END_WHILE"), true);
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    ASSERT_EQ(s.size(), 2);
    EXPECT_FALSE(as<forst>(s[0]._statement)._downto);
    EXPECT_EQ(as<compoundst>(as<forst>(s[0]._statement)._statement._statement)._sequence._statements.size(), 2);
    const compoundst &loop = as<compoundst>(as<whilest>(s[1]._statement)._statement._statement);
    EXPECT_EQ(loop._sequence._statements.size(), 1);
    EXPECT_EQ(loop._pos.line, 3);

    // The Pascal form takes a single statement after THEN.
    run.body(QStringLiteral("if c then a := 1; b := 2; end_if"));
    // "b := 2" is read as the next statement of the outer sequence, since the "if" ended at the
    // first semicolon. The leftover "end_if" in column 27 then draws the message.
    EXPECT_EQ(run.first(), QStringLiteral("3:27: END_ expected"));
}

TEST(ParserStatements, OtherStatementKinds)
{
    fixture::ParseRun run;
    const QList<statement> s = run.body(QStringLiteral(
        "repeat x := x + 1 until x > 3;\n"
        "repeat x := 1 until x end_repeat;\n"
        "with r do x := 1;\n"
        "try f except g; h finally k end;\n"
        "raise e;\n"
        "inherited create;\n"
        "readln(a, b);\n"
        "write(a:8:2, 'x');\n"
        "str(a:5, s);\n"
        "on E: Exception do f;\n"
        "break; continue; exit; return;\n"
        "goto 42"));
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    // The twelve lines of text give 15 statements, because the line with break, continue, exit and
    // return holds four. The indexes below follow that order, so a statement inserted in the text
    // shifts all later ones.
    ASSERT_EQ(s.size(), 15);
    EXPECT_EQ(as<repeatst>(s[0]._statement)._sequence._statements.size(), 1);
    // The Pascal form also accepts a closing "end_repeat" after the condition, and the result is
    // the same kind as without it.
    EXPECT_EQ(s[1]._statement.which(), 8);
    EXPECT_EQ(as<withst>(s[2]._statement)._statement._statement.which(), 2);
    const tryst &t = as<tryst>(s[3]._statement);
    // Both parts may appear in one try, with their flags combined. "g; h" fills the except
    // sequence with two statements and "k" the finally sequence with one.
    EXPECT_EQ(t._flags, TryHasExcept | TryHasFinally);
    EXPECT_EQ(t._except._statements.size(), 2);
    EXPECT_EQ(t._finally._statements.size(), 1);
    EXPECT_EQ(identOf(as<raisest>(s[4]._statement)._expr), QStringLiteral("e"));
    EXPECT_EQ(as<inheritedst>(s[5]._statement)._ident._ident, QStringLiteral("create"));
    const readst &r = as<readst>(s[6]._statement);
    EXPECT_TRUE(r._isLn);
    EXPECT_EQ(r._expr_list._exprs.size(), 2);
    const writest &w = as<writest>(s[7]._statement);
    EXPECT_FALSE(w._isLn);
    ASSERT_EQ(w._write_list._write_params.size(), 2);
    // The numbers after the colons are kept in written order: "a:8:2" stores 8 at index 0 and 2 at
    // index 1.
    ASSERT_EQ(w._write_list._write_params[0]._constants.size(), 2);
    EXPECT_EQ(as<qint64>(w._write_list._write_params[0]._constants[1]._constant), 2);
    // Both arguments of str go into the write list, the formatted "a:5" and the plain target "s".
    EXPECT_EQ(as<strst>(s[8]._statement)._write_list._write_params.size(), 2);
    const onst &o = as<onst>(s[9]._statement);
    EXPECT_EQ(o._ident._ident, QStringLiteral("E"));
    EXPECT_EQ(as<simple_type>(o._type.get()._type)._ident._ident, QStringLiteral("Exception"));
    EXPECT_EQ(as<internalfst>(s[10]._statement)._type, StmtBreak);
    EXPECT_EQ(as<internalfst>(s[11]._statement)._type, StmtContinue);
    EXPECT_EQ(as<internalfst>(s[12]._statement)._type, StmtExit);
    // "return" yields the same type as "exit", so the tree does not tell the two words apart.
    EXPECT_EQ(as<internalfst>(s[13]._statement)._type, StmtExit);
    EXPECT_EQ(as<gotost>(s[14]._statement)._iconst, 42);
}

// Each flag depends only on its own part being written. A try with neither part still gives a
// tryst, with flags 0.
TEST(ParserStatements, TryFlagsFollowThePartsWritten)
{
    const struct
    {
        const char *text;
        int flags;
    } cases[] = {{"try f end", 0}, {"try f except g end", TryHasExcept}, {"try f finally g end", TryHasFinally}};
    for (const auto &c : cases) {
        fixture::ParseRun run;
        const QList<statement> s = run.body(QLatin1String(c.text));
        EXPECT_EQ(as<tryst>(s[0]._statement)._flags, c.flags) << c.text;
    }
}

} // namespace
