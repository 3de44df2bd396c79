// Value semantics of the syntax tree: deep copies, moves that hand the
// subtree over, and operator chains far deeper than recursion can walk.
#include "config/document/datatree.h"
#include "script/tests/astfixture.h"

#include <gtest/gtest.h>

using namespace AST;
using namespace fixture;

namespace {

// The walk is a loop because the chains below are 100000 levels deep. Index 3 of the expr variant
// is binary, so for (a + 1) + b it steps down twice and returns "a". The leftmost operand must be
// a primary holding an ident; with a number or a sign there, boost::get throws.
QString leftmostName(const expr &e)
{
    const expr *at = &e;
    while (at->_expr.which() == 3)
        at = &boost::get<binary>(at->_expr)._left;
    return boost::get<ident>(boost::get<primary>(at->_expr)._expr)._ident;
}

DataTree savedExpr(expr &e) // by reference: a copy would hide a faulty copy
{
    DataTree tree;
    e.serialize(tree, SerialSave | SerialPositions);
    return tree;
}

// Saving gives a snapshot that shares nothing with the nodes, so a tree can be compared with its
// own earlier state.
DataTree savedTree(pascalSource &source)
{
    DataTree tree;
    source.serialize(tree, SerialSave | SerialPositions);
    return tree;
}

TEST(AstValue, DefaultsAndPositionConstructor)
{
    ifst branch;
    EXPECT_EQ(branch._pos.line, -1);
    EXPECT_EQ(branch._pos.block, -1);
    EXPECT_EQ(branch._flags, 0);
    EXPECT_EQ(branch._else._statement.which(), 0);
    switchst sw;
    EXPECT_TRUE(sw._else._statements.isEmpty());
    forst loop(SourcePos(1, 2, 3, 4));
    EXPECT_EQ(loop._pos.charPos, 4);
    EXPECT_FALSE(loop._downto);
    EXPECT_EQ(loop._fromExpr._expr.which(), 0);
    // The type sits behind a wrapper, and get() must give a usable, empty type even on a fresh
    // node.
    onst handler;
    EXPECT_EQ(handler._type.get()._type.which(), 0);
}

// A block index past what a node holds reads as the largest it holds,
// never as another (negative) block.
TEST(AstValue, PositionKeepsABlockPastItsRangeAsTheLargest)
{
    const struct
    {
        // Cutting to 16 bits would read 32768 back as -32768 and 40000 as -25536. At the other
        // end, -5 becomes -1, the value that stands for no block.
        int block, expected;
    } cases[] = {{-1, -1}, {0, 0}, {32767, 32767}, {32768, 32767}, {40000, 32767}, {-5, -1}};
    for (const auto &c : cases) {
        forst loop(SourcePos(c.block, 7, 8, 9));
        // Converting _pos back to SourcePos shows what a reader of the node gets; line and
        // character position must come through untouched.
        const SourcePos back = loop._pos;
        EXPECT_EQ(back.block, c.expected) << c.block;
        EXPECT_EQ(back.line, 7);
        EXPECT_EQ(back.charPos, 9);
    }
}

TEST(AstValue, CopyOfChainIsIndependent)
{
    // The tree is (a + 1) + b, so the copied inner operation is reached by going from the outer
    // binary into its left operand. Changing it there would also change chain if the two shared
    // that node.
    expr chain = sum(sum(variable("a"), number(1)), variable("b"));
    chain._flags = 7;
    expr copy = chain;
    EXPECT_TRUE(savedExpr(copy) == savedExpr(chain)); // every operand, not only the leftmost
    EXPECT_EQ(copy._flags, 7);
    ASSERT_EQ(copy._expr.which(), 3);
    binary &inner = boost::get<binary>(boost::get<binary>(copy._expr)._left._expr);
    boost::get<ident>(boost::get<primary>(inner._left._expr)._expr)._ident = "changed";
    inner._op = BinMinus;
    EXPECT_EQ(leftmostName(chain), "a");
    EXPECT_EQ(leftmostName(copy), "changed");
    EXPECT_EQ(boost::get<binary>(boost::get<binary>(chain._expr)._left._expr)._op, BinPlus);

    // Copy assignment is checked apart from the copy constructor, since one can be right while the
    // other still shares nodes.
    expr assigned;
    assigned = chain;
    EXPECT_TRUE(savedExpr(assigned) == savedExpr(chain));
    EXPECT_EQ(leftmostName(assigned), "a");
    EXPECT_EQ(assigned._flags, 7);
}

TEST(AstValue, CopyOfWholeTreeIsIndependent)
{
    // The snapshot is taken before any copy exists, so the later comparisons show whether a change
    // to copy or assigned reached the original.
    pascalSource original = pascalProgram();
    DataTree before = savedTree(original);
    pascalSource copy = original;
    EXPECT_TRUE(savedTree(copy) == before);

    program &p = boost::get<program>(copy._pascal);
    p._block._compoundst._sequence._statements.clear();
    EXPECT_FALSE(boost::get<program>(original._pascal)._block._compoundst._sequence._statements.isEmpty());
    pascalSource assigned;
    assigned = original;
    boost::get<program>(assigned._pascal)._ident._ident = "Other";
    EXPECT_TRUE(savedTree(original) == before);
    EXPECT_FALSE(savedTree(assigned) == before);
}

TEST(AstValue, MoveHandsTheSubtreeOver)
{
    pascalSource original = pascalProgram();
    DataTree before = savedTree(original);
    pascalSource moved(std::move(original));
    EXPECT_TRUE(savedTree(moved) == before);
    // A moved-from node is left at index 0, empty, rather than in an unknown state, and the same
    // goes for move assignment below.
    EXPECT_EQ(original._pascal.which(), 0);

    pascalSource target;
    target = std::move(moved);
    EXPECT_TRUE(savedTree(target) == before);
    EXPECT_EQ(moved._pascal.which(), 0);

    expr e = sum(variable("a"), variable("b"));
    // The target already holds a number, so the assignment has to replace old content as well as
    // take over the new.
    expr other = number(3);
    other = std::move(e);
    EXPECT_EQ(leftmostName(other), "a");
    EXPECT_EQ(e._expr.which(), 0);
}

TEST(AstValue, VariantAssignmentKeepsPositionAndFlags)
{
    statement s(SourcePos(0, 4, 2, 10));
    s._flags = 3;
    s._statement = gotost(SourcePos(0, 9, 9, 9));
    s._statement = ifst();
    EXPECT_EQ(s._statement.which(), 5);
    EXPECT_EQ(s._pos.line, 4);
    EXPECT_EQ(s._flags, 3);
    EXPECT_THROW(boost::get<gotost>(s._statement), boost::bad_get);
}

TEST(AstValue, KindIndexesFollowTheAlternatives)
{
    // A name's index in kindNames has to equal the variant's index for that class. The names
    // checked sit at or near the end of their lists, so one name too many or too few before them
    // shifts the result.
    EXPECT_EQ(statement::kindNames().size(), 20);
    EXPECT_EQ(statement::kindNames().indexOf("internalfst"), 19);
    EXPECT_EQ(type::kindNames().indexOf("class_type"), 9);
    EXPECT_EQ(decl_part::kindNames().indexOf("uses_part"), 7);
    EXPECT_EQ(constant::kindNames().indexOf("set_construct"), 5);

    statement s;
    s._statement = internalfst();
    EXPECT_EQ(s._statement.which(), 19);
    type t;
    t._type = class_type();
    EXPECT_EQ(t._type.which(), 9);
    constant c;
    c._constant = qint64(1);
    EXPECT_EQ(c._constant.which(), 2);
    c._constant = QStringLiteral("x");
    EXPECT_EQ(c._constant.which(), 4);
}

} // namespace
// A flat chain a + x + x + ... nests through _left as deep as it is long.
TEST(AstValue, LongOperatorChainCopiesMovesAndDies)
{
    // Each round moves the chain into its new left operand, so building takes linear time. Copying
    // it each round would come to about 5 billion operation nodes.
    const int length = 100000;
    expr chain = variable("first");
    for (int i = 0; i < length; ++i)
        chain = sum(std::move(chain), number(i));

    expr copy = chain;
    EXPECT_EQ(leftmostName(copy), "first");
    int depth = 0;
    // The depth is counted with a loop, one binary per round, and must equal the number of sums
    // built.
    for (const expr *at = &copy; at->_expr.which() == 3; at = &boost::get<binary>(at->_expr)._left)
        ++depth;
    EXPECT_EQ(depth, length);

    expr moved(std::move(copy));
    EXPECT_EQ(leftmostName(moved), "first");
    expr assigned;
    assigned = chain;
    // The target already holds a full chain, so this assignment must also dispose of 100000 old
    // levels without recursing through them.
    assigned = std::move(moved);
    unary negation;
    // The chain now hangs below a unary, so at the end of the test it is destroyed from a
    // different kind of parent.
    negation._expr = std::move(chain);
    EXPECT_EQ(leftmostName(negation._expr), "first");
}

// Operations nest through a right operand and through signs as well: each
// dies in the destructor's loop, a primary operand with its parent.
TEST(AstValue, OperationsNestedOnAnySideDie)
{
    const int length = 100000;
    expr right = variable("last");
    for (int i = 0; i < length; ++i)
        right = sum(number(i), std::move(right));
    expr mixed = variable("first");
    // A sum is made when i is a multiple of 3 and a sign otherwise, giving 33334 sums and 66666
    // signs, mixed all the way down. The last i, 99999, is a multiple of 3, so the outermost node
    // is a binary, as checked below; another length could end on a sign.
    for (int i = 0; i < length; ++i)
        mixed = i % 3 ? negated(std::move(mixed)) : sum(number(i), std::move(mixed));
    EXPECT_EQ(right._expr.which(), 3);
    EXPECT_EQ(mixed._expr.which(), 3);
}
