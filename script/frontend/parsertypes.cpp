// The type productions of the Pascal form; Structured-Text declarations use
// them too, outside TYPE ... END_TYPE.
#include "script/frontend/parser.h"

#include "script/frontend/parsernest.h"
#include "script/frontend/parsernodes.h"
#include "script/frontend/tokenkind.h"

namespace PascalLike {

// Reads any type and is the point through which arrays, sets, files and pointers recurse for their
// element type. Each level therefore holds its own Nest guard; if that refuses, t stays untouched
// and no token is read.
void Parser::Type(AST::type &t)
{
    Nest nest(*this);
    if (!nest)
        return;
    t = AST::type(pos());
    auto &v = t._type;
    if (StartOf(IdentStarts)) {
        Simple_type(placeNode<AST::simple_type>(v, pos()));
        return;
    }
    switch (m_la->kind) {
    case Tok::ARRAY: Array_type(placeNode<AST::array_type>(v, pos())); break;
    case Tok::CLASS: Class_type(placeNode<AST::class_type>(v, pos())); break;
    case Tok::FILE: File_type(placeNode<AST::file_type>(v, pos())); break;
    case Tok::FUNCTION:
    case Tok::PROCEDURE: Function_type(placeNode<AST::function_type>(v, pos())); break;
    case Tok::RECORD: Record_type(placeNode<AST::class_type>(v, pos())); break;
    case Tok::SET: Set_type(placeNode<AST::set_type>(v, pos())); break;
    case Tok::CIRCUM: Pointer_type(placeNode<AST::pointer_type>(v, pos())); break;
    case Tok::OPENPAR: Enum_type(placeNode<AST::enum_type>(v, pos())); break;
    case Tok::LEFT_BRACKET: Subrange_type(placeNode<AST::subrange_type>(v, pos())); break;
    default: SynErr(193); break;
    }
}

void Parser::Simple_type(AST::simple_type &s)
{
    Ident(s._ident);
}

void Parser::Array_type(AST::array_type &a)
{
    Expect(Tok::ARRAY);
    Expect(Tok::LEFT_BRACKET);
    for (;;) {
        // Several dimensions stay in one node: "ARRAY [1..3, 5] OF" gives a single array_type with
        // two ranges. Every range carries the position of the array, not its own.
        a._array_ranges.append(AST::array_range(a._pos));
        Array_range(a._array_ranges.last());
        if (!la(Tok::COMMA))
            break;
        Get();
    }
    Expect(Tok::RIGHT_BRACKET);
    Expect(Tok::OF);
    Type(a._type);
}

// The first expression is parsed before it is known which bound it is. "1..3" stores 1 as low and
// 3 as high, while a lone "5" is stored as the high bound and _hasLow is not set.
void Parser::Array_range(AST::array_range &r)
{
    AST::expr bound;
    Expr(bound);
    if (la(Tok::dotdot)) {
        Get();
        r._boundLow = std::move(bound);
        r._hasLow = true;
        Expr(r._boundHigh);
    } else {
        r._boundHigh = std::move(bound);
    }
}

void Parser::Record_type(AST::class_type &c)
{
    recordType(c, Tok::END_);
}

// RECORD declarations closer: a class of one public section at no position.
void Parser::recordType(AST::class_type &c, int closer)
{
    Expect(Tok::RECORD);
    c._flags = AST::ClassIsRecord;
    c._sections.append(AST::class_section());
    Var_decls(c._sections.last()._var_decls);
    Expect(closer);
}

// The parent in parentheses is optional. The first section takes the members ahead of any
// visibility keyword and is added even if there are none.
void Parser::Class_type(AST::class_type &c)
{
    Expect(Tok::CLASS);
    if (la(Tok::OPENPAR)) {
        Get();
        Ident(c._parent);
        Expect(Tok::CLOSEPAR);
    }
    c._sections.append(AST::class_section(pos()));
    Class_section(c._sections.last());
    Class_sections(c._sections);
    Expect(Tok::END_);
}

// Variables must precede the routine headings. A variable after a heading ends the section, so
// more variables need a new visibility keyword.
void Parser::Class_section(AST::class_section &s)
{
    if (StartOf(IdentStarts))
        Var_decls(s._var_decls);
    while (StartOf(RoutineHeadingStarts)) {
        s._proc_fwd_decls.append(AST::proc_def(pos()));
        Proc_fwd_decl(s._proc_fwd_decls.last());
    }
}

void Parser::Class_sections(QList<AST::class_section> &sections)
{
    visibilitySections(sections, &Parser::Class_section);
}

// { ( PUBLIC | PROTECTED | PRIVATE ) section }, for both forms of class.
void Parser::visibilitySections(QList<AST::class_section> &sections, SectionFn section)
{
    for (;;) {
        int visibility;
        if (la(Tok::PUBLIC))
            visibility = AST::VisPublic;
        else if (la(Tok::PROTECTED))
            visibility = AST::VisProtected;
        else if (la(Tok::PRIVATE))
            visibility = AST::VisPrivate;
        else
            return;
        // Added before Get, so the position is that of the keyword. A repeated keyword opens
        // another section and is not merged with the earlier one: two PRIVATE parts give two
        // sections.
        sections.append(AST::class_section(pos()));
        sections.last()._flags = visibility;
        Get();
        (this->*section)(sections.last());
    }
}

void Parser::Set_type(AST::set_type &s)
{
    Expect(Tok::SET);
    Expect(Tok::OF);
    Type(s._type);
}

void Parser::File_type(AST::file_type &f)
{
    Expect(Tok::FILE);
    Expect(Tok::OF);
    Type(f._type);
}

void Parser::Pointer_type(AST::pointer_type &p)
{
    Expect(Tok::CIRCUM);
    Type(p._type);
}

// The items are read by the general expression list, so each enumerator is held as an expression
// and not as a bare identifier.
void Parser::Enum_type(AST::enum_type &e)
{
    Expect(Tok::OPENPAR);
    ExprList(e._expr_list);
    Expect(Tok::CLOSEPAR);
}

// Unlike an array range, this needs both bounds: a missing ".." is an error and not a lone high
// bound.
void Parser::Subrange_type(AST::subrange_type &s)
{
    Expect(Tok::LEFT_BRACKET);
    Expr(s._boundLow);
    Expect(Tok::dotdot);
    Expr(s._boundHigh);
    Expect(Tok::RIGHT_BRACKET);
}

void Parser::Function_type(AST::function_type &f)
{
    if (la(Tok::PROCEDURE)) {
        f._isProcedure = true;
        Get();
    } else if (la(Tok::FUNCTION)) {
        Get();
    } else {
        // Not reached from Type, which comes here only on one of the two keywords; it guards other
        // callers.
        SynErr(194);
    }
}

} // namespace PascalLike
