// The Structured-Text top level: TYPE, FUNCTION and FUNCTION_BLOCK units
// followed by an optional PROGRAM, each with its VAR blocks and END_
// keyword.
#include "script/frontend/parser.h"

#include "script/frontend/parsernest.h"
#include "script/frontend/parsernodes.h"
#include "script/frontend/tokenkind.h"

namespace PascalLike {

bool Parser::stDeclStart() const
{
    return la(Tok::FUNCTION) || la(Tok::TYPE) || la(Tok::FUNCTION_BLOCK);
}

// Both parts are optional. Without PROGRAM the method returns with no error and leaves the current
// token to its caller.
void Parser::StProgram(AST::stProgram &p)
{
    if (stDeclStart())
        StDecl_part_list(p._decl_part_list);
    if (!la(Tok::PROGRAM))
        return;
    p._hasProgram = true;
    p._program = AST::proc_def(pos());
    p._program._proc_decl = AST::proc_decl(pos());
    Get();
    Ident(p._program._proc_decl._ident);
    StProc_body(p._program);
    Expect(Tok::END_PROGRAM);
}

// The loop parses a part before it tests for one, so the caller must have seen stDeclStart;
// otherwise StDecl_part reports error 207.
void Parser::StDecl_part_list(AST::decl_part_list &l)
{
    l = AST::decl_part_list(pos());
    do {
        // The empty part goes into the list first and is filled in place, so the finished subtree
        // is not copied.
        l._parts.append(AST::decl_part());
        StDecl_part(l._parts.last());
    } while (stDeclStart());
}

void Parser::StDecl_part(AST::decl_part &d)
{
    d = AST::decl_part();
    if (la(Tok::TYPE))
        StType_def(placeNode<AST::type_def_part>(d._decl_part, pos()));
    else if (la(Tok::FUNCTION) || la(Tok::FUNCTION_BLOCK))
        StProc_def(placeNode<AST::proc_def>(d._decl_part, pos()));
    else
        SynErr(207);
}

// Reads exactly one definition between TYPE and END_TYPE; a further one needs its own TYPE, which
// the loop in StDecl_part_list picks up.
void Parser::StType_def(AST::type_def_part &t)
{
    Expect(Tok::TYPE);
    t._type_defs.append(AST::type_def(pos()));
    AST::type_def &def = t._type_defs.last();
    Ident(def._ident);
    Expect(Tok::colon);
    StType(def._type);
    Expect(Tok::END_TYPE);
}

void Parser::StType(AST::type &t)
{
    // When the guard refuses, t is left as the caller passed it and no token is read.
    Nest nest(*this);
    if (!nest)
        return;
    t = AST::type(pos());
    auto &v = t._type;
    if (StartOf(IdentStarts))
        Simple_type(placeNode<AST::simple_type>(v, pos()));
    else if (la(Tok::ARRAY))
        Array_type(placeNode<AST::array_type>(v, pos()));
    else if (la(Tok::RECORD))
        StRecord_type(placeNode<AST::class_type>(v, pos()));
    else if (la(Tok::CLASS))
        StClass_type(placeNode<AST::class_type>(v, pos()));
    else
        SynErr(205);
}

void Parser::StRecord_type(AST::class_type &c)
{
    recordType(c, Tok::END_RECORD);
}

void Parser::StClass_type(AST::class_type &c)
{
    Expect(Tok::CLASS);
    if (la(Tok::OPEN_ANNO))
        Annotation(c._annotation);
    // Members ahead of the first visibility keyword get this section. It is added even when there
    // are none, so a parsed class has at least one section.
    c._sections.append(AST::class_section(pos()));
    StClass_section(c._sections.last());
    StClass_sections(c._sections);
    Expect(Tok::END_CLASS);
}

// Variables come first, then routines. A variable after a routine ends the section, and the class
// then needs a visibility keyword or END_CLASS. The routines are parsed with their bodies,
// although the list is the one for forward declarations.
void Parser::StClass_section(AST::class_section &s)
{
    if (StartOf(IdentStarts))
        Var_decls(s._var_decls);
    while (la(Tok::FUNCTION) || la(Tok::FUNCTION_BLOCK)) {
        s._proc_fwd_decls.append(AST::proc_def(pos()));
        StProc_def(s._proc_fwd_decls.last());
    }
}

void Parser::StClass_sections(QList<AST::class_section> &sections)
{
    visibilitySections(sections, &Parser::StClass_section);
}

// A FUNCTION_BLOCK is kept as a procedure, having no result type, while a FUNCTION must name one
// after a colon. The declaration is reset here, before StProc_body adds the parameters to it;
// resetting it later would lose them.
void Parser::StProc_def(AST::proc_def &p)
{
    AST::proc_decl &d = p._proc_decl;
    d = AST::proc_decl(pos());
    if (la(Tok::FUNCTION_BLOCK)) {
        d._flags = AST::ProcProcedure;
        Get();
        Ident(d._ident);
        StProc_body(p);
        Expect(Tok::END_FUNCTION_BLOCK);
    } else if (la(Tok::FUNCTION)) {
        d._flags = AST::ProcFunction;
        Get();
        Ident(d._ident);
        Expect(Tok::colon);
        Type(d._type);
        StProc_body(p);
        Expect(Tok::END_FUNCTION);
    } else {
        SynErr(206);
    }
}

// Shared by PROGRAM, FUNCTION and FUNCTION_BLOCK. It stops at the closing keyword, which differs
// between them and is left to the caller to expect.
void Parser::StProc_body(AST::proc_def &p)
{
    p._isForward = false;
    p._block = AST::block(pos());
    AST::decl_part_list &parts = p._block._decl_part_list;
    parts = AST::decl_part_list(pos());
    // The blocks may come in any order and may repeat. Each VAR, VAR_EXTERNAL or VAR_CONST block
    // becomes a declaration part of its own, while the input and output blocks all add to one
    // parameter list in source order.
    while (StartOf(StVarBlocks)) {
        if (la(Tok::VAR) || la(Tok::VAR_EXTERNAL) || la(Tok::VAR_CONST)) {
            parts._parts.append(AST::decl_part());
            StVarDecl(placeNode<AST::var_decl_part>(parts._parts.last()._decl_part, pos()));
        } else {
            StParamDecl(p._proc_decl._formal_params);
        }
    }
    // There is no BEGIN: the statements follow the variable blocks.
    p._block._compoundst = AST::compoundst(pos());
    Sequence(p._block._compoundst._sequence);
}

void Parser::StVarDecl(AST::var_decl_part &v)
{
    // The qualifiers are read in a fixed order, RETAIN before CONST or CONSTANT: "VAR RETAIN
    // CONSTANT" gives VarRetain | VarConstant. Only plain VAR takes them.
    int flags = 0;
    if (la(Tok::VAR)) {
        Get();
        if (la(Tok::RETAIN)) {
            Get();
            flags |= AST::VarRetain;
        }
        if (la(Tok::CONST)) {
            Get();
            flags |= AST::VarConstant;
        }
        if (la(Tok::CONSTANT)) {
            Get();
            flags |= AST::VarConstant;
        }
    } else if (la(Tok::VAR_EXTERNAL)) {
        Get();
        flags = AST::VarExternal;
    } else if (la(Tok::VAR_CONST)) {
        Get();
        flags = AST::VarConstant;
    } else {
        SynErr(203);
    }
    Var_decls(v._var_decls);
    Expect(Tok::END_VAR);
    // The block's flags are added with OR, so flags a declaration already carries are kept.
    for (AST::var_decl &d : v._var_decls)
        d._flags |= flags;
}

// One var_decl serves the whole block: Var_decl empties its names and
// initializer each time, the block's flags stay, and each filled node is
// copied into its formal_param.
void Parser::StParamDecl(QList<AST::formal_param> &params)
{
    // Taken before the keyword is read, so every parameter of the block carries the position of
    // the block and not its own.
    const SourcePos at = pos();
    int paramFlags = 0;
    int varFlags = 0;
    if (la(Tok::VAR_INPUT)) {
        varFlags = AST::VarInput;
    } else if (la(Tok::VAR_OUTPUT)) {
        paramFlags = AST::ParamByRef;
        varFlags = AST::VarOutput;
    } else if (la(Tok::VAR_IN_OUT)) {
        paramFlags = AST::ParamByRef;
        varFlags = AST::VarInput | AST::VarOutput;
    } else {
        SynErr(204);
    }
    // Both are still 0 after error 204, and then the unexpected token is not consumed.
    if (paramFlags || varFlags)
        Get();
    if (la(Tok::RETAIN)) {
        Get();
        varFlags |= AST::VarRetain;
    }
    AST::var_decl decl(at);
    decl._flags = varFlags;
    // At least one declaration is required, and each must end with a semicolon. A formal_param is
    // made per declaration, not per name: "a, b : INT; c : BOOL;" adds two.
    do {
        Var_decl(decl);
        Expect(Tok::semicol);
        params.append(AST::formal_param(at));
        params.last()._flags = paramFlags;
        params.last()._formal_param = decl;
    } while (StartOf(IdentStarts));
    Expect(Tok::END_VAR);
}

} // namespace PascalLike
