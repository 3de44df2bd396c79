#pragma once

#include "core/compiler/sourcepos.h"
#include "script/frontend/ast/pascalsource.h"
#include "script/frontend/token.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class CompilerMessages;

namespace AST {
struct annotation;
struct array_range;
struct array_type;
struct assignmentst;
struct block;
struct case_list_elem;
struct class_section;
struct class_type;
struct compoundst;
struct const_def;
struct const_def_part;
struct constant;
struct decl_part;
struct decl_part_list;
struct enum_type;
struct expr;
struct expr_list;
struct file_type;
struct formal_param;
struct forst;
struct function_type;
struct gotost;
struct ident;
struct ifst;
struct inheritedst;
struct internalexpr;
struct internalfst;
struct label_decl_part;
struct labelst;
struct onst;
struct pointer_type;
struct primary;
struct primary_accessor;
struct proc_decl;
struct proc_def;
struct procst;
struct program;
struct raisest;
struct readst;
struct repeatst;
struct sequence;
struct set_type;
struct simple_type;
struct statement;
struct stProgram;
struct strst;
struct subrange_type;
struct switchst;
struct tryst;
struct type;
struct type_def;
struct type_def_part;
struct unit;
struct uses_part;
struct var_decl;
struct var_decl_part;
struct whilest;
struct withst;
struct write_list;
struct write_param;
struct writest;
} // namespace AST

namespace PascalLike {

class Scanner;

// Turns the scanner's tokens into a syntax tree: recursive descent with one
// token of lookahead and three scans that peek further without consuming
// (named list items, labels, assignments). One operation per production,
// named after it; each fills a node its caller owns.
//
// Syntax errors go to the messages at the offending token; there is no
// recovery, the production that found the error goes on with the next step
// of its rule, so a parse always ends and always leaves a well-formed (maybe
// partial) tree. Input nested or chained beyond ParserLimits is reported
// once and the rest of the text is skipped.
//
// Used by the compile driver on its thread; not reentrant. The scanner and
// the messages are not owned and must outlive the parser.
class Parser
{
public:
    // Lookahead sets; the rows of the table in parsersets.cpp follow this
    // order.
    enum Set {
        IdentStarts,
        RelOps,
        AddOps,
        MulOps,
        ShiftOps,
        InternalOps,
        ConstantStarts,
        PrimaryStarts,
        AccessorStarts,
        ExpressionStarts,
        StatementStarts,
        StatementFollowers, // statement starts and followers
        RoutineHeadingStarts,
        DeclSectionKeywords,
        BlockStarts,
        DeclPartStarts,
        FormalParamStarts,
        VarParamStarts,
        StVarBlocks,
        EndOfInput,
        SetCount
    };

    static constexpr int minErrDist = 2;

    Parser(Scanner &scanner, CompilerMessages &messages);
    ~Parser();
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;

    // Parses the scanner's text as a whole program, unit or Structured-Text
    // source into source(), which is replaced first.
    void Parse();
    // Parses one assignment followed by the end of the text into node.
    void ParseAssignment(AST::assignmentst &node);

    // Set by the compile driver before each parse.
    void setStructuredText(bool on) { m_structuredText = on; }
    bool structuredText() const { return m_structuredText; }
    void setBlockIndex(int index) { m_blockIndex = index; }
    int blockIndex() const { return m_blockIndex; }

    // Takes the pieces of a program's own block once each is parsed whole,
    // while no error has been reported: its declaration parts, then the
    // statements of its main part; each piece then leaves the tree. The
    // compile driver generates a piece's code there, so a long program's
    // tree is never held whole. None by default; the caller keeps the sink
    // while the parser may call it.
    //
    // Inside such a statement, each statement of a nested sequence goes to
    // nestedStatement as soon as it is parsed, with the number of loops
    // around it there, unless a WITH is around it; it then stands in the
    // tree as an empty statement at its position, flagged
    // AST::StmtCompiledAhead. A statement nesting many then never holds
    // the tree of all of them.
    //
    // A routine with a body among those parts goes to routine once its
    // heading is read, with the parse of the rest of it (its body and the
    // semicolon after), which the sink runs once and which tells whether
    // the parse has failed by then. Its own declaration parts and
    // statements meanwhile go to declarationPart and statement, as the
    // block's do, until an error. The routine then leaves the tree whole,
    // even after an error.
    struct PartSink
    {
        std::function<void(const AST::decl_part &)> declarationPart;
        std::function<void(const AST::statement &)> statement;
        std::function<void(const AST::statement &, int loops)> nestedStatement;
        std::function<void(const AST::proc_def &, const std::function<bool()> &parseRest)> routine;
    };
    void setPartSink(const PartSink *sink) { m_partSink = sink; }

    // True when the last parse reported an error: its tree is partial and
    // must not be compiled.
    bool failed() const { return m_failed; }

    // The tree of the last Parse; lives until the next one.
    AST::pascalSource &source() { return m_source; }
    const AST::pascalSource &source() const { return m_source; }

    // Whether kind belongs to the lookahead set.
    static bool inSet(Set set, int kind);

private:
    class Nest;

    // Basic steps.
    void Get();
    void Expect(int kind);
    bool StartOf(Set set) const { return inSet(set, m_la->kind); }
    bool la(int kind) const { return m_la->kind == kind; }
    void SynErr(int n);
    void start();
    SourcePos pos() const;
    static QString tokenText(const Token *t, int trim, bool dropUnderscores);
    // An identifier's text, sharing the characters of the same name met
    // shortly before: a tree holds a name per use, and a statement uses
    // few names, mostly again and again.
    QString name(const Token *t);
    void forgetNames();
    qint64 number(const Token *t, int base, int skip);
    double realNumber(const Token *t);
    void reportAt(const Token *t, const QString &text);
    void abandon(const QString &text);

    // Scans ahead without consuming.
    bool namedItemAhead();
    bool labelAhead();
    bool assignmentAhead();

    // Expressions (parserexpressions.cpp).
    using TermFn = void (Parser::*)(AST::expr &);
    using OpFn = int (Parser::*)();
    void chain(AST::expr &e, Set ops, TermFn term, OpFn op);
    void Expr(AST::expr &e);
    void AddExpr(AST::expr &e);
    void MulExpr(AST::expr &e);
    void ShiftExpr(AST::expr &e);
    int RelOp();
    int AddOp();
    int MulOp();
    int BinaryOp();
    void SimpleExpr(AST::expr &e);
    void Primary(AST::expr &e);
    void PrimaryExpr(AST::primary &p);
    void Internalexpr(AST::internalexpr &n);
    void Primary_accessor(AST::primary_accessor &a);
    void IdentRW(AST::ident &id);
    void Ident(AST::ident &id);
    void Constant(AST::constant &c);
    void CString(QString &text);
    void ExprList(AST::expr_list &list, bool namedItems = true);
    void Assignmentst(AST::assignmentst &a);

    // Statements (parserstatements.cpp).
    // handOn: the statements go to the part sink (a program's main part).
    void Compoundst(AST::compoundst &c, bool handOn = false);
    void Sequence(AST::sequence &s, bool handOn = false);
    void Statement(AST::statement &s);
    void Labelst(AST::labelst &l);
    void Procst(AST::procst &p);
    void Gotost(AST::gotost &g);
    void Switchst(AST::switchst &s);
    void Case_list(QList<AST::case_list_elem> &list);
    void Case_list_elem(AST::case_list_elem &e);
    void Ifst(AST::ifst &s);
    void Forst(AST::forst &s);
    void Whilest(AST::whilest &s);
    void Repeatst(AST::repeatst &s);
    void Withst(AST::withst &s);
    void Tryst(AST::tryst &s);
    void Raisest(AST::raisest &s);
    void Inheritedst(AST::inheritedst &s);
    void Readst(AST::readst &s);
    void Writest(AST::writest &s);
    void Strst(AST::strst &s);
    void Write_list(AST::write_list &w);
    void Write_param(AST::write_param &w);
    void Onst(AST::onst &s);
    void Internalfst(AST::internalfst &s);
    void wrappedSequence(AST::statement &s, const SourcePos &at);

    // Declarations and the Pascal top level (parserdeclarations.cpp).
    void Pascal();
    void Program(AST::program &p);
    void Unit(AST::unit &u);
    // handOn: the pieces go to the part sink (a program's block only).
    void Block(AST::block &b, bool handOn = false);
    void Decl_part_list(AST::decl_part_list &l, bool handOn = false);
    void Decl_part_list_forward(AST::decl_part_list &l);
    using PartFn = void (Parser::*)(AST::decl_part &);
    void declParts(AST::decl_part_list &l, PartFn part, bool handOn);
    void Decl_part(AST::decl_part &d);
    void Decl_part_forward(AST::decl_part &d);
    void Decl_part_common(AST::decl_part &d);
    void Label_decl_part(AST::label_decl_part &l);
    void Uses_part(AST::uses_part &u);
    void identList(QList<AST::ident> &idents);
    void Const_def_part(AST::const_def_part &c);
    void Const_def(AST::const_def &c);
    void Type_def_part(AST::type_def_part &t);
    void Type_def(AST::type_def &t);
    void Var_decl_part(AST::var_decl_part &v);
    void Var_decls(QList<AST::var_decl> &list);
    void Var_decl(AST::var_decl &v);
    void Annotation(AST::annotation &a);
    void Proc_def(AST::proc_def &p);
    void Proc_fwd_decl(AST::proc_def &p);
    void Proc_directives(AST::proc_decl &d);
    void Proc_decl(AST::proc_decl &d);
    void Formal_params(AST::proc_decl &d);
    void Formal_param(AST::formal_param &f);

    // Types (parsertypes.cpp).
    void Type(AST::type &t);
    void Simple_type(AST::simple_type &s);
    void Array_type(AST::array_type &a);
    void Array_range(AST::array_range &r);
    void Record_type(AST::class_type &c);
    void recordType(AST::class_type &c, int closer);
    void Class_type(AST::class_type &c);
    void Class_section(AST::class_section &s);
    void Class_sections(QList<AST::class_section> &sections);
    using SectionFn = void (Parser::*)(AST::class_section &);
    void visibilitySections(QList<AST::class_section> &sections, SectionFn section);
    void Set_type(AST::set_type &s);
    void File_type(AST::file_type &f);
    void Pointer_type(AST::pointer_type &p);
    void Enum_type(AST::enum_type &e);
    void Subrange_type(AST::subrange_type &s);
    void Function_type(AST::function_type &f);

    // The Structured-Text top level (parserst.cpp).
    void StProgram(AST::stProgram &p);
    void StDecl_part_list(AST::decl_part_list &l);
    void StDecl_part(AST::decl_part &d);
    void StType_def(AST::type_def_part &t);
    void StType(AST::type &t);
    void StRecord_type(AST::class_type &c);
    void StClass_type(AST::class_type &c);
    void StClass_section(AST::class_section &s);
    void StClass_sections(QList<AST::class_section> &sections);
    void StProc_def(AST::proc_def &p);
    void StProc_body(AST::proc_def &p);
    void StVarDecl(AST::var_decl_part &v);
    void StParamDecl(QList<AST::formal_param> &params);
    bool stDeclStart() const;

    Scanner &m_scanner;
    CompilerMessages &m_messages;
    Token m_spare;
    char16_t m_spareText[1] = {0};
    Token *m_t = nullptr;  // the last token
    Token *m_la = nullptr; // the lookahead
    int m_errDist = minErrDist;
    AST::pascalSource m_source;
    // The names met last, in turn (name()); emptied as a parse begins and
    // ends. Held here, not in a table of their own: a table would cost a
    // short program more than it saves.
    QString m_names[8];
    unsigned m_nextName = 0;
    const PartSink *m_partSink = nullptr;
    bool m_structuredText = false;
    // Whether the statement being parsed goes to the part sink, and the
    // loops and WITH statements open within it (nestedStatement).
    bool m_inHandedStatement = false;
    int m_loopsOpen = 0;
    int m_withsOpen = 0;
    // Whether the declaration part being parsed goes to the part sink, and
    // whether the routine just parsed went to it piece by piece.
    bool m_handingParts = false;
    bool m_routineHanded = false;
    int m_blockIndex = 0;

    // Bounds (ParserLimits): productions open now, the depth of the node
    // being built and the deepest one built since a chain began.
    int m_nesting = 0;
    int m_depth = 0;
    int m_deepest = 0;
    bool m_abandoned = false;
    bool m_failed = false;
};

} // namespace PascalLike
