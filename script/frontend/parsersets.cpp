/*
 * Answers whether a token kind belongs to one of the parser's named token sets. The sets are first
 * written as rows of bits over the token kinds, then turned round into one 32-bit word per kind,
 * where bit n stands for set n. The first call of inSet builds that table and later calls only
 * read it. Larger sets take in smaller ones, so the order in which the rows are filled matters.
 */
#include "script/frontend/parser.h"

#include "script/frontend/tokenkind.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace PascalLike {

namespace {

// One row per Parser::Set, over the token kinds 0 to maxKind + 1.
using Row = std::bitset<Tok::maxKind + 2>;

// A kind is used directly as a bit number, so it must lie in 0 to maxKind + 1; bitset::set throws
// for one outside.
Row row(std::initializer_list<int> kinds, std::initializer_list<Row> include = {})
{
    Row r;
    for (const int k : kinds)
        r.set(std::size_t(k));
    for (const Row &other : include)
        r |= other;
    return r;
}

std::array<Row, Parser::SetCount> buildSets()
{
    using namespace Tok;
    std::array<Row, Parser::SetCount> s;
    s[Parser::IdentStarts] = row({ident, DIV, IN, MOD, SHL, SHR});
    s[Parser::RelOps] = row({GT, LT, GE, LE, EQ, NE, C_EQ, C_NEQ});
    s[Parser::AddOps] = row({OR, XOR, PLUS, MINUS, C_OR, C_ORBIN});
    s[Parser::MulOps] = row({AND, DIV, MOD, MUL, DIVR, C_AND, C_ANDBIN, C_MOD});
    s[Parser::ShiftOps] = row({SHL, SHR, C_SHL, C_SHR});
    s[Parser::InternalOps] = row({AND, DEC, INC, HIGH, LOW, OR, XOR, M_ADD, M_CONCAT, M_EQ, M_NE, M_GE, M_GT,
                                  M_LE, M_LT, M_MAX, M_MIN, M_MUL, M_MUX});
    s[Parser::ConstantStarts] = row({string, character, intcon, realcon, bincon, octcon, hexcon, FALSE, TRUE,
                                     LEFT_BRACKET});
    // The included rows are copied as they are now. A row assigned further down would still be all
    // zero and would silently add nothing, so a set must come after every set it includes.
    s[Parser::PrimaryStarts] = row({OPENPAR, AT_SIGN},
                                   {s[Parser::IdentStarts], s[Parser::InternalOps], s[Parser::ConstantStarts]});
    s[Parser::AccessorStarts] = row({dot, CIRCUM, OPENPAR, LEFT_BRACKET});
    s[Parser::ExpressionStarts] = row({NOT, PLUS, MINUS, C_NOT, TILDE}, {s[Parser::PrimaryStarts]});
    s[Parser::StatementStarts] = row({BEGIN, BREAK, CASE, CONTINUE, EXIT, FOR, GOTO, IF_, INHERITED, ON, RAISE_,
                                      REPEAT, RETURN, STR, TRY, WHILE, WITH, READ, READLN, WRITE, WRITELN},
                                     {s[Parser::ExpressionStarts]});
    // Holds all statement starts as well as the tokens that may stand right after an empty
    // statement. Forst and Whilest test it, so both a real body and an empty one pass.
    s[Parser::StatementFollowers] =
        row({semicol, ELSE, END_, EXCEPT, FINALIZATION, FINALLY, INITIALIZATION, OTHERWISE, UNTIL,
             END_FUNCTION_BLOCK, END_FUNCTION, END_IF, END_FOR, END_WHILE, END_CASE, END_PROGRAM},
            {s[Parser::StatementStarts]});
    s[Parser::RoutineHeadingStarts] = row({CONSTRUCTOR, DESTRUCTOR, FUNCTION, PROCEDURE});
    s[Parser::DeclSectionKeywords] = row({CONST, LABEL, TYPE, USES, VAR});
    s[Parser::BlockStarts] = row({BEGIN}, {s[Parser::RoutineHeadingStarts], s[Parser::DeclSectionKeywords]});
    s[Parser::DeclPartStarts] = row({}, {s[Parser::RoutineHeadingStarts], s[Parser::DeclSectionKeywords]});
    s[Parser::FormalParamStarts] = row({CONST, VAR}, {s[Parser::IdentStarts], s[Parser::RoutineHeadingStarts]});
    s[Parser::VarParamStarts] = row({CONST, VAR}, {s[Parser::IdentStarts]});
    s[Parser::StVarBlocks] = row({VAR, VAR_INPUT, VAR_OUTPUT, VAR_IN_OUT, VAR_EXTERNAL, VAR_CONST});
    s[Parser::EndOfInput] = row({EOF_});
    return s;
}

// By token kind, one bit per set holding it: a look-up is one load.
using Membership = std::array<std::uint32_t, Tok::maxKind + 2>;
static_assert(Parser::SetCount <= 32, "one bit per set");

Membership buildMembership()
{
    const std::array<Row, Parser::SetCount> sets = buildSets();
    // Must start at zero, since the loops only add bits. DIV, for example, ends up with the bits
    // of IdentStarts and MulOps and of the sets that include IdentStarts.
    Membership members{};
    for (std::size_t kind = 0; kind < members.size(); ++kind)
        for (std::size_t set = 0; set < sets.size(); ++set)
            if (sets[set][kind])
                members[kind] |= std::uint32_t(1) << set;
    return members;
}

} // namespace

bool Parser::inSet(Set set, int kind)
{
    static const Membership members = buildMembership();
    // The casts turn a negative value into a huge one, so one comparison checks both ends: kind -1
    // becomes 4294967295 and gives false. It also keeps the shift below 32.
    if (unsigned(set) >= unsigned(SetCount) || unsigned(kind) >= members.size())
        return false;
    return (members[std::size_t(kind)] >> set) & 1;
}

} // namespace PascalLike
