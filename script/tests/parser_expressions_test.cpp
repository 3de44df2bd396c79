// Expressions through the single-assignment entry: precedence and
// associativity, primaries with their accessors, named list items,
// literals and their conversion.
#include "config/document/datatree.h"
#include "script/tests/parserfixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AST;
using fixture::as;
using fixture::binaryOf;
using fixture::constantOf;
using fixture::identOf;
using fixture::primaryOf;

namespace {

// b + c * d has to come out as b + (c * d): the sum is the root and the product its right operand.
TEST(ParserExpressions, MultiplicationBindsTighterThanAddition)
{
    fixture::ParseRun run;
    const assignmentst a = run.assignment(QStringLiteral("a := b + c * d"));
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    EXPECT_EQ(identOf(a._left), QStringLiteral("a"));
    const binary &sum = binaryOf(a._right);
    EXPECT_EQ(sum._op, BinPlus);
    EXPECT_EQ(identOf(sum._left), QStringLiteral("b"));
    const binary &product = binaryOf(sum._right);
    EXPECT_EQ(product._op, BinMul);
    EXPECT_EQ(identOf(product._left), QStringLiteral("c"));
    EXPECT_EQ(identOf(product._right), QStringLiteral("d"));
}

// A name used again shares the characters of its first use in the parse,
// in other statements too: a routine's tree uses few names many times.
// Names spelled otherwise (case included) stay apart, each as written.
TEST(ParserExpressions, ANameUsedAgainSharesItsCharacters)
{
    fixture::ParseRun run;
    const assignmentst a = run.assignment(QStringLiteral("total := total + Total * total"));
    const binary &sum = binaryOf(a._right);
    const binary &product = binaryOf(sum._right);
    EXPECT_EQ(identOf(sum._left), QStringLiteral("total"));
    EXPECT_EQ(identOf(product._left), QStringLiteral("Total"));
    // constData gives the address of the characters, so these lines compare storage and not
    // spelling. Equal text in two separate buffers would fail here.
    EXPECT_EQ(identOf(a._left).constData(), identOf(sum._left).constData());
    EXPECT_EQ(identOf(a._left).constData(), identOf(product._right).constData());
    EXPECT_NE(identOf(a._left).constData(), identOf(product._left).constData());

    // The two assignments are parsed in one call, so the name has to be shared from one statement
    // to the next and also into the operand of a binary.
    const QList<statement> body = run.body(QStringLiteral("k := 1;\nk := k + 2"));
    ASSERT_EQ(body.size(), 2);
    const assignmentst &first = as<assignmentst>(body[0]._statement);
    const assignmentst &second = as<assignmentst>(body[1]._statement);
    EXPECT_EQ(identOf(first._left), QStringLiteral("k"));
    EXPECT_EQ(identOf(first._left).constData(), identOf(second._left).constData());
    EXPECT_EQ(identOf(first._left).constData(), identOf(binaryOf(second._right)._left).constData());
}

// a - b - c is (a - b) - c, so the outer node has c on its right and the inner subtraction on its
// left. Both start where a does, at column 6, not at their operator.
TEST(ParserExpressions, ChainsAreLeftAssociativeAndCarryTheFirstOperandsPosition)
{
    fixture::ParseRun run;
    const assignmentst a = run.assignment(QStringLiteral("x := a - b - c"));
    const binary &outer = binaryOf(a._right);
    EXPECT_EQ(outer._op, BinMinus);
    EXPECT_EQ(identOf(outer._right), QStringLiteral("c"));
    const binary &inner = binaryOf(outer._left);
    EXPECT_EQ(identOf(inner._left), QStringLiteral("a"));
    EXPECT_EQ(identOf(inner._right), QStringLiteral("b"));
    EXPECT_EQ(outer._pos.column, 6);
    EXPECT_EQ(inner._pos.column, 6);
    EXPECT_EQ(a._right._pos.column, 6);
    // Through the assignment entry the block index is 0, whereas a whole source parsed by the
    // fixture has 1.
    EXPECT_EQ(outer._pos.block, 0);
}

TEST(ParserExpressions, PrecedenceLevels)
{
    fixture::ParseRun run;
    // The relational level is the loosest: a is compared with "b or c".
    assignmentst a = run.assignment(QStringLiteral("x := a = b or c"));
    // Read as a = (b or c).
    EXPECT_EQ(binaryOf(a._right)._op, BinEq);
    EXPECT_EQ(binaryOf(binaryOf(a._right)._right)._op, BinOr);
    // Shifts bind tighter than multiplication.
    a = run.assignment(QStringLiteral("x := a * b shl 2"));
    // Read as a * (b shl 2): the shift is the right operand of the product.
    EXPECT_EQ(binaryOf(a._right)._op, BinMul);
    EXPECT_EQ(binaryOf(binaryOf(a._right)._right)._op, BinShl);
    EXPECT_TRUE(run.texts().isEmpty());
}

// Several spellings may share a code, as = and == or mod and % do. The word, the doubled and the
// single sign do not: or, || and | have three separate codes, and so have and, && and &.
TEST(ParserExpressions, OperatorCodes)
{
    const struct
    {
        const char *op;
        int code;
    } cases[] = {
        {">", BinGt},  {"<", BinLt},     {">=", BinGe},     {"<=", BinLe},    {"=", BinEq},       {"==", BinEq},
        {"<>", BinNe}, {"!=", BinNe},    {"or", BinOr},     {"xor", BinXor},  {"+", BinPlus},     {"-", BinMinus},
        {"||", BinCOr}, {"|", BinOrBits}, {"and", BinAnd},  {"div", BinDiv},  {"mod", BinMod},    {"%", BinMod},
        {"*", BinMul}, {"/", BinDivReal}, {"&&", BinCAnd},  {"&", BinAndBits}, {"shl", BinShl},   {"<<", BinShl},
        {"shr", BinShr}, {">>", BinShr},
    };
    for (const auto &c : cases) {
        fixture::ParseRun run;
        const assignmentst a = run.assignment(QStringLiteral("x := a %1 b").arg(QLatin1String(c.op)));
        // Alternative 3 of the expression variant is the binary node. ASSERT stops here, before
        // binaryOf reads the alternative.
        ASSERT_EQ(a._right._expr.which(), 3) << c.op;
        EXPECT_EQ(binaryOf(a._right)._op, c.code) << c.op;
        EXPECT_TRUE(run.texts().isEmpty()) << c.op;
    }
}

TEST(ParserExpressions, UnaryOperatorsApplyToOnePrimary)
{
    // "not " has a trailing blank because the text is built by plain insertion: without it not and
    // x would run together into the name notx.
    const struct
    {
        const char *op;
        int code;
    } cases[] = {{"+", UnPlus}, {"-", UnMinus}, {"not ", UnNot}, {"!", UnNot}, {"~", UnComplement}};
    for (const auto &c : cases) {
        fixture::ParseRun run;
        // The sign applies to the primary with its accessors, so -x.y negates the field y and not
        // x. The operand wrapper keeps the default position.
        const assignmentst a = run.assignment(QStringLiteral("r := %1x.y").arg(QLatin1String(c.op)));
        const unary &u = as<unary>(a._right._expr);
        EXPECT_EQ(u._op, c.code) << c.op;
        EXPECT_EQ(u._expr._pos.line, -1) << c.op;
        const primary &p = primaryOf(u._expr);
        EXPECT_EQ(as<ident>(p._expr)._ident, QStringLiteral("x"));
        ASSERT_EQ(p._accessors.size(), 1);
        EXPECT_TRUE(run.texts().isEmpty()) << c.op;
    }
    fixture::ParseRun run;
    // One sign takes one primary, and a second sign is not a primary. The message points to the
    // second minus, at column 8.
    run.assignment(QStringLiteral("r := - -x"));
    EXPECT_EQ(run.first(), QStringLiteral("1:8: invalid PrimaryExpr"));
}

// Accessors are a flat list in source order, applied from left to right: for a.b[1]^ first the
// field, then the index, then the dereference. A call is an accessor too, so f(x) is the name f
// followed by a call_expr.
TEST(ParserExpressions, AccessorsInOrder)
{
    fixture::ParseRun run;
    const assignmentst a = run.assignment(QStringLiteral("a.b[1]^ := f(x)"));
    EXPECT_TRUE(run.texts().isEmpty());
    const primary &left = primaryOf(a._left);
    EXPECT_EQ(as<ident>(left._expr)._ident, QStringLiteral("a"));
    ASSERT_EQ(left._accessors.size(), 3);
    EXPECT_EQ(as<access_expr>(left._accessors[0]._primary_accessor)._field._ident, QStringLiteral("b"));
    EXPECT_EQ(as<idx_expr>(left._accessors[1]._primary_accessor)._indexes._exprs.size(), 1);
    EXPECT_EQ(left._accessors[2]._primary_accessor.which(), 3); // deref_expr
    const primary &right = primaryOf(a._right);
    EXPECT_EQ(as<ident>(right._expr)._ident, QStringLiteral("f"));
    ASSERT_EQ(right._accessors.size(), 1);
    EXPECT_EQ(as<call_expr>(right._accessors[0]._primary_accessor)._args._exprs.size(), 1);
}

TEST(ParserExpressions, ParenthesisedListsAndAddressOf)
{
    fixture::ParseRun run;
    assignmentst a = run.assignment(QStringLiteral("r := (a + b) * c"));
    // Parentheses leave a list node in the tree, here with one item. Code that looks for the sum
    // has to go through that list.
    const expr_list &group = as<expr_list>(primaryOf(binaryOf(a._right)._left)._expr);
    EXPECT_EQ(group._exprs.size(), 1);
    // A semicolon separates items just as a comma does.
    a = run.assignment(QStringLiteral("r := (a; b)"));
    EXPECT_EQ(as<expr_list>(primaryOf(a._right)._expr)._exprs.size(), 2);
    // The @ is written first but stored as the last accessor, after .q. Applied in order this
    // gives the address of p.q, not the field q of an address.
    a = run.assignment(QStringLiteral("r := @p.q"));
    const primary &p = primaryOf(a._right);
    EXPECT_EQ(as<ident>(p._expr)._ident, QStringLiteral("p"));
    ASSERT_EQ(p._accessors.size(), 2);
    EXPECT_EQ(p._accessors[0]._primary_accessor.which(), 5); // access_expr
    EXPECT_EQ(p._accessors[1]._primary_accessor.which(), 1); // address_expr
    EXPECT_TRUE(run.texts().isEmpty());
}

TEST(ParserExpressions, KeywordsUsableAsNames)
{
    fixture::ParseRun run;
    // Where an operand is expected, div is a name and the parentheses form an ordinary call;
    // between two operands the same word is the operator.
    assignmentst a = run.assignment(QStringLiteral("r := div(a, b)"));
    const primary &call = primaryOf(a._right);
    EXPECT_EQ(as<ident>(call._expr)._ident, QStringLiteral("div"));
    EXPECT_EQ(as<call_expr>(call._accessors[0]._primary_accessor)._args._exprs.size(), 2);
    a = run.assignment(QStringLiteral("r := f(IN := x)"));
    const expr_list &args = as<call_expr>(primaryOf(a._right)._accessors[0]._primary_accessor)._args;
    ASSERT_EQ(args._idents.size(), 1);
    // An argument name that is also a keyword keeps the spelling of the source.
    EXPECT_EQ(args._idents[0]._ident, QStringLiteral("IN"));
    a = run.assignment(QStringLiteral("r := x.read + x.WRITE"));
    // read and write used as field names get one fixed spelling instead: both x.read and x.WRITE
    // lose the case they were written in.
    const binary &sum = binaryOf(a._right);
    EXPECT_EQ(as<access_expr>(primaryOf(sum._left)._accessors[0]._primary_accessor)._field._ident,
              QStringLiteral("Read"));
    EXPECT_EQ(as<access_expr>(primaryOf(sum._right)._accessors[0]._primary_accessor)._field._ident,
              QStringLiteral("Write"));
    EXPECT_TRUE(run.texts().isEmpty());
}

TEST(ParserExpressions, NamedArguments)
{
    fixture::ParseRun run;
    assignmentst a = run.assignment(QStringLiteral("r := f(x, y := 2; z)"));
    // _idents holds the names that were given, not one entry per argument. y names the second of
    // three items but has index 0, so the two lists cannot be walked with one index. The list
    // starts at column 8 with x, and y takes that column although it is written at 11.
    const expr_list &args = as<call_expr>(primaryOf(a._right)._accessors[0]._primary_accessor)._args;
    EXPECT_EQ(args._exprs.size(), 3);
    ASSERT_EQ(args._idents.size(), 1);
    EXPECT_EQ(args._idents[0]._ident, QStringLiteral("y"));
    // A name carries the position at which its list began.
    EXPECT_EQ(args._idents[0]._pos.column, 8);
    EXPECT_EQ(args._pos.column, 8);
    // f() has a call accessor with an empty list, which keeps it apart from a bare f without
    // accessors.
    a = run.assignment(QStringLiteral("r := f()"));
    const primary &empty = primaryOf(a._right);
    ASSERT_EQ(empty._accessors.size(), 1);
    EXPECT_TRUE(as<call_expr>(empty._accessors[0]._primary_accessor)._args._exprs.isEmpty());
    EXPECT_TRUE(run.texts().isEmpty());
}

TEST(ParserExpressions, SetConstructorsAndBuiltInOperations)
{
    fixture::ParseRun run;
    assignmentst a = run.assignment(QStringLiteral("r := [1, 2, 3]"));
    // A bracketed list is stored as a constant, whatever its items are.
    EXPECT_EQ(as<set_construct>(constantOf(a._right)._constant)._expr_list._exprs.size(), 3);
    // and, or and xor followed directly by parentheses at the start of an operand give an
    // internalexpr with an operation code, not a binary node.
    const struct
    {
        const char *text;
        int code;
    } ops[] = {{"low(a)", OpLow}, {"high(a)", OpHigh}, {"inc(a)", OpInc}, {"dec(a)", OpDec},
               {"add(a, b)", OpAdd}, {"and(a, b)", OpAnd}, {"or(a, b)", OpOr}, {"xor(a, b)", OpXor},
               {"concat(a, b)", OpConcat}, {"max(a, b)", OpMax}, {"mux(k, a, b)", OpMux}};
    for (const auto &op : ops) {
        a = run.assignment(QStringLiteral("r := ") + QLatin1String(op.text));
        const internalexpr &n = as<internalexpr>(primaryOf(a._right)._expr);
        EXPECT_EQ(n._type, op.code) << op.text;
        EXPECT_FALSE(n._expr_list._exprs.isEmpty()) << op.text;
    }
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
}

TEST(ParserExpressions, IntegerLiterals)
{
    // Decimal literals have to fit a signed 64-bit value, so 9223372036854775808, one above the
    // maximum, is refused. Based literals may use the top bit: 16 hexadecimal F digits read as -1,
    // while a seventeenth digit is too many. 2#102 and 8#78 contain digits outside their base.
    const struct
    {
        const char *text;
        qint64 value;
        bool valid;
    } cases[] = {
        {"16#ff", 255, true},
        {"2#1010", 10, true},
        {"8#777", 511, true},
        {"1_000", 1000, true},
        {"9223372036854775807", 9223372036854775807LL, true},
        {"16#7FFF_FFFF_FFFF_FFFF", 9223372036854775807LL, true},
        // Based literals are bit patterns of up to 64 bits.
        {"16#FFFF_FFFF_FFFF_FFFF", -1, true},
        {"2#1000000000000000000000000000000000000000000000000000000000000000", qint64(quint64(1) << 63), true},
        {"9223372036854775808", 0, false},
        {"16#1_0000_0000_0000_0000", 0, false},
        {"2#102", 0, false},
        {"8#78", 0, false},
    };
    for (const auto &c : cases) {
        fixture::ParseRun run;
        const assignmentst a = run.assignment(QStringLiteral("x := ") + QLatin1String(c.text));
        // An invalid number still leaves an integer constant with the value 0 in the tree. The
        // message is what tells it from a real zero.
        EXPECT_EQ(as<qint64>(constantOf(a._right)._constant), c.value) << c.text;
        if (c.valid)
            EXPECT_TRUE(run.texts().isEmpty()) << c.text;
        else
            EXPECT_EQ(run.texts(), QStringList{QStringLiteral("1:6: invalid number")}) << c.text;
    }
}

TEST(ParserExpressions, RealLiteralsAndBooleans)
{
    fixture::ParseRun run;
    assignmentst a = run.assignment(QStringLiteral("x := 2.5e3"));
    EXPECT_DOUBLE_EQ(as<double>(constantOf(a._right)._constant), 2500.0);
    // An exponent alone makes a literal real; no point is needed.
    a = run.assignment(QStringLiteral("x := 1e5"));
    EXPECT_DOUBLE_EQ(as<double>(constantOf(a._right)._constant), 100000.0);
    a = run.assignment(QStringLiteral("x := (1.)"));
    const expr &inner = as<expr_list>(primaryOf(a._right)._expr)._exprs[0];
    EXPECT_DOUBLE_EQ(as<double>(constantOf(inner)._constant), 1.0);
    a = run.assignment(QStringLiteral("x := true"));
    EXPECT_TRUE(as<bool>(constantOf(a._right)._constant));
    a = run.assignment(QStringLiteral("x := FALSE"));
    EXPECT_FALSE(as<bool>(constantOf(a._right)._constant));
    // This check has to come before the overflow case, whose message would otherwise be counted as
    // well.
    EXPECT_TRUE(run.texts().isEmpty());
    a = run.assignment(QStringLiteral("x := 1e999"));
    // 1e999 is beyond the range of a double. The result is 0.0 with a message, not infinity.
    EXPECT_EQ(as<double>(constantOf(a._right)._constant), 0.0);
    EXPECT_EQ(run.texts(), QStringList{QStringLiteral("1:6: invalid number")});
}

// Digits grouped by an underscore read as an integer and do not go on into a fraction. 1_000 fills
// columns 6 to 10, and the point at 11 is left over.
TEST(ParserExpressions, IntegerFollowedByDotEndsTheAssignment)
{
    fixture::ParseRun run;
    const assignmentst a = run.assignment(QStringLiteral("x := 1_000.5"));
    EXPECT_EQ(as<qint64>(constantOf(a._right)._constant), 1000);
    EXPECT_EQ(run.first(), QStringLiteral("1:11: EOF expected"));
}

TEST(ParserExpressions, StringsJoinWithCharacterCodes)
{
    fixture::ParseRun run;
    // Quoted pieces and character codes that follow each other without a blank form one constant,
    // here six characters: a, b, 13, 10, c, d.
    assignmentst a = run.assignment(QStringLiteral("x := 'ab'#13#10'cd'"));
    EXPECT_EQ(as<QString>(constantOf(a._right)._constant), QStringLiteral("ab\r\ncd"));
    a = run.assignment(QStringLiteral("x := 'it''s'"));
    // A doubled quote stays doubled in the tree, so the stored text has five characters.
    EXPECT_EQ(as<QString>(constantOf(a._right)._constant), QStringLiteral("it''s"));
    // The low 16 bits of the code.
    a = run.assignment(QStringLiteral("x := #65601"));
    // 65601 is 65536 + 65, which leaves 65, the code of A.
    EXPECT_EQ(as<QString>(constantOf(a._right)._constant), QStringLiteral("A"));
    EXPECT_TRUE(run.texts().isEmpty());
}

// A string is taken as written, whatever its first character: U+FEFF and
// U+FFFE are text here, not a byte order mark to drop or to swap by.
TEST(ParserExpressions, StringsKeepTheirFirstCharacter)
{
    fixture::ParseRun run;
    for (const char16_t first : {u'\uFEFF', u'\uFFFE', u'a'}) {
        // Built from a QChar, so that no decoder gets to see the first character on the way in.
        // The letter a is the ordinary case to compare with.
        const QString value = QString(QChar(first)) + QStringLiteral("bc");
        assignmentst a = run.assignment(QStringLiteral("x := '") + value + QStringLiteral("'"));
        EXPECT_EQ(as<QString>(constantOf(a._right)._constant), value) << int(first);
    }
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
}

// Digits may be grouped by underscores in any base; a prefix with no digit
// after it is no number.
TEST(ParserExpressions, NumbersReadPastUnderscores)
{
    fixture::ParseRun run;
    // The underscores add nothing to the value: 8#7_7 is 7 * 8 + 7 = 63, and 2#1010_1010 is 170.
    // The plain 12 has no underscore at all.
    const struct
    {
        const char *text;
        qint64 value;
    } cases[] = {{"1_000_000", 1000000}, {"2#1010_1010", 170}, {"16#FF_FF", 65535}, {"8#7_7", 63}, {"12", 12}};
    for (const auto &c : cases) {
        assignmentst a = run.assignment(QStringLiteral("x := ") + QString::fromLatin1(c.text));
        EXPECT_EQ(as<qint64>(constantOf(a._right)._constant), c.value) << c.text;
    }
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
}

TEST(ParserExpressions, AssignmentEntryErrors)
{
    fixture::ParseRun run;
    run.assignment(QStringLiteral("a := 1 b"));
    EXPECT_EQ(run.texts(), QStringList{QStringLiteral("1:8: EOF expected")});
    // A second run, so that the list holds the messages of this input alone.
    fixture::ParseRun incomplete;
    // The left side is read as a full expression, so a + 1 is taken whole and the missing := is
    // noticed at the end, column 6. The right side is missing at the same place; its text differs,
    // so both messages are reported.
    incomplete.assignment(QStringLiteral("a + 1"));
    EXPECT_EQ(incomplete.texts(),
              (QStringList{QStringLiteral("1:6: LET expected"), QStringLiteral("1:6: invalid SimpleExpr")}));
}

// The tree of one assignment with every position, as text.
QString savedTree(assignmentst &node)
{
    DataTree tree;
    // Positions are saved too, so that one left over from an earlier parse shows up as a
    // difference in the text.
    node.serialize(tree, SerialSave | SerialPositions);
    QString text;
    tree.emitText(text, false, 0);
    return text;
}

// A node handed in again (the editor parses on every keystroke) comes out as
// a new node would, also where an error leaves part of it unparsed.
TEST(ParserExpressions, ANodeParsedIntoAgainHoldsOnlyTheNewTree)
{
    // The first text of a pair fills parts of the node that the second leaves empty: accessors,
    // operators, arguments. After "a := 1", for instance, the faulty "x := ;" must not still show
    // the 1 on its right side.
    const char *const texts[][2] = {{"a.b[1]^ := @c + -d", "x := 2"},
                                    {"a := 1", "x := ;"},
                                    {"a := f(1, 2).g", "y[3] := (1"},
                                    {"p^ := 'q' + 1.5", "x := -"},
                                    {"x := 7", "a.b := c.d"}};
    for (const auto &pair : texts) {
        fixture::ParseRun reused;
        // Declared outside the inner loop on purpose: both texts of the pair are parsed into this
        // one node.
        assignmentst node;
        for (const char *text : pair) {
            reused.scanner.setText(QString::fromUtf8(text));
            reused.parser.ParseAssignment(node);
        }
        // The tree to compare with comes from a new run and a new node given the second text
        // alone. Messages are not compared, as some of these texts are faulty by design.
        fixture::ParseRun fresh;
        assignmentst clean = fresh.assignment(QString::fromUtf8(pair[1]));
        EXPECT_EQ(savedTree(node), savedTree(clean)) << pair[0] << " then " << pair[1];
    }
}

} // namespace
