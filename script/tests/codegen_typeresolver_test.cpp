/*
 * Tests the parts that work out types, constants and names for the code generator, without running
 * any script: the type resolver, the constant evaluator, the fixed rank and width tables and the
 * access cursor. Single expressions come from parseExpr(), which uses the scanner and parser of a
 * CodegenRun. Whole programs go through compile(), and the test then looks into the symbol table
 * they leave behind.
 */
#include "codegenfixture.h"

#include "script/frontend/ast/assignmentst.h"
#include "script/frontend/classobj.h"
#include "script/frontend/typedesc.h"
#include "script/frontend/varobj.h"
#include "script/vm/codegen/accesscursor.h"
#include "script/vm/codegen/constantevaluator.h"
#include "script/vm/codegen/typebitwidth.h"
#include "script/vm/codegen/typepromotionorder.h"
#include "script/vm/codegen/typeresolver.h"

#include <gtest/gtest.h>

using fixture::CodegenRun;

namespace {

// The right side of "x := <text>" as the parser builds it.
AST::expr parseExpr(CodegenRun &r, const QString &text)
{
    AST::assignmentst node;
    // ParseAssignment() reads a whole assignment, so a target is put in front; x need not be
    // declared, as only the right side is used.
    r.scanner.setText(QStringLiteral("x := ") + text);
    r.parser.ParseAssignment(node);
    return node._right;
}

struct TypeCase
{
    const char *expression;
    const char *typeName;
};

class ExpressionTypes : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(ExpressionTypes, FollowThePromotionOrder)
{
    CodegenRun r;
    SymbolTable &symbols = *r.generator.symbolTable();
    // The resolver finds the types of a and b in the symbol table, so both must be declared before
    // typeOf() is called.
    symbols.declareVariable(QStringLiteral("a"), TypeRef(symbols.typeByName(QStringLiteral("int32"))), false);
    symbols.declareVariable(QStringLiteral("b"), TypeRef(symbols.typeByName(QStringLiteral("float32"))), false);
    const TypeRef t = r.generator.resolver()->typeOf(parseExpr(r, QString::fromUtf8(GetParam().expression)));
    ASSERT_TRUE(t.type());
    EXPECT_EQ(t.type()->name().toStdString(), GetParam().typeName);
    EXPECT_FALSE(t.isReference());
}

// Whole literals count as int64 and literals with a fraction as float64, and the operand order
// does not matter: 1 + 2.5 and 2.5 + 1 are both float64. An int32 with a float32 gives float32,
// while a * a stays int32.
INSTANTIATE_TEST_SUITE_P(Table, ExpressionTypes,
                         ::testing::Values(TypeCase{"1 + 2.5", "float64"}, TypeCase{"2.5 + 1", "float64"},
                                           TypeCase{"'a' + 1", "string"}, TypeCase{"true + 1", "int64"},
                                           TypeCase{"a < b", "bool"}, TypeCase{"a + b", "float32"},
                                           TypeCase{"a * a", "int32"}, TypeCase{"-a", "int32"}));

TEST(TypeResolution, ConstantsAreLiteralAndConst)
{
    CodegenRun r;
    const TypeRef t = r.generator.resolver()->typeOf(parseExpr(r, QStringLiteral("5")));
    EXPECT_TRUE(t.isLiteral());
    EXPECT_TRUE(t.isConst());
    EXPECT_EQ(t.baseType(), SVT_INT64);
}

TEST(TypeResolution, ComparisonOfTwoUndefinedOperandsNamesTheLeft)
{
    CodegenRun r;
    // Neither name is declared; the call is made for its messages, and its result is dropped.
    r.generator.resolver()->typeOf(parseExpr(r, QStringLiteral("u1 < u2")));
    EXPECT_TRUE(r.errorTexts().contains(QStringLiteral("Left operand is undefined.")));
    EXPECT_FALSE(r.errorTexts().contains(QStringLiteral("Right operand is undefined.")));
}

TEST(TypeResolution, ArrayBoundsFromOneOrTwoValues)
{
    CodegenRun r;
    r.compile(QStringLiteral("program p; var a: array[5] of int32; b: array[2..5] of int32; begin end."));
    ASSERT_TRUE(r.errorTexts().isEmpty());
    Scope *body = r.generator.symbolTable()->globalScope()->lastChild();
    ASSERT_TRUE(body);
    const TypeDesc *a = body->findVariable(QStringLiteral("a"))->typeRef().type();
    const TypeDesc *b = body->findVariable(QStringLiteral("b"))->typeRef().type();
    // A single value is the high bound, with 0 as the low one: array[5] runs from 0 to 5 and has 6
    // elements, while 2..5 has 4.
    EXPECT_EQ(a->lowBound(), 0);
    EXPECT_EQ(a->elementCount(), 6);
    EXPECT_EQ(b->lowBound(), 2);
    EXPECT_EQ(b->elementCount(), 4);
}

struct EvalCase
{
    const char *expression;
    bool ok;
    int count;
    int lastTag;
    double lastValue;
};

class ConstantEvaluation : public ::testing::TestWithParam<EvalCase>
{
};

TEST_P(ConstantEvaluation, GivesTheValuesOrFails)
{
    const EvalCase &c = GetParam();
    CodegenRun r;
    const AST::expr e = parseExpr(r, QString::fromUtf8(c.expression));
    // The list starts with one value: a failure must leave it there, while a success replaces it
    // instead of adding to it, since -5 has to end with a count of 1.
    std::vector<ScriptVariant> values{ScriptVariant(true)};
    ASSERT_EQ(ConstantEvaluator::evaluateList(e, values), c.ok) << c.expression;
    if (!c.ok) {
        EXPECT_EQ(values.size(), 1u) << "the output stays untouched";
        return;
    }
    ASSERT_EQ(static_cast<int>(values.size()), c.count);
    EXPECT_EQ(values.back().type(), c.lastTag);
    EXPECT_DOUBLE_EQ(values.back().toDouble(), c.lastValue);
}

// Addition takes the type of the left operand: 1.5 + 1 is 2.5, but 1 + 1.5 is the int64 2,
// although the resolver calls 1 + 2.5 a float64. In the failing rows the last three fields are not
// read.
INSTANTIATE_TEST_SUITE_P(Table, ConstantEvaluation,
                         ::testing::Values(EvalCase{"-5", true, 1, SVT_INT64, -5}, EvalCase{"-(2.5)", true, 1, SVT_FLOAT64, -2.5},
                                           EvalCase{"(1, 2, 3)", true, 3, SVT_INT64, 3},
                                           EvalCase{"2 * 3", true, 1, SVT_INT64, 6},
                                           EvalCase{"1.5 + 1", true, 1, SVT_FLOAT64, 2.5},
                                           EvalCase{"1 + 1.5", true, 1, SVT_INT64, 2},
                                           EvalCase{"7 div 2", true, 1, SVT_INT64, 3},
                                           EvalCase{"10 / 4", false, 0, 0, 0}, EvalCase{"a + 1", false, 0, 0, 0}));

TEST(ConstantEvaluation, Int64OfAListIsItsLastValue)
{
    CodegenRun r;
    std::int64_t out = 0;
    ASSERT_TRUE(ConstantEvaluator::evaluateInt64(parseExpr(r, QStringLiteral("(1, 2, 3)")), out));
    EXPECT_EQ(out, 3);
    QString text;
    ASSERT_TRUE(ConstantEvaluator::evaluateString(parseExpr(r, QStringLiteral("'abc'")), text));
    EXPECT_EQ(text, QStringLiteral("abc"));
}

TEST(TypeRankings, FollowTheFixedTables)
{
    // The result -1 marks a number without a rank, whereas 0 is a rank of its own. Ranks do not
    // follow the numbers: 10 ranks below 2.
    EXPECT_EQ(TypePromotionOrder::rank(0), 0);
    EXPECT_EQ(TypePromotionOrder::rank(13), 1);
    EXPECT_EQ(TypePromotionOrder::rank(10), 9);
    EXPECT_EQ(TypePromotionOrder::rank(2), 11);
    EXPECT_EQ(TypePromotionOrder::rank(12), 12);
    EXPECT_EQ(TypePromotionOrder::rank(11), -1);
    EXPECT_EQ(TypePromotionOrder::rank(16), -1);
    EXPECT_EQ(TypeBitWidth::width(1), 24);
    EXPECT_EQ(TypeBitWidth::width(2), 48);
    EXPECT_EQ(TypeBitWidth::width(12), 1000);
    EXPECT_EQ(TypeBitWidth::width(13), 0);
}

TEST(AccessCursorResolution, MethodOfTheContextClassWinsOverAGlobalVariable)
{
    CodegenRun r;
    r.compile(QStringLiteral("program p; type c = class v: int32; procedure m(n: int32); end; var m: int32; "
                             "begin end."));
    SymbolTable *symbols = r.generator.symbolTable();
    // Enters the program's scope, so that the names declared in it are in reach. The variable m is
    // then a real rival to the method m, and the context class has to decide.
    symbols->enterScope(symbols->globalScope()->lastChild());
    ClassObj *cls = symbols->findClass(QStringLiteral("c"));
    ASSERT_TRUE(cls);
    AccessCursor cursor(symbols);
    cursor.setContextClass(cls);
    ASSERT_TRUE(cursor.resolve(QStringLiteral("m"), AccessCursor::LookupAll));
    EXPECT_EQ(cursor.kind, AccessCursor::Method);
    AccessCursor field(symbols);
    field.setContextClass(cls);
    ASSERT_TRUE(field.resolve(QStringLiteral("v"), AccessCursor::LookupAll));
    EXPECT_EQ(field.kind, AccessCursor::Value);
    EXPECT_EQ(field.fieldOffset, 0);
    AccessCursor plain(symbols);
    // A cursor that has resolved nothing has no member to enter, and an unknown name gives false
    // as well.
    EXPECT_FALSE(plain.enterMember());
    EXPECT_FALSE(plain.resolve(QStringLiteral("nosuch"), AccessCursor::LookupAll));
}

} // namespace
