// The Pascal top level (PROGRAM and UNIT), blocks, declaration sections
// and routine headings. Sections, headings and variable declarations are
// shared with the Structured-Text form.
#include "script/frontend/parser.h"

#include "script/frontend/parsernest.h"
#include "script/frontend/parsernodes.h"
#include "script/frontend/tokenkind.h"

namespace PascalLike {

// Replaces m_source and picks the form to parse. Structured Text is chosen by m_structuredText
// before any token is looked at; otherwise the first keyword decides. The closing dot is expected
// here, so Program and Unit stop right before it.
void Parser::Pascal()
{
    m_source = AST::pascalSource(pos());
    auto &v = m_source._pascal;
    if (m_structuredText) {
        StProgram(placeNode<AST::stProgram>(v, pos()));
    } else if (la(Tok::PROGRAM)) {
        Program(placeNode<AST::program>(v, pos()));
        Expect(Tok::dot);
    } else if (la(Tok::UNIT)) {
        Unit(placeNode<AST::unit>(v, pos()));
        Expect(Tok::dot);
    } else {
        SynErr(202);
    }
}

void Parser::Program(AST::program &p)
{
    Expect(Tok::PROGRAM);
    Ident(p._ident);
    Expect(Tok::semicol);
    Block(p._block, true);
}

// The sections are optional but their order is fixed. INTERFACE needs at least one declaration
// part, because declParts tries a part before it tests for more. IMPLEMENTATION may be empty, and
// then its flag stays unset. BEGIN, INITIALIZATION and FINALIZATION share the one END_ at the
// bottom.
void Parser::Unit(AST::unit &u)
{
    Expect(Tok::UNIT);
    Ident(u._ident);
    Expect(Tok::semicol);
    if (la(Tok::INTERFACE)) {
        Get();
        u._flags |= AST::UnitInterface;
        Decl_part_list_forward(u._interface);
    }
    if (la(Tok::IMPLEMENTATION)) {
        Get();
        if (StartOf(DeclPartStarts)) {
            u._flags |= AST::UnitImplementation;
            Decl_part_list(u._implementation);
        }
    }
    if (la(Tok::BEGIN)) {
        Get();
        u._flags |= AST::UnitBegin;
        Sequence(u._begin);
    }
    if (la(Tok::INITIALIZATION)) {
        Get();
        u._flags |= AST::UnitInitialization;
        Sequence(u._initialization);
    }
    if (la(Tok::FINALIZATION)) {
        Get();
        u._flags |= AST::UnitFinalization;
        Sequence(u._finalization);
    }
    Expect(Tok::END_);
}

// Blocks nest through local routines, hence the guard; when it reports false, b is left as it was.
// handOn goes to the declarations and to the compound statement alike.
void Parser::Block(AST::block &b, bool handOn)
{
    Nest nest(*this);
    if (!nest)
        return;
    b = AST::block(pos());
    if (StartOf(DeclPartStarts))
        Decl_part_list(b._decl_part_list, handOn);
    Compoundst(b._compoundst, handOn);
}

void Parser::Decl_part_list(AST::decl_part_list &l, bool handOn)
{
    declParts(l, &Parser::Decl_part, handOn);
}

void Parser::Decl_part_list_forward(AST::decl_part_list &l)
{
    declParts(l, &Parser::Decl_part_forward, false);
}

// Shared loop of both list forms; part parses one declaration part into the element just appended.
// It runs at least once, so a caller for which no declarations are acceptable has to test
// DeclPartStarts first, as Block does.
void Parser::declParts(AST::decl_part_list &l, PartFn part, bool handOn)
{
    l = AST::decl_part_list(pos());
    // A routine inside a part can bring its own block, and so a nested run of this loop. Each run
    // sets m_handingParts for its own parts and puts the outer value back after each one.
    const bool outer = m_handingParts;
    do {
        l._parts.append(AST::decl_part());
        m_handingParts = handOn;
        m_routineHanded = false;
        (this->*part)(l._parts.last());
        m_handingParts = outer;
        // From the first error on the parts stay: that tree is only walked
        // for its symbols. A routine handed piece by piece has been
        // compiled, even after an error.
        if (m_routineHanded) {
            m_routineHanded = false;
            l._parts.removeLast();
        } else if (handOn && m_partSink && m_partSink->declarationPart && !m_failed) {
            // The part leaves the list right after this call, so the sink has to take what it
            // needs from it now. If a CONST and a VAR part are both handed on without error, the
            // list ends up empty.
            m_partSink->declarationPart(l._parts.last());
            l._parts.removeLast();
        }
    } while (StartOf(DeclPartStarts));
}

void Parser::Decl_part(AST::decl_part &d)
{
    d = AST::decl_part();
    if (StartOf(DeclSectionKeywords))
        Decl_part_common(d);
    else if (StartOf(RoutineHeadingStarts))
        Proc_def(placeNode<AST::proc_def>(d._decl_part, pos()));
    else
        SynErr(195);
}

// Unlike Decl_part, a routine here is a heading without a body. It still becomes a proc_def node,
// with _isForward set.
void Parser::Decl_part_forward(AST::decl_part &d)
{
    d = AST::decl_part();
    if (StartOf(DeclSectionKeywords))
        Decl_part_common(d);
    else if (StartOf(RoutineHeadingStarts))
        Proc_fwd_decl(placeNode<AST::proc_def>(d._decl_part, pos()));
    else
        SynErr(198);
}

// Each node is placed at the position of its keyword, which the called production then consumes.
// Decl_part and Decl_part_forward test DeclSectionKeywords first, so a keyword added to that set
// needs a case here or it ends in error 196.
void Parser::Decl_part_common(AST::decl_part &d)
{
    auto &v = d._decl_part;
    switch (m_la->kind) {
    case Tok::LABEL: Label_decl_part(placeNode<AST::label_decl_part>(v, pos())); break;
    case Tok::CONST: Const_def_part(placeNode<AST::const_def_part>(v, pos())); break;
    case Tok::TYPE: Type_def_part(placeNode<AST::type_def_part>(v, pos())); break;
    case Tok::VAR: Var_decl_part(placeNode<AST::var_decl_part>(v, pos())); break;
    case Tok::USES: Uses_part(placeNode<AST::uses_part>(v, pos())); break;
    default: SynErr(196); break;
    }
}

// Reads one or more names separated by commas and consumes the closing semicolon too. Each name is
// appended empty and then filled in place.
void Parser::identList(QList<AST::ident> &idents)
{
    for (;;) {
        idents.append(AST::ident());
        Ident(idents.last());
        if (!la(Tok::COMMA))
            break;
        Get();
    }
    Expect(Tok::semicol);
}

void Parser::Label_decl_part(AST::label_decl_part &l)
{
    Expect(Tok::LABEL);
    identList(l._idents);
}

void Parser::Uses_part(AST::uses_part &u)
{
    Expect(Tok::USES);
    identList(u._idents);
}

void Parser::Const_def_part(AST::const_def_part &c)
{
    Expect(Tok::CONST);
    do {
        c._const_defs.append(AST::const_def(pos()));
        Const_def(c._const_defs.last());
    } while (StartOf(IdentStarts));
}

// The type is optional: both "c = 5;" and "c: Integer = 5;" are accepted, and the first leaves
// _type as it was built.
void Parser::Const_def(AST::const_def &c)
{
    Ident(c._ident);
    if (la(Tok::colon)) {
        Get();
        Type(c._type);
    }
    Expect(Tok::EQ);
    Expr(c._initializer);
    Expect(Tok::semicol);
}

void Parser::Type_def_part(AST::type_def_part &t)
{
    Expect(Tok::TYPE);
    do {
        t._type_defs.append(AST::type_def(pos()));
        Type_def(t._type_defs.last());
    } while (StartOf(IdentStarts));
}

void Parser::Type_def(AST::type_def &t)
{
    Ident(t._ident);
    Expect(Tok::EQ);
    Type(t._type);
    Expect(Tok::semicol);
}

void Parser::Var_decl_part(AST::var_decl_part &v)
{
    Expect(Tok::VAR);
    Var_decls(v._var_decls);
}

void Parser::Var_decls(QList<AST::var_decl> &list)
{
    do {
        list.append(AST::var_decl(pos()));
        Var_decl(list.last());
        // The semicolon belongs to the list, not to Var_decl, because Formal_param uses Var_decl
        // as well and the last parameter is followed by a closing parenthesis.
        Expect(Tok::semicol);
    } while (StartOf(IdentStarts));
}

void Parser::Var_decl(AST::var_decl &v)
{
    v._idents.clear();
    v._initializer = AST::expr();
    for (;;) {
        v._idents.append(AST::ident());
        Ident(v._idents.last());
        if (!la(Tok::COMMA))
            break;
        Get();
    }
    Expect(Tok::colon);
    Type(v._type);
    // Either token introduces the initializer. As parameters also come through here, this is how a
    // default value such as "n: Integer = 5" is read.
    if (la(Tok::LET) || la(Tok::EQ)) {
        Get();
        Expr(v._initializer);
    }
    if (la(Tok::OPEN_ANNO))
        Annotation(v._annotation);
}

void Parser::Annotation(AST::annotation &a)
{
    a = AST::annotation(pos());
    Expect(Tok::OPEN_ANNO);
    ExprList(a._expr_list);
    Expect(Tok::CLOSE_ANNO);
}

void Parser::Proc_def(AST::proc_def &p)
{
    Proc_decl(p._proc_decl);
    Expect(Tok::semicol);
    // Forward is assumed until a block is seen, so a routine that fails with error 197 also counts
    // as forward.
    p._isForward = true;
    if (la(Tok::FORWARD)) {
        Get();
        Expect(Tok::semicol);
    } else if (StartOf(BlockStarts)) {
        p._isForward = false;
        if (m_handingParts && m_partSink && m_partSink->routine && !m_failed) {
            // The sink gets p with its heading parsed and calls the closure to parse the body and
            // its semicolon; the result tells it whether the parse has failed. The closure refers
            // to p, which declParts removes afterwards, so it must not be kept beyond this call.
            m_partSink->routine(p, [this, &p] {
                Block(p._block, true);
                Expect(Tok::semicol);
                return m_failed;
            });
            // Set after the sink returns, because parsing the body can run declParts again, and
            // that clears the flag.
            m_routineHanded = true;
        } else {
            Block(p._block);
            Expect(Tok::semicol);
        }
    } else {
        SynErr(197);
    }
    Proc_directives(p._proc_decl);
}

void Parser::Proc_fwd_decl(AST::proc_def &p)
{
    Proc_decl(p._proc_decl);
    Expect(Tok::semicol);
    Proc_directives(p._proc_decl);
    p._isForward = true;
}

// Reads the directives in this order, each with its own semicolon. The flags are added to the
// routine kind, so Proc_decl, which resets the node, has to run first.
void Parser::Proc_directives(AST::proc_decl &d)
{
    if (la(Tok::OVERRIDE)) {
        Get();
        Expect(Tok::semicol);
        d._flags |= AST::ProcOverride;
    }
    if (la(Tok::OVERLOAD)) {
        Get();
        Expect(Tok::semicol);
        d._flags |= AST::ProcOverload;
    }
}

void Parser::Proc_decl(AST::proc_decl &d)
{
    Nest nest(*this);
    if (!nest)
        return;
    d = AST::proc_decl(pos());
    switch (m_la->kind) {
    case Tok::PROCEDURE: d._flags = AST::ProcProcedure; break;
    case Tok::FUNCTION: d._flags = AST::ProcFunction; break;
    case Tok::CONSTRUCTOR: d._flags = AST::ProcConstructor; break;
    case Tok::DESTRUCTOR: d._flags = AST::ProcDestructor; break;
    default: SynErr(199); break;
    }
    // An unknown keyword leaves the flags at 0 and is not consumed.
    if (d._flags)
        Get();
    Ident(d._ident);
    if (la(Tok::dot)) {
        Get();
        // The first name turns out to be the class once a dot follows: "TFoo.Bar" gives _class
        // TFoo and _ident Bar. Ident then refills the moved-from name.
        d._class = std::move(d._ident);
        Ident(d._ident);
    }
    if (la(Tok::OPENPAR))
        Formal_params(d);
    if (la(Tok::colon)) {
        Get();
        Type(d._type);
    }
}

void Parser::Formal_params(AST::proc_decl &d)
{
    const SourcePos paren = pos();
    d._formal_params.clear();
    Expect(Tok::OPENPAR);
    if (la(Tok::CLOSEPAR)) {
        Get();
    } else if (StartOf(FormalParamStarts)) {
        for (;;) {
            // Each parameter carries the position of the opening parenthesis, not its own. One
            // formal_param can hold several names, as in "a, b: Integer".
            d._formal_params.append(AST::formal_param(paren));
            Formal_param(d._formal_params.last());
            if (!la(Tok::semicol))
                break;
            Get();
        }
        Expect(Tok::CLOSEPAR);
    } else {
        SynErr(200);
    }
}

void Parser::Formal_param(AST::formal_param &f)
{
    if (StartOf(VarParamStarts)) {
        if (la(Tok::VAR)) {
            Get();
            f._flags |= AST::ParamByRef;
        }
        if (la(Tok::CONST)) {
            Get();
            f._flags |= AST::ParamConst;
        }
        Var_decl(placeNode<AST::var_decl>(f._formal_param, pos()));
    } else if (StartOf(RoutineHeadingStarts)) {
        // A parameter can itself be a routine heading with parameters, which is why Proc_decl
        // counts its nesting.
        Proc_decl(placeNode<AST::proc_decl>(f._formal_param, pos()));
    } else {
        SynErr(201);
    }
}

} // namespace PascalLike
