// The statement productions of both forms; only the bodies of IF, FOR and
// WHILE differ between Pascal and Structured Text.
#include "script/frontend/parser.h"

#include "script/frontend/parsernest.h"
#include "script/frontend/parsernodes.h"
#include "script/frontend/tokenkind.h"

namespace PascalLike {

// handOn is passed down unchanged, so that the statements directly inside this BEGIN ... END can
// go to the part sink one by one.
void Parser::Compoundst(AST::compoundst &c, bool handOn)
{
    c = AST::compoundst(pos());
    Expect(Tok::BEGIN);
    Sequence(c._sequence, handOn);
    Expect(Tok::END_);
}

namespace {

// Gives the position held by whichever node the variant contains. The template covers each
// statement kind, so a new kind only needs a _pos; the blank overload is there because blank has
// none.
struct StatementStart : boost::static_visitor<AST::NodePos>
{
    AST::NodePos operator()(const boost::blank &) const { return AST::NodePos(); }
    template <typename Node> AST::NodePos operator()(const Node &node) const { return node._pos; }
};

} // namespace

// Parses statements separated by semicolons and stops at the first other token, which the caller
// must check. Each statement is dropped if empty, handed to the part sink and removed, replaced by
// a stub once the sink has had it early, or simply kept. "a; ; b;" makes four calls of Statement
// and leaves two entries. After a failure nothing more is handed on and the nodes stay in the
// tree.
void Parser::Sequence(AST::sequence &s, bool handOn)
{
    s = AST::sequence(pos());
    // True when this sequence lies inside a statement that an outer Sequence will hand on. The
    // flag is set anew for each statement and put back after it, so inner sequences see the state
    // of their own enclosing statement.
    const bool nested = m_inHandedStatement;
    for (;;) {
        // Parsed in place: appending a finished statement would copy it.
        s._statements.append(AST::statement());
        m_inHandedStatement = nested || (handOn && m_partSink && m_partSink->statement);
        Statement(s._statements.last());
        m_inHandedStatement = nested;
        AST::statement &last = s._statements.last();
        // Empty statements and a semicolon before the end leave no trace.
        if (last._statement.which() == 0) {
            // The reference last is invalid from here on; the code below the branches must not use
            // it.
            s._statements.removeLast();
        } else if (handOn && m_partSink && m_partSink->statement && !m_failed) {
            // The node is destroyed right after the call, so the sink must not hold on to a
            // reference. Removing it keeps the list from growing with the length of the sequence.
            m_partSink->statement(last);
            // nestedStatement below is called without testing m_partSink, because this method
            // raises the nested flag only when a sink exists. Inside a WITH the statements are not
            // handed out early and stay in the tree of the WITH.
            s._statements.removeLast();
        } else if (nested && m_withsOpen == 0 && m_partSink->nestedStatement && !m_failed) {
            // Known by where it starts, which its kind's node holds.
            const AST::NodePos at = boost::apply_visitor(StatementStart(), last._statement);
            // The position was copied out before the node is replaced below. It is set for the
            // sink, and again on the stub, which stands in the tree in place of the statement and
            // is known by its flag and this position.
            last._pos = at;
            // Statement has already put the counter back, so it counts the loops around this
            // statement and not the statement itself.
            m_partSink->nestedStatement(last, m_loopsOpen);
            last = AST::statement();
            last._pos = at;
            last._flags = AST::StmtCompiledAhead;
        }
        if (!la(Tok::semicol))
            break;
        Get();
    }
}

void Parser::Statement(AST::statement &s)
{
    // Clearing the node first means that a missing statement or a refused Nest leaves a blank one,
    // which Sequence then drops.
    s = AST::statement();
    if (!StartOf(StatementStarts))
        return;
    Nest nest(*this);
    if (!nest)
        return;
    auto &v = s._statement;
    const SourcePos at = pos();
    // Labels and assignments can begin with the same tokens as a call, so both look-aheads must
    // come before the PrimaryStarts test, which would take them all as Procst.
    if (labelAhead()) {
        Labelst(placeNode<AST::labelst>(v, at));
        return;
    }
    if (assignmentAhead()) {
        Assignmentst(placeNode<AST::assignmentst>(v, at));
        return;
    }
    if (StartOf(PrimaryStarts)) {
        Procst(placeNode<AST::procst>(v, at));
        return;
    }
    // What is parsed in a loop or a WITH is counted in it, for the part
    // sink's nestedStatement.
    const int loops = m_loopsOpen;
    const int withs = m_withsOpen;
    const int kind = m_la->kind;
    // Each comparison adds 0 or 1. In "WHILE a DO REPEAT x UNTIL b" the count is two higher at x
    // than outside. No case may return from the switch, or the counters would not be restored.
    m_loopsOpen += kind == Tok::FOR || kind == Tok::WHILE || kind == Tok::REPEAT;
    m_withsOpen += kind == Tok::WITH;
    switch (kind) {
    case Tok::BEGIN: Compoundst(placeNode<AST::compoundst>(v, at)); break;
    case Tok::GOTO: Gotost(placeNode<AST::gotost>(v, at)); break;
    case Tok::CASE: Switchst(placeNode<AST::switchst>(v, at)); break;
    case Tok::IF_: Ifst(placeNode<AST::ifst>(v, at)); break;
    case Tok::FOR: Forst(placeNode<AST::forst>(v, at)); break;
    case Tok::WHILE: Whilest(placeNode<AST::whilest>(v, at)); break;
    case Tok::REPEAT: Repeatst(placeNode<AST::repeatst>(v, at)); break;
    case Tok::WITH: Withst(placeNode<AST::withst>(v, at)); break;
    case Tok::TRY: Tryst(placeNode<AST::tryst>(v, at)); break;
    case Tok::RAISE_: Raisest(placeNode<AST::raisest>(v, at)); break;
    case Tok::INHERITED: Inheritedst(placeNode<AST::inheritedst>(v, at)); break;
    case Tok::READ:
    case Tok::READLN: Readst(placeNode<AST::readst>(v, at)); break;
    case Tok::WRITE:
    case Tok::WRITELN: Writest(placeNode<AST::writest>(v, at)); break;
    case Tok::STR: Strst(placeNode<AST::strst>(v, at)); break;
    case Tok::ON: Onst(placeNode<AST::onst>(v, at)); break;
    // Takes BREAK, CONTINUE, EXIT and RETURN. A token such as NOT or MINUS also gets here, since
    // StatementStarts includes the expression starts, and is reported as error 192.
    default: Internalfst(placeNode<AST::internalfst>(v, at)); break;
    }
    m_loopsOpen = loops;
    m_withsOpen = withs;
}

void Parser::Labelst(AST::labelst &l)
{
    Ident(l._ident);
    Expect(Tok::colon);
}

void Parser::Procst(AST::procst &p)
{
    PrimaryExpr(p._primary);
}

void Parser::Gotost(AST::gotost &g)
{
    Expect(Tok::GOTO);
    // Noted before Expect, because afterwards m_t is the number only if there was one.
    const bool hasNumber = la(Tok::intcon);
    Expect(Tok::intcon);
    if (!hasNumber)
        return;
    // The leading decimal digits; a label number beyond int is reported.
    const QString text = tokenText(m_t, 0, false);
    // Wider than int, so the step times ten cannot overflow before the test. For "2147483648" the
    // last digit takes 214748364 to 2147483648, which is over the limit, so the error is reported
    // and the label becomes 0.
    qint64 value = 0;
    // isDigit also accepts digits of other scripts; the test below 128 keeps only 0 to 9, for
    // which the subtraction gives the right value.
    for (int i = 0; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        if (value > 0x7FFFFFFF) {
            reportAt(m_t, QStringLiteral("invalid number"));
            value = 0;
            break;
        }
    }
    g._iconst = int(value);
}

void Parser::Switchst(AST::switchst &s)
{
    Expect(Tok::CASE);
    Expr(s._case);
    Expect(Tok::OF);
    Case_list(s._case_list);
    // A semicolon before ELSE has already been consumed by Case_list. Either ELSE or OTHERWISE
    // opens the default branch, and either END or END_CASE closes the statement in both forms.
    if (la(Tok::ELSE) || la(Tok::OTHERWISE)) {
        Get();
        Sequence(s._else);
    }
    if (la(Tok::END_) || la(Tok::END_CASE))
        Get();
    else
        SynErr(185);
}

void Parser::Case_list(QList<AST::case_list_elem> &list)
{
    list.append(AST::case_list_elem());
    Case_list_elem(list.last());
    // A semicolon adds an element only if an expression follows, so repeated semicolons, or one
    // before ELSE or END, leave no empty element.
    while (la(Tok::semicol)) {
        Get();
        if (StartOf(ExpressionStarts)) {
            list.append(AST::case_list_elem());
            Case_list_elem(list.last());
        }
    }
}

void Parser::Case_list_elem(AST::case_list_elem &e)
{
    e = AST::case_list_elem();
    // Case labels are values, never named items: "c1:" ends the labels.
    ExprList(e._expr_list, false);
    Expect(Tok::colon);
    // Exactly one statement, possibly empty, belongs to the labels. After its semicolon an
    // expression is read as the next label, so several statements need BEGIN ... END.
    Statement(e._statement);
}

// A Structured-Text body: the statements up to the closing keyword, held
// as one compound statement at the position of the construct.
void Parser::wrappedSequence(AST::statement &s, const SourcePos &at)
{
    Sequence(placeNode<AST::compoundst>(s._statement, at)._sequence);
}

void Parser::Ifst(AST::ifst &s)
{
    const SourcePos at = pos();
    if (la(Tok::IF_))
        Get();
    else
        SynErr(186);
    Expr(s._expr);
    Expect(Tok::THEN);
    if (m_structuredText) {
        wrappedSequence(s._if, at);
        if (la(Tok::ELSE)) {
            Get();
            wrappedSequence(s._else, at);
        }
        Expect(Tok::END_IF);
        return;
    }
    // A nested IF takes a following ELSE before this one can look for it: in "IF a THEN IF b THEN
    // x ELSE y" the ELSE belongs to b.
    Statement(s._if);
    if (la(Tok::ELSE)) {
        Get();
        Statement(s._else);
    }
}

void Parser::Forst(AST::forst &s)
{
    const SourcePos at = pos();
    Expect(Tok::FOR);
    Ident(s._ident);
    Expect(Tok::LET);
    Expr(s._fromExpr);
    if (la(Tok::TO_)) {
        Get();
    } else if (la(Tok::DOWNTO)) {
        Get();
        s._downto = true;
    } else {
        SynErr(187);
    }
    Expr(s._toExpr);
    Expect(Tok::DO);
    if (m_structuredText) {
        wrappedSequence(s._statement, at);
        Expect(Tok::END_FOR);
    } else if (StartOf(StatementFollowers)) {
        // Also reached for an empty body, as in "FOR i := 1 TO 3 DO ;", where Statement leaves the
        // node blank.
        Statement(s._statement);
    } else {
        SynErr(188);
    }
}

void Parser::Whilest(AST::whilest &s)
{
    const SourcePos at = pos();
    Expect(Tok::WHILE);
    Expr(s._expr);
    Expect(Tok::DO);
    if (m_structuredText) {
        wrappedSequence(s._statement, at);
        Expect(Tok::END_WHILE);
    } else if (StartOf(StatementFollowers)) {
        Statement(s._statement);
    } else {
        SynErr(189);
    }
}

// UNTIL ends the sequence, so no BEGIN is needed. END_REPEAT is optional and accepted in both
// forms.
void Parser::Repeatst(AST::repeatst &s)
{
    Expect(Tok::REPEAT);
    Sequence(s._sequence);
    Expect(Tok::UNTIL);
    Expr(s._expr);
    if (la(Tok::END_REPEAT))
        Get();
}

void Parser::Withst(AST::withst &s)
{
    Expect(Tok::WITH);
    PrimaryExpr(s._primary);
    Expect(Tok::DO);
    Statement(s._statement);
}

// Both clauses are optional, but EXCEPT must come before FINALLY. The flags tell a clause that is
// present but empty from one that is absent.
void Parser::Tryst(AST::tryst &s)
{
    Expect(Tok::TRY);
    Sequence(s._try);
    if (la(Tok::EXCEPT)) {
        Get();
        s._flags |= AST::TryHasExcept;
        Sequence(s._except);
    }
    if (la(Tok::FINALLY)) {
        Get();
        s._flags |= AST::TryHasFinally;
        Sequence(s._finally);
    }
    Expect(Tok::END_);
}

void Parser::Raisest(AST::raisest &s)
{
    Expect(Tok::RAISE_);
    Expr(s._expr);
}

void Parser::Inheritedst(AST::inheritedst &s)
{
    Expect(Tok::INHERITED);
    Ident(s._ident);
}

void Parser::Readst(AST::readst &s)
{
    if (la(Tok::READ) || la(Tok::READLN)) {
        // Must be read before Get moves the look-ahead past the keyword.
        s._isLn = la(Tok::READLN);
        Get();
    } else {
        SynErr(190);
    }
    Expect(Tok::OPENPAR);
    ExprList(s._expr_list);
    Expect(Tok::CLOSEPAR);
}

void Parser::Writest(AST::writest &s)
{
    if (la(Tok::WRITE) || la(Tok::WRITELN)) {
        s._isLn = la(Tok::WRITELN);
        Get();
    } else {
        SynErr(191);
    }
    Expect(Tok::OPENPAR);
    Write_list(s._write_list);
    Expect(Tok::CLOSEPAR);
}

void Parser::Strst(AST::strst &s)
{
    Expect(Tok::STR);
    Expect(Tok::OPENPAR);
    Write_list(s._write_list);
    Expect(Tok::CLOSEPAR);
}

void Parser::Write_list(AST::write_list &w)
{
    w = AST::write_list(pos());
    for (;;) {
        w._write_params.append(AST::write_param());
        Write_param(w._write_params.last());
        if (!la(Tok::COMMA))
            break;
        Get();
    }
}

// Any number of constants may follow the expression, each after a colon: "x:8:2" gives two.
void Parser::Write_param(AST::write_param &w)
{
    w = AST::write_param(pos());
    Expr(w._expr);
    while (la(Tok::colon)) {
        Get();
        w._constants.append(AST::constant());
        Constant(w._constants.last());
    }
}

// Parsed like any other statement; nothing here checks that it stands in an EXCEPT clause.
void Parser::Onst(AST::onst &s)
{
    Expect(Tok::ON);
    Ident(s._ident);
    Expect(Tok::colon);
    Type(s._type.get());
    Expect(Tok::DO);
    Statement(s._statement);
}

// EXIT and RETURN become the same statement. The keyword is consumed only if it was recognised.
void Parser::Internalfst(AST::internalfst &s)
{
    switch (m_la->kind) {
    case Tok::BREAK: s._type = AST::StmtBreak; break;
    case Tok::CONTINUE: s._type = AST::StmtContinue; break;
    case Tok::EXIT:
    case Tok::RETURN: s._type = AST::StmtExit; break;
    default:
        SynErr(192);
        return;
    }
    Get();
}

} // namespace PascalLike
