/*
 * Computes constant expressions straight from the syntax tree. evaluate and evaluatePrimary call
 * each other down the tree and append their results to a vector, as a list may yield several
 * values; false means that some part is not a constant they handle. The other methods wrap
 * evaluate and convert its result, and leave their output argument untouched on failure.
 */
#include "script/vm/codegen/constantevaluator.h"

#include "script/frontend/parsernodes.h"

#include <boost/variant/get.hpp>

#include <exception>

namespace {

// Accepts literals and lists; any other primary makes the whole expression non-constant. Nested
// lists are flattened into the same vector, and an empty list succeeds without adding a value.
bool evaluatePrimary(std::vector<ScriptVariant> &values, const AST::primary &p)
{
    if (const auto *c = boost::get<AST::constant>(&p._expr)) {
        ScriptVariant v;
        if (const bool *b = boost::get<bool>(&c->_constant))
            v = ScriptVariant(*b);
        else if (const qint64 *i = boost::get<qint64>(&c->_constant))
            v.setValue(static_cast<std::int64_t>(*i), SVT_INT64);
        else if (const double *d = boost::get<double>(&c->_constant))
            v.setValue(*d, SVT_FLOAT64);
        else if (const QString *s = boost::get<QString>(&c->_constant))
            v.setValue(s->toStdString(), SVT_STRING);
        else
            return false;
        values.push_back(v);
        return true;
    }
    if (const auto *list = boost::get<AST::expr_list>(&p._expr)) {
        for (const AST::expr &e : list->_exprs) {
            if (!ConstantEvaluator::evaluate(values, e))
                return false;
        }
        return true;
    }
    return false;
}

// The double stored back into the value's own tag, as the value setter does.
void storeDouble(ScriptVariant &v, double d)
{
    try {
        v.setValue(d, SVT_KEEP);
    } catch (const std::exception &) {
        // A value that cannot take a number keeps what it has.
    }
}

} // namespace

// Works in local vectors and copies to the caller's only after success, so a failed expression
// adds nothing to values.
bool ConstantEvaluator::evaluate(std::vector<ScriptVariant> &values, const AST::expr &e)
{
    if (const auto *p = boost::get<AST::primary>(&e._expr)) {
        std::vector<ScriptVariant> local;
        if (!evaluatePrimary(local, *p))
            return false;
        values.insert(values.end(), local.begin(), local.end());
        return true;
    }
    if (const auto *u = boost::get<AST::unary>(&e._expr)) {
        std::vector<ScriptVariant> local;
        if (!evaluate(local, u->_expr) || local.empty())
            return false;
        // Only the last value is negated: a list of 1 and 2 becomes 1 and -2.
        if (u->_op == AST::UnMinus)
            storeDouble(local.back(), -local.back().toDouble());
        values.insert(values.end(), local.begin(), local.end());
        return true;
    }
    if (const auto *b = boost::get<AST::binary>(&e._expr)) {
        std::vector<ScriptVariant> left;
        std::vector<ScriptVariant> right;
        if (!evaluate(left, b->_left) || !evaluate(right, b->_right) || left.empty() || right.empty())
            return false;
        // An operand that is a list counts with its last value alone, so (1, 2) + (3, 4) computes
        // 2 + 4 and adds the single value 6.
        const double x = left.back().toDouble();
        const double y = right.back().toDouble();
        double r = 0;
        switch (b->_op) {
        case AST::BinPlus: r = x + y; break;
        case AST::BinMinus: r = x - y; break;
        case AST::BinMul: r = x * y; break;
        case AST::BinDiv: r = x / y; break;
        default: return false;
        }
        // The copy supplies the type tag, so the result has the left operand's type: 2.5 + 1 is
        // stored as float64, while 1 + 2.5 goes back under the int64 tag.
        ScriptVariant result = left.back();
        storeDouble(result, r);
        values.push_back(result);
        return true;
    }
    return false;
}

// Takes the last value if there are several, and fails on an empty list, which evaluate itself
// accepts.
bool ConstantEvaluator::evaluateValue(const AST::expr &e, ScriptVariant &out)
{
    std::vector<ScriptVariant> values;
    if (!evaluate(values, e) || values.empty())
        return false;
    out = values.back();
    return true;
}

bool ConstantEvaluator::evaluateInt64(const AST::expr &e, std::int64_t &out)
{
    ScriptVariant v;
    if (!evaluateValue(e, v))
        return false;
    out = v.toInt64();
    return true;
}

bool ConstantEvaluator::evaluateDouble(const AST::expr &e, double &out)
{
    ScriptVariant v;
    if (!evaluateValue(e, v))
        return false;
    out = v.toDouble();
    return true;
}

bool ConstantEvaluator::evaluateString(const AST::expr &e, QString &out)
{
    ScriptVariant v;
    if (!evaluateValue(e, v))
        return false;
    out = QString::fromStdString(v.toString());
    return true;
}

// Unlike evaluateValue this keeps all values and treats an empty list as success; out is replaced,
// not extended.
bool ConstantEvaluator::evaluateList(const AST::expr &e, std::vector<ScriptVariant> &out)
{
    std::vector<ScriptVariant> values;
    if (!evaluate(values, e))
        return false;
    out = std::move(values);
    return true;
}
