#pragma once

// Internal to the parser sources.
#include "script/frontend/parser.h"
#include "script/frontend/parserlimits.h"

namespace PascalLike {

// Counts one open production that can contain itself. When the input goes
// past a bound the parse is abandoned and the guard reports false: the
// production then returns at once, with the lookahead at the end of input.
class Parser::Nest
{
public:
    explicit Nest(Parser &p) : m_p(p)
    {
        ++m_p.m_nesting;
        ++m_p.m_depth;
        if (m_p.m_depth > m_p.m_deepest)
            m_p.m_deepest = m_p.m_depth;
        if (m_p.m_nesting > ParserLimits::maxNesting || m_p.m_depth > ParserLimits::maxDepth)
            m_p.abandon(QStringLiteral("too deeply nested"));
    }
    ~Nest()
    {
        --m_p.m_nesting;
        --m_p.m_depth;
    }
    Nest(const Nest &) = delete;
    Nest &operator=(const Nest &) = delete;
    explicit operator bool() const { return !m_p.m_abandoned; }

private:
    Parser &m_p;
};

} // namespace PascalLike
