// The saved form of syntax tree nodes: key names and order, value encodings,
// variants by name, and documents that survive save, load and save again.
#include "config/document/datatree.h"
#include "script/tests/astfixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace AST;

namespace {

// One serialize member handles both directions, with SerialSave in the flags choosing writing, so
// the node has to be a non-const reference even when it is merely saved. With the default flags
// the document also carries positions.
template <class T>
DataTree saved(T &node, int flags = SerialSave | SerialPositions)
{
    DataTree tree;
    node.serialize(tree, flags);
    return tree;
}

// Save with positions, load into a fresh node with kinds taken from the
// names, save again: the two documents must match.
template <class T>
void expectRoundTrip(T &node)
{
    // SerialLoadKinds alone is enough to read positions back. If the load skipped them, second
    // would lack the l and c keys that first holds and the comparison would fail.
    DataTree first = saved(node);
    T loaded;
    loaded.serialize(first, SerialLoadKinds);
    DataTree second = saved(loaded);
    EXPECT_TRUE(first == second);
    // DataTree equality and inequality are separate operators, so both are checked on the same
    // pair.
    EXPECT_FALSE(first != second);
}

// The fixture holds no state; it gives the typed tests a name to attach to. Each test below runs
// once per class in SavedKinds and sees that class as TypeParam, so a class in the list needs a
// default constructor, a constructor from SourcePos and a serialize that does not throw.
template <class T>
class SavedNode : public ::testing::Test
{
};

using SavedKinds = ::testing::Types<expr, unary, binary, primary, primary_accessor, address_expr, call_expr,
                                    deref_expr, idx_expr, access_expr, ident, expr_list, constant, internalexpr,
                                    annotation, statement, sequence, compoundst, assignmentst, gotost, labelst,
                                    case_list_elem, switchst, ifst, forst, whilest, repeatst, procst, write_param,
                                    write_list, writest, internalfst, type, simple_type, array_range, array_type,
                                    class_section, class_type, const_def, const_def_part, type_def, type_def_part,
                                    var_decl, var_decl_part, formal_param, proc_decl, proc_def, decl_part,
                                    decl_part_list, block, program, stProgram, pascalSource>;
// A class that gains a saved form belongs in SavedKinds. One whose serialize throws belongs in
// KindsWithoutSavedFormThrow further down, since here the exception would fail both typed tests.
TYPED_TEST_SUITE(SavedNode, SavedKinds);

// Positions are asked for here, yet none are written: a line or column of -1 is left out of the
// document, and so are flags of 0.
TYPED_TEST(SavedNode, DefaultNodeSavesNoFlagsOrPosition)
{
    TypeParam node;
    DataTree tree = saved(node);
    EXPECT_FALSE(tree.contains("_flags"));
    EXPECT_FALSE(tree.contains("l"));
    EXPECT_FALSE(tree.contains("c"));
}

TYPED_TEST(SavedNode, PositionAndFlagsRoundTrip)
{
    TypeParam node(SourcePos(2, 3, 7, 40));
    node._flags = 5;
    DataTree tree = saved(node);
    // Classes add their own keys after the shared ones, so the first three keys are compared and
    // the rest ignored. The size is asserted first because a shorter list would make the
    // comparison below misleading.
    ASSERT_GE(tree.keys().size(), 3);
    EXPECT_EQ(tree.keys().mid(0, 3), (QStringList{"_flags", "l", "c"}));
    EXPECT_EQ(tree.value("l").scalar().toInt(), 3);
    EXPECT_EQ(tree.value("c").scalar().toInt(), 7);

    // The loaded node starts at the default position, so the values 3 and 7 can come from nowhere
    // but the document, and block and character position remain at -1.
    TypeParam loaded;
    loaded.serialize(tree, SerialLoadKinds);
    EXPECT_EQ(loaded._flags, 5);
    EXPECT_EQ(loaded._pos.line, 3);
    EXPECT_EQ(loaded._pos.column, 7);
    // Block and character position are not part of the saved form.
    EXPECT_EQ(loaded._pos.block, -1);
    EXPECT_EQ(loaded._pos.charPos, -1);
    expectRoundTrip(node);

    EXPECT_FALSE(saved(node, SerialSave).contains("l"));
}

TEST(SavedForm, ColumnWithoutLineSavesOnlyTheColumn)
{
    // Line and column are each tested against -1 on their own. Here the line is -1 and the column
    // 9, so c appears without l.
    ident node(SourcePos(-1, -1, 9, -1));
    DataTree tree = saved(node);
    EXPECT_FALSE(tree.contains("l"));
    EXPECT_EQ(tree.value("c").scalar().toInt(), 9);
}

// Every class with a saved form appears somewhere in these two trees.
TEST(SavedForm, WholeTreesRoundTrip)
{
    pascalSource pascal = fixture::pascalProgram();
    expectRoundTrip(pascal);
    pascalSource st = fixture::structuredText();
    expectRoundTrip(st);

    // A variant member is stored under two keys: the member name holds the content and the name
    // with _type added holds the class name. The loader needs that second key to know which
    // alternative to create.
    DataTree tree = saved(pascal);
    EXPECT_EQ(tree.value("_pascal_type").scalar().toString(), "program");
    EXPECT_EQ(saved(st).value("_pascal_type").scalar().toString(), "stProgram");
    EXPECT_TRUE(tree.value("_pascal").value("_ident").value("_ident").scalar().toString() == "Demo");
}

TEST(SavedForm, LoadingDropsNothingTheSaveHeld)
{
    // expectRoundTrip compares documents with each other, so a member that the save left out would
    // be missing from both and still match. This test looks into the loaded nodes instead.
    pascalSource pascal = fixture::pascalProgram();
    DataTree first = saved(pascal);
    pascalSource loaded;
    loaded.serialize(first, SerialLoadKinds);
    const program &p = boost::get<program>(loaded._pascal);
    const block &b = p._block;
    // The four parts are the constants, types, variables and function that fixture::pascalProgram
    // lists in that order. The indexes used below depend on it, so changing the fixture's list
    // means changing them too.
    ASSERT_EQ(b._decl_part_list._parts.size(), 4);
    EXPECT_EQ(b._decl_part_list._parts[3]._decl_part.which(), 5); // proc_def
    const proc_def &def = boost::get<proc_def>(b._decl_part_list._parts[3]._decl_part);
    EXPECT_EQ(def._proc_decl._flags, ProcFunction | ProcOverload);
    ASSERT_EQ(def._proc_decl._formal_params.size(), 2);
    // The second parameter is the callback, which holds a proc_decl rather than a var_decl.
    EXPECT_EQ(def._proc_decl._formal_params[1]._formal_param.which(), 2);
}

TEST(SavedForm, BinaryKeysAndKindName)
{
    // An expr is a wrapper around its alternative, so the operands and operator sit one level
    // down, under _expr. Positions are switched off to keep l and c out of the key lists.
    expr e = fixture::sum(fixture::number(1), fixture::number(2));
    DataTree tree = saved(e, SerialSave);
    EXPECT_EQ(tree.keys(), (QStringList{"_expr", "_expr_type"}));
    EXPECT_EQ(tree.value("_expr_type").scalar().toString(), "binary");
    EXPECT_EQ(tree.value("_expr").keys(), (QStringList{"_left", "_right", "_op"}));

    unary u;
    u._op = UnMinus;
    EXPECT_EQ(saved(u, SerialSave).keys(), (QStringList{"_expr", "_op"}));
    // Nested nodes get a key even when they are untouched: an empty program still writes _ident
    // and _block.
    program p;
    EXPECT_EQ(saved(p, SerialSave).keys(), (QStringList{"_ident", "_block"}));
}

TEST(SavedForm, ConstantsSaveTheirScalarAndTypeName)
{
    // Each row gives a value, the type name expected beside it, and the QVariant type its scalar
    // must have. The shift by 40 gives 1099511627776, which does not fit in 32 bits, so a detour
    // through int would lose it.
    struct Case
    {
        constant::variant_type value;
        const char *typeName;
        QVariant::Type scalarType;
    };
    const Case cases[] = {
        {constant::variant_type(true), "bool", QVariant::Bool},
        {constant::variant_type(qint64(5)), "int64_t", QVariant::LongLong},
        {constant::variant_type(qint64(1) << 40), "int64_t", QVariant::LongLong},
        {constant::variant_type(2.5), "double", QVariant::Double},
        {constant::variant_type(QStringLiteral("text")), "QString", QVariant::String},
    };
    for (const Case &c : cases) {
        constant node;
        node._constant = c.value;
        DataTree tree = saved(node, SerialSave);
        EXPECT_EQ(tree.keys(), (QStringList{"_constant", "_constant_type"})) << c.typeName;
        EXPECT_EQ(tree.value("_constant_type").scalar().toString(), c.typeName);
        EXPECT_EQ(int(tree.value("_constant").scalar().type()), int(c.scalarType)) << c.typeName;

        // Loading must pick the same alternative again, not merely an equal number: a 5 that came
        // back as a double would fail on which().
        constant loaded;
        loaded.serialize(tree, SerialLoadKinds);
        EXPECT_EQ(loaded._constant.which(), c.value.which()) << c.typeName;
        EXPECT_EQ(saved(loaded, SerialSave).value("_constant").scalar(), tree.value("_constant").scalar())
            << c.typeName;
    }
}

TEST(SavedForm, EmptyMembers)
{
    // An empty name writes no key at all. Loading that document into an ident holding "x" clears
    // it, so a missing key means the empty value and not that the member is left alone.
    ident name;
    DataTree tree = saved(name);
    EXPECT_FALSE(tree.contains("_ident"));
    name._ident = "x";
    name.serialize(tree, SerialLoadKinds);
    EXPECT_TRUE(name._ident.isEmpty());

    // An empty list writes no key, and the default position adds none, so the whole document is
    // empty.
    expr_list list;
    EXPECT_EQ(saved(list).keys(), QStringList());

    // Unlike an empty list, a missing else branch is written: the statement member gets its key
    // although it holds nothing.
    ifst branch;
    DataTree ifTree = saved(branch);
    EXPECT_TRUE(ifTree.contains("_else"));
    EXPECT_EQ(ifTree.keys(), (QStringList{"_expr", "_if", "_else"}));

    internalexpr op;
    EXPECT_TRUE(saved(op).contains("_type"));
}

TEST(SavedForm, ListsSaveInOrderAndLoadingAppends)
{
    // The primary carries a call, an index and a field access. Their order is the order in which
    // they apply to f, so the saved list must keep it.
    primary p = fixture::callWithIndexAndField();
    DataTree tree = saved(p, SerialSave);
    EXPECT_EQ(tree.keys(), (QStringList{"_expr", "_expr_type", "_accessors"}));
    ASSERT_EQ(tree.value("_accessors").size(), 3);
    EXPECT_EQ(tree.value("_accessors").at(0).value("_primary_accessor_type").scalar().toString(), "call_expr");
    EXPECT_EQ(tree.value("_accessors").at(2).value("_primary_accessor_type").scalar().toString(), "access_expr");

    primary loaded;
    loaded.serialize(tree, SerialLoadKinds);
    // Loading a list adds to what the node holds, so reading the same document twice gives 3 + 3 =
    // 6 accessors. Load into a fresh node when the content should be replaced.
    loaded.serialize(tree, SerialLoadKinds);
    EXPECT_EQ(loaded._accessors.size(), 6);
}

TEST(SavedForm, UnknownOrMissingKindNamesLoadNothing)
{
    // The name "statement" is a node class of its own but not an alternative of the statement
    // variant, so it must be turned down like a made-up one. None of these names throws; the
    // variant simply remains at index 0.
    const char *names[] = {"nosuchstatement", "", "statement"};
    for (const char *name : names) {
        DataTree tree;
        tree["_statement"]["_iconst"] = DataTree(3);
        tree["_statement_type"] = DataTree(QString::fromUtf8(name));
        statement s;
        s.serialize(tree, SerialLoadKinds);
        EXPECT_EQ(s._statement.which(), 0) << name;
    }
    // The same content with a proper kind name loads, which shows that the name alone decided the
    // cases above.
    DataTree tree;
    tree["_statement"]["_iconst"] = DataTree(3);
    tree["_statement_type"] = DataTree("gotost");
    statement s;
    s.serialize(tree, SerialLoadKinds);
    ASSERT_EQ(s._statement.which(), 3);
    EXPECT_EQ(boost::get<gotost>(s._statement)._iconst, 3);

    // Without the kinds bit the alternative already held is loaded.
    statement held;
    // The document now says ifst, but flags of 0 make the loader ignore the name. The gotost
    // already in place reads its own key, so _iconst becomes 8 and the index remains 3.
    held._statement = gotost();
    tree["_statement"]["_iconst"] = DataTree(8);
    tree["_statement_type"] = DataTree("ifst");
    held.serialize(tree, 0);
    ASSERT_EQ(held._statement.which(), 3);
    EXPECT_EQ(boost::get<gotost>(held._statement)._iconst, 8);

    // Loading leaves the document it reads as it was.
    DataTree before = tree;
    // This document has none of the keys a pascalSource looks for. Looking them up with
    // operator[], which creates missing entries, would add them to the tree, and the comparison
    // with before would catch that.
    pascalSource empty;
    empty.serialize(tree, SerialLoadKinds);
    EXPECT_TRUE(tree == before);
}

template <class T>
void expectNotDefined(const char *name)
{
    // A class without a saved form must refuse in both directions: the first two modes save, the
    // last two load. The message is the class name followed by "not defined".
    const QString expected = QString::fromUtf8(name) + " not defined";
    const int modes[] = {SerialSave, SerialSave | SerialPositions, SerialLoadKinds, 0};
    for (int flags : modes) {
        T node;
        DataTree tree;
        try {
            node.serialize(tree, flags);
            // ADD_FAILURE records the failure without leaving the function, so the remaining modes
            // are still tried.
            ADD_FAILURE() << name << " serialized with flags " << flags;
        } catch (const std::runtime_error &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), expected);
        }
    }
}

TEST(SavedForm, KindsWithoutSavedFormThrow)
{
    // The class and the text have to be kept in step by hand, since the text is what the message
    // is compared with.
    expectNotDefined<set_construct>("set_construct");
    expectNotDefined<withst>("withst");
    expectNotDefined<tryst>("tryst");
    expectNotDefined<strst>("strst");
    expectNotDefined<readst>("readst");
    expectNotDefined<raisest>("raisest");
    expectNotDefined<inheritedst>("inheritedst");
    expectNotDefined<onst>("onst");
    expectNotDefined<label_decl_part>("label_decl_part");
    expectNotDefined<set_type>("set_type");
    expectNotDefined<file_type>("file_type");
    expectNotDefined<pointer_type>("pointer_type");
    expectNotDefined<subrange_type>("subrange_type");
    expectNotDefined<enum_type>("enum_type");
    expectNotDefined<function_type>("function_type");
    expectNotDefined<unit_spec>("unit_spec");
    expectNotDefined<uses_part>("uses_part");
    expectNotDefined<unit>("unit");
}

TEST(SavedForm, NestedKindWithoutSavedFormAbortsTheSave)
{
    // The sequence holds a gotost, which can be saved, followed by a WITH statement, which cannot.
    // The exception passes through the statement and the sequence unchanged, so its text names
    // withst and not the outer node.
    statement s;
    withst with;
    with._statement._statement = gotost();
    s._statement = with;
    sequence seq;
    seq._statements.append(statement());
    seq._statements[0]._statement = gotost();
    seq._statements.append(s);
    // The tree is declared outside the try block so that its partial content can be examined after
    // the throw. Only the gotost is in the list by then, so a caller that catches this error holds
    // an incomplete document.
    DataTree tree;
    try {
        seq.serialize(tree, SerialSave);
        FAIL() << "saved a WITH statement";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "withst not defined");
    }
    // What was written before the failure stays.
    EXPECT_EQ(tree.value("_statements").size(), 1);

    pascalSource source;
    source._pascal = unit();
    EXPECT_THROW(saved(source), std::runtime_error);

    // A constant as such can be saved, but whether a given one can depends on the alternative it
    // holds.
    constant set;
    set._constant = set_construct();
    try {
        saved(set);
        FAIL() << "saved a set constructor";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "set_construct not defined");
    }
}

} // namespace
