// Declarations, types and the top level of both forms, checked on the tree.
#include "script/tests/parserfixture.h"

#include <gtest/gtest.h>

using namespace AST;
using fixture::as;
using fixture::constantOf;
using fixture::identOf;

namespace {

// Works for a source that parsed as a Pascal program; units and structured text keep their
// declarations in other nodes. The result is a reference into s, so it must not be used after the
// same run parses another text, which replaces the tree.
const QList<decl_part> &programParts(const pascalSource &s)
{
    return as<program>(s._pascal)._block._decl_part_list._parts;
}

// The keyword decides the kind of routine, not the result type: this heading says procedure and
// also gives a result, so the flags stay ProcProcedure while the type is kept. The expected column
// 14 is the parenthesis: "procedure " fills columns 1 to 10 and T.m columns 11 to 13.
TEST(ParserDeclarations, ForwardRoutineWithClassAndParameters)
{
    fixture::ParseRun run;
    const pascalSource &s = run.parse(QStringLiteral(
        "program p;\n"
        "procedure T.m(a: integer; var b: real): integer; forward;\n"
        "begin end."));
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    const proc_def &d = as<proc_def>(programParts(s)[0]._decl_part);
    EXPECT_TRUE(d._isForward);
    EXPECT_EQ(d._proc_decl._class._ident, QStringLiteral("T"));
    EXPECT_EQ(d._proc_decl._ident._ident, QStringLiteral("m"));
    EXPECT_EQ(d._proc_decl._flags, ProcProcedure);
    ASSERT_EQ(d._proc_decl._formal_params.size(), 2);
    // A plain value parameter has no flag at all; var adds ParamByRef.
    EXPECT_EQ(d._proc_decl._formal_params[0]._flags, 0);
    EXPECT_EQ(d._proc_decl._formal_params[1]._flags, ParamByRef);
    // Parameters carry the position of the opening parenthesis.
    EXPECT_EQ(d._proc_decl._formal_params[1]._pos.column, 14);
    EXPECT_EQ(as<simple_type>(d._proc_decl._type._type)._ident._ident, QStringLiteral("integer"));
}

// Directives may follow the body. In f, override and overload come after its end and are still
// added to the flags of the heading already parsed, next to ProcFunction.
TEST(ParserDeclarations, RoutineKindsDirectivesAndBodies)
{
    fixture::ParseRun run;
    const pascalSource &s = run.parse(QStringLiteral(
        "program p;\n"
        "function f(const x: integer; procedure cb): integer; begin f := x end; override; overload;\n"
        "constructor create; begin end;\n"
        "destructor destroy; forward;\n"
        "begin end."));
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    const QList<decl_part> &parts = programParts(s);
    ASSERT_EQ(parts.size(), 3);
    const proc_def &f = as<proc_def>(parts[0]._decl_part);
    // A routine with a body is not forward, whatever directives follow it. destroy below has the
    // forward directive in place of a body.
    EXPECT_FALSE(f._isForward);
    EXPECT_EQ(f._proc_decl._flags, ProcFunction | ProcOverride | ProcOverload);
    EXPECT_EQ(f._proc_decl._formal_params[0]._flags, ParamConst);
    // A routine passed as a parameter is stored as a proc_decl in the formal_param variant, where
    // an ordinary parameter has a var_decl.
    EXPECT_EQ(as<proc_decl>(f._proc_decl._formal_params[1]._formal_param)._ident._ident, QStringLiteral("cb"));
    EXPECT_EQ(f._block._compoundst._sequence._statements.size(), 1);
    EXPECT_EQ(as<proc_def>(parts[1]._decl_part)._proc_decl._flags, ProcConstructor);
    EXPECT_EQ(as<proc_def>(parts[2]._decl_part)._proc_decl._flags, ProcDestructor);
    EXPECT_TRUE(as<proc_def>(parts[2]._decl_part)._isForward);
}

TEST(ParserDeclarations, ClassMethodHeadings)
{
    fixture::ParseRun run;
    const pascalSource &s = run.parse(QStringLiteral(
        "program p;\n"
        "type T = class(Base)\n"
        "  x, y: integer;\n"
        "  procedure a(x: integer); function b: integer; procedure c;\n"
        "private\n"
        "  z: real;\n"
        "protected\n"
        "public\n"
        "  procedure d; override;\n"
        "end;\n"
        "begin end."));
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    const type_def &td = as<type_def_part>(programParts(s)[0]._decl_part)._type_defs[0];
    const class_type &c = as<class_type>(td._type._type);
    EXPECT_EQ(c._flags, 0);
    EXPECT_EQ(c._parent._ident, QStringLiteral("Base"));
    // Four sections from three visibility keywords: the members before the first keyword form a
    // section of their own, which counts as public. The protected section has no members and is
    // kept all the same.
    ASSERT_EQ(c._sections.size(), 4);
    const class_section &first = c._sections[0];
    EXPECT_EQ(first._flags, VisPublic);
    ASSERT_EQ(first._var_decls.size(), 1);
    EXPECT_EQ(first._var_decls[0]._idents.size(), 2);
    // The three headings a, b and c pass from parameters without a result, to a result without
    // parameters, to neither. The counts below therefore fail if a heading keeps the parameters or
    // the result type of the one before it.
    ASSERT_EQ(first._proc_fwd_decls.size(), 3);
    EXPECT_EQ(first._proc_fwd_decls[0]._proc_decl._formal_params.size(), 1);
    // Alternative 0 of the type variant means that no type was given; 1 is a simple_type, a type
    // referred to by its name.
    EXPECT_EQ(first._proc_fwd_decls[0]._proc_decl._type._type.which(), 0);
    EXPECT_EQ(first._proc_fwd_decls[1]._proc_decl._formal_params.size(), 0);
    EXPECT_EQ(first._proc_fwd_decls[1]._proc_decl._type._type.which(), 1);
    EXPECT_EQ(first._proc_fwd_decls[2]._proc_decl._formal_params.size(), 0);
    EXPECT_EQ(first._proc_fwd_decls[2]._proc_decl._type._type.which(), 0);
    for (const proc_def &m : first._proc_fwd_decls)
        EXPECT_TRUE(m._isForward);
    // Sections stay in source order, so index 1 is private, 2 protected and 3 the public one
    // written out at the end.
    EXPECT_EQ(c._sections[1]._flags, VisPrivate);
    EXPECT_EQ(c._sections[2]._flags, VisProtected);
    EXPECT_EQ(c._sections[3]._flags, VisPublic);
    EXPECT_EQ(c._sections[3]._proc_fwd_decls[0]._proc_decl._flags, ProcProcedure | ProcOverride);
}

// One definition for each type kind, checked by its index in defs. The eight definitions share a
// single type keyword and so end up in one type_def_part; a definition put in the middle shifts
// the indexes used below.
TEST(ParserDeclarations, TypeKindsWithoutASavedForm)
{
    fixture::ParseRun run;
    const pascalSource &s = run.parse(QStringLiteral(
        "program p;\n"
        "type\n"
        "  P = ^integer;\n"
        "  E = (red, green, blue);\n"
        "  R = [1..10];\n"
        "  S = set of E;\n"
        "  F = file of integer;\n"
        "  G = procedure;\n"
        "  A = array [1..3, n] of real;\n"
        "  Q = record a: integer; b, c: real; end;\n"
        "begin end."));
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    const QList<type_def> &defs = as<type_def_part>(programParts(s)[0]._decl_part)._type_defs;
    ASSERT_EQ(defs.size(), 8);
    EXPECT_EQ(as<simple_type>(as<pointer_type>(defs[0]._type._type)._type._type)._ident._ident,
              QStringLiteral("integer"));
    EXPECT_EQ(as<enum_type>(defs[1]._type._type)._expr_list._exprs.size(), 3);
    // The bounds are whole expressions, not plain numbers, so 1 and 10 have to be reached through
    // constantOf.
    const subrange_type &r = as<subrange_type>(defs[2]._type._type);
    EXPECT_EQ(as<qint64>(constantOf(r._boundLow)._constant), 1);
    EXPECT_EQ(as<qint64>(constantOf(r._boundHigh)._constant), 10);
    // set of E refers to E by name: the element type is a simple_type, not a copy of the
    // enumeration defined two lines earlier.
    EXPECT_EQ(as<set_type>(defs[3]._type._type)._type._type.which(), 1);
    EXPECT_EQ(as<file_type>(defs[4]._type._type)._type._type.which(), 1);
    EXPECT_TRUE(as<function_type>(defs[5]._type._type)._isProcedure);
    const array_type &a = as<array_type>(defs[6]._type._type);
    // In array [1..3, n] the first range has both bounds. The second has a single expression,
    // which goes into _boundHigh with _hasLow false, so code reading a range must test _hasLow
    // before it uses _boundLow.
    ASSERT_EQ(a._array_ranges.size(), 2);
    EXPECT_TRUE(a._array_ranges[0]._hasLow);
    EXPECT_FALSE(a._array_ranges[1]._hasLow);
    EXPECT_EQ(identOf(a._array_ranges[1]._boundHigh), QStringLiteral("n"));
    // A range has no position of its own; it takes that of the array type.
    EXPECT_EQ(a._array_ranges[1]._pos, a._pos);
    const class_type &rec = as<class_type>(defs[7]._type._type);
    // A record is a class_type marked ClassIsRecord, with its fields in one section. No visibility
    // keyword opened that section, so it keeps the default position, line -1.
    EXPECT_EQ(rec._flags, ClassIsRecord);
    ASSERT_EQ(rec._sections.size(), 1);
    EXPECT_EQ(rec._sections[0]._pos.line, -1);
    // Declarations are counted, not names: "b, c: real" is one var_decl with two names.
    EXPECT_EQ(rec._sections[0]._var_decls.size(), 2);
}

// Each keyword opens one part, however many entries follow it, so four keywords give four parts.
// Both := and = are accepted before the initial value of a variable, as x and w show.
TEST(ParserDeclarations, SectionsOfAllKinds)
{
    fixture::ParseRun run;
    const pascalSource &s = run.parse(QStringLiteral(
        "program p;\n"
        "uses a, b;\n"
        "label l1, l2;\n"
        "const k = 3; m: integer = k * 2;\n"
        "var x: integer := 1; y, z: real; w: integer = 2;\n"
        "begin end."));
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    const QList<decl_part> &parts = programParts(s);
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(as<uses_part>(parts[0]._decl_part)._idents.size(), 2);
    EXPECT_EQ(as<label_decl_part>(parts[1]._decl_part)._idents.size(), 2);
    const const_def_part &c = as<const_def_part>(parts[2]._decl_part);
    ASSERT_EQ(c._const_defs.size(), 2);
    // An untyped constant leaves the type variant empty; m: integer fills it.
    EXPECT_EQ(c._const_defs[0]._type._type.which(), 0);
    EXPECT_EQ(c._const_defs[1]._type._type.which(), 1);
    const var_decl_part &v = as<var_decl_part>(parts[3]._decl_part);
    ASSERT_EQ(v._var_decls.size(), 3);
    EXPECT_EQ(v._var_decls[0]._initializer._expr.which(), 1);
    // No initializer: the member keeps the default position.
    EXPECT_EQ(v._var_decls[1]._initializer._expr.which(), 0);
    EXPECT_EQ(v._var_decls[1]._initializer._pos.line, -1);
    EXPECT_EQ(v._var_decls[2]._initializer._expr.which(), 1);
    EXPECT_EQ(parts[0]._pos.line, -1);
    EXPECT_EQ(as<uses_part>(parts[0]._decl_part)._pos.line, 2);
}

// The flags of a unit tell which of its parts are there. Each combination is parsed in a fresh
// run, then the fullest one is parsed once more to look into its parts.
TEST(ParserDeclarations, UnitParts)
{
    // cases[1] is used again by index after the loop, so new entries belong behind it.
    const struct
    {
        const char *text;
        int flags;
    } cases[] = {
        {"unit u; end.", 0},
        {"unit u; interface procedure f; implementation procedure f; begin end; begin x := 1 "
         "initialization y := 2 finalization z := 3 end.",
         UnitInterface | UnitImplementation | UnitBegin | UnitInitialization | UnitFinalization},
        // An implementation part without declarations does not count.
        {"unit u; interface var a: integer; implementation end.", UnitInterface},
        {"unit u; implementation const k = 1; end.", UnitImplementation},
    };
    for (const auto &c : cases) {
        fixture::ParseRun run;
        const pascalSource &s = run.parse(QLatin1String(c.text));
        EXPECT_TRUE(run.texts().isEmpty()) << c.text << run.texts().join('\n').toStdString();
        const unit &u = as<unit>(s._pascal);
        EXPECT_EQ(u._ident._ident, QStringLiteral("u"));
        EXPECT_EQ(u._flags, c.flags) << c.text;
    }
    // In this text one end closes the whole unit: the begin part runs up to initialization, and
    // that one up to finalization. Each of the three is expected to hold just its own assignment.
    fixture::ParseRun run;
    const pascalSource &s = run.parse(QLatin1String(cases[1].text));
    const unit &u = as<unit>(s._pascal);
    // In the interface a heading is forward without the directive, since its body follows in the
    // implementation.
    const proc_def &heading = as<proc_def>(u._interface._parts[0]._decl_part);
    EXPECT_TRUE(heading._isForward);
    EXPECT_FALSE(as<proc_def>(u._implementation._parts[0]._decl_part)._isForward);
    EXPECT_EQ(u._begin._statements.size(), 1);
    EXPECT_EQ(u._initialization._statements.size(), 1);
    EXPECT_EQ(u._finalization._statements.size(), 1);
}

// The variable blocks of a function block go two ways: VAR_INPUT becomes formal parameters of the
// routine, VAR becomes a declaration part of its body. Column 19 is where VAR_INPUT starts, after
// FUNCTION_BLOCK in columns 1 to 14 and fb in 16 and 17.
TEST(ParserDeclarations, StructuredTextFunctionBlock)
{
    fixture::ParseRun run;
    const pascalSource &s = run.parse(
        QStringLiteral("FUNCTION_BLOCK fb VAR_INPUT x : INT; END_VAR VAR y : INT; END_VAR y := x; END_FUNCTION_BLOCK"),
        true);
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    const stProgram &st = as<stProgram>(s._pascal);
    // Structured text may consist of declarations alone. Code that reads _program has to look at
    // _hasProgram first.
    EXPECT_FALSE(st._hasProgram);
    const proc_def &fb = as<proc_def>(st._decl_part_list._parts[0]._decl_part);
    EXPECT_FALSE(fb._isForward);
    // A function block has no result type and is flagged as a procedure; there is no flag of its
    // own for it here.
    EXPECT_EQ(fb._proc_decl._flags, ProcProcedure);
    ASSERT_EQ(fb._proc_decl._formal_params.size(), 1);
    const formal_param &param = fb._proc_decl._formal_params[0];
    EXPECT_EQ(param._flags, 0);
    EXPECT_EQ(as<var_decl>(param._formal_param)._flags, VarInput);
    // A parameter block's nodes carry the position of its keyword.
    EXPECT_EQ(param._pos.column, 19);
    EXPECT_EQ(as<var_decl>(param._formal_param)._pos.column, 19);
    EXPECT_EQ(fb._block._decl_part_list._parts.size(), 1);
    EXPECT_EQ(fb._block._compoundst._sequence._statements.size(), 1);
}

// Three parameter blocks with four variables give four formal parameters, and the four other
// blocks stay declaration parts of the body. A qualifier such as RETAIN belongs to the block and
// so reaches each variable in it, a and b alike.
TEST(ParserDeclarations, StructuredTextVariableAndParameterFlags)
{
    fixture::ParseRun run;
    const pascalSource &s = run.parse(QStringLiteral(
        "FUNCTION f : INT\n"
        "VAR_INPUT RETAIN a : INT; b : INT := 3; END_VAR\n"
        "VAR_OUTPUT c : INT; END_VAR\n"
        "VAR_IN_OUT d : INT; END_VAR\n"
        "VAR RETAIN CONST e : INT; END_VAR\n"
        "VAR CONSTANT g : INT; END_VAR\n"
        "VAR_EXTERNAL h : INT; END_VAR\n"
        "VAR_CONST k : INT; END_VAR\n"
        "f := a;\n"
        "END_FUNCTION"),
        true);
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    const proc_def &f = as<proc_def>(as<stProgram>(s._pascal)._decl_part_list._parts[0]._decl_part);
    EXPECT_EQ(f._proc_decl._flags, ProcFunction);
    EXPECT_EQ(f._proc_decl._type._type.which(), 1);
    const QList<formal_param> &params = f._proc_decl._formal_params;
    ASSERT_EQ(params.size(), 4);
    // In the order a, b, c, d: inputs are passed by value, VAR_OUTPUT and VAR_IN_OUT by reference.
    const int paramFlags[] = {0, 0, ParamByRef, ParamByRef};
    // VAR_IN_OUT has no flag of its own; it is VarInput and VarOutput together. Testing for
    // VarInput alone therefore also matches d.
    const int varFlags[] = {VarInput | VarRetain, VarInput | VarRetain, VarOutput, VarInput | VarOutput};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(params[i]._flags, paramFlags[i]) << i;
        EXPECT_EQ(as<var_decl>(params[i]._formal_param)._flags, varFlags[i]) << i;
    }
    // The reused declaration node does not carry an initializer over.
    EXPECT_EQ(as<var_decl>(params[0]._formal_param)._initializer._expr.which(), 0);
    EXPECT_EQ(as<var_decl>(params[1]._formal_param)._initializer._expr.which(), 1);
    // Each name has its own parameter with a var_decl of one name, though a and b come from the
    // same block.
    EXPECT_EQ(as<var_decl>(params[1]._formal_param)._idents.size(), 1);
    const QList<decl_part> &blocks = f._block._decl_part_list._parts;
    ASSERT_EQ(blocks.size(), 4);
    // CONST and CONSTANT after VAR and the single keyword VAR_CONST give the same VarConstant
    // flag. RETAIN and CONST combine in one block.
    const int blockFlags[] = {VarRetain | VarConstant, VarConstant, VarExternal, VarConstant};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(as<var_decl_part>(blocks[i]._decl_part)._var_decls[0]._flags, blockFlags[i]) << i;
}

// Each TYPE ... END_TYPE block is a type_def_part of its own, so the four blocks give four parts.
// The program is not among them: it is stored in _program.
TEST(ParserDeclarations, StructuredTextTypesAndProgram)
{
    fixture::ParseRun run;
    const pascalSource &s = run.parse(QStringLiteral(
        "TYPE point : RECORD x : REAL; y : REAL; END_RECORD END_TYPE\n"
        "TYPE counter : CLASS n : INT;\n"
        "  FUNCTION next : INT next := n; END_FUNCTION\n"
        "PRIVATE m : INT;\n"
        "END_CLASS END_TYPE\n"
        "TYPE list : ARRAY [1..10] OF point END_TYPE\n"
        "TYPE alias : INT END_TYPE\n"
        "PROGRAM main VAR p : point; END_VAR p.x := 1.0; END_PROGRAM"),
        true);
    EXPECT_TRUE(run.texts().isEmpty()) << run.texts().join('\n').toStdString();
    const stProgram &st = as<stProgram>(s._pascal);
    ASSERT_EQ(st._decl_part_list._parts.size(), 4);
    const type_def &point = as<type_def_part>(st._decl_part_list._parts[0]._decl_part)._type_defs[0];
    EXPECT_EQ(as<class_type>(point._type._type)._flags, ClassIsRecord);
    const class_type &counter =
        as<class_type>(as<type_def_part>(st._decl_part_list._parts[1]._decl_part)._type_defs[0]._type._type);
    EXPECT_EQ(counter._flags, 0);
    ASSERT_EQ(counter._sections.size(), 2);
    // _proc_fwd_decls also holds methods written out in full. In a structured text class next has
    // its body in place and is not forward, unlike the headings of a Pascal class.
    ASSERT_EQ(counter._sections[0]._proc_fwd_decls.size(), 1);
    EXPECT_FALSE(counter._sections[0]._proc_fwd_decls[0]._isForward);
    EXPECT_EQ(counter._sections[1]._flags, VisPrivate);
    EXPECT_TRUE(st._hasProgram);
    EXPECT_EQ(st._program._proc_decl._ident._ident, QStringLiteral("main"));
    // A program shares the proc_def node with routines but has neither ProcFunction nor
    // ProcProcedure set.
    EXPECT_EQ(st._program._proc_decl._flags, 0);
    EXPECT_FALSE(st._program._isForward);
    EXPECT_EQ(st._program._block._compoundst._sequence._statements.size(), 1);
}

// After END_PROGRAM nothing may follow, and a VAR block cannot stand in front of PROGRAM at the
// top level. In both cases parsing of the source ends before the text does, hence the same
// message.
TEST(ParserDeclarations, StructuredTextProgramComesLast)
{
    const char *const texts[] = {
        "PROGRAM main x := 1; END_PROGRAM FUNCTION f : INT f := 1; END_FUNCTION",
        "VAR x : INT; END_VAR PROGRAM main END_PROGRAM",
    };
    for (const char *text : texts) {
        fixture::ParseRun run;
        run.parse(QLatin1String(text), true);
        ASSERT_FALSE(run.texts().isEmpty()) << text;
        // The place of the leftover text differs between the two inputs, so the position at the
        // start of the message is not compared.
        EXPECT_TRUE(run.first().endsWith(QStringLiteral("EOF expected"))) << run.first().toStdString();
    }
}

// The leftover x is at column 23: "program p;" fills columns 1 to 10, begin 12 to 16, end 18 to
// 20, and the dot is at 21.
TEST(ParserDeclarations, ProgramFollowedByTextAfterTheDot)
{
    fixture::ParseRun run;
    run.parse(QStringLiteral("program p; begin end. x"));
    EXPECT_EQ(run.texts(), QStringList{QStringLiteral("1:23: EOF expected")});
}

// A failed parse also replaces the tree: after the text x the variant is back at 0, its empty
// alternative, rather than still holding the program parsed before.
TEST(ParserDeclarations, ParseReplacesTheTree)
{
    fixture::ParseRun run;
    run.parse(QStringLiteral("program p; begin end."));
    EXPECT_EQ(run.parser.source()._pascal.which(), 1);
    run.parse(QStringLiteral("x"));
    EXPECT_EQ(run.parser.source()._pascal.which(), 0);
    EXPECT_EQ(run.first(), QStringLiteral("1:1: invalid Pascal"));
    // Every node carries the block index the driver set.
    run.parse(QStringLiteral("program p; begin x := 1 end."));
    const program &p = as<program>(run.parser.source()._pascal);
    EXPECT_EQ(p._pos.block, 1);
    // A node deep in the tree is checked as well as the outermost, since the block index has to
    // reach each position and not just that of the root.
    EXPECT_EQ(as<assignmentst>(p._block._compoundst._sequence._statements[0]._statement)._left._pos.block, 1);
}

// The program's own declaration parts and main statements go to the sink
// as each is parsed, and leave the tree; a routine's nested parts and a
// compound statement's statements stay inside them. From the first error
// on, the pieces stay in the tree.
struct PartSinkCase
{
    // The source text, parsed as Pascal and also used to name the case in failures.
    const char *text;
    // The first name of each part handed on, a routine's with the number
    // of parts it holds; "st/n" for a statement of kind n.
    QStringList handedOn;
    // Declaration parts of the program itself that are still in its tree after the parse, and
    // below it the same for its main statements. For a unit neither number is compared.
    int partsLeft;
    int statementsLeft;
};

TEST(ParserDeclarations, TheProgramsPiecesGoToThePartSinkUntilAnError)
{
    // Kinds in the order of statement::variant_type.
    const int compound = 1;
    const int assignment = 2;
    // arg fills in the kind, so an assignment is written st/2 and a compound statement st/1.
    const QString st = QStringLiteral("st/%1");
    // In the first case the empty statement between the two semicolons is not handed on. In the
    // second the error lies in the body of A, so x has gone but A and z stay, two parts, with the
    // one statement. In the third the faulty assignment and the one after it stay, two statements.
    // A unit hands on nothing.
    const PartSinkCase cases[] = {
        {"program p; var x: int; procedure A; var y: int; begin end; const c = 1;\n"
         "begin x := 1; ; begin x := 2; x := 3 end end.",
         {"x", "A/1", "c", st.arg(assignment), st.arg(compound)}, 0, 0},
        {"program p; var x: int; procedure A; begin y := end; var z: int; begin x := 1 end.", {"x"}, 2, 1},
        {"program p; var x: int; begin x := 1; x := ; x := 2 end.", {"x", st.arg(assignment)}, 0, 2},
        {"unit u; interface var x: int; implementation var y: int; begin x := 1 end.", {}, 0, 0},
    };
    for (const PartSinkCase &c : cases) {
        SCOPED_TRACE(c.text);
        fixture::ParseRun run;
        QStringList handedOn;
        // The parser gets a pointer to the sink, so the sink must exist until the parse is over,
        // and it must be set before parse is called.
        PascalLike::Parser::PartSink sink;
        // Names are copied out during the call, because a part that is handed on does not stay in
        // the tree. Kinds other than variables, routines and constants would add nothing to the
        // list; a new case that uses one needs a branch here.
        sink.declarationPart = [&](const decl_part &part) {
            if (const auto *vars = boost::get<var_decl_part>(&part._decl_part))
                handedOn << vars->_var_decls.first()._idents.first()._ident;
            else if (const auto *def = boost::get<proc_def>(&part._decl_part))
                handedOn << def->_proc_decl._ident._ident + QLatin1Char('/') +
                                QString::number(def->_block._decl_part_list._parts.size());
            else if (const auto *consts = boost::get<const_def_part>(&part._decl_part))
                handedOn << consts->_const_defs.first()._ident._ident;
        };
        sink.statement = [&](const statement &s) { handedOn << st.arg(s._statement.which()); };
        run.parser.setPartSink(&sink);
        const pascalSource &s = run.parse(QString::fromUtf8(c.text));
        EXPECT_EQ(handedOn, c.handedOn);
        // The pointer form of boost::get gives null for another alternative, so the unit case
        // passes over these counts.
        if (const auto *p = boost::get<program>(&s._pascal)) {
            EXPECT_EQ(p->_block._decl_part_list._parts.size(), c.partsLeft);
            EXPECT_EQ(p->_block._compoundst._sequence._statements.size(), c.statementsLeft);
        }
    }
}

} // namespace
