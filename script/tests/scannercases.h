#pragma once

#include "script/frontend/scanner.h"
#include "script/frontend/tokenkind.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// What a test expects of one token.
struct Tk
{
    int kind;
    QString value;
    int line;
    int col;
    int charPos;

    bool operator==(const Tk& o) const
    {
        return kind == o.kind && value == o.value && line == o.line && col == o.col && charPos == o.charPos;
    }
};

inline void PrintTo(const Tk& t, std::ostream* os)
{
    *os << PascalLike::tokenKindName(t.kind) << " \"" << t.value.toStdString() << "\" @" << t.line << ":" << t.col
        << " #" << t.charPos;
}

inline Tk describe(const PascalLike::Token* t)
{
    return {t->kind, QString::fromUtf16(t->val, t->valLen), t->line, t->col, t->charPos};
}

// Every token up to and without the end of input; stops after a bounded
// number so that a scanner that never reaches the end fails instead of
// hanging.
inline std::vector<Tk> scanAll(PascalLike::Scanner& scanner, const QString& text, int limit = 10000)
{
    scanner.setText(text);
    std::vector<Tk> tokens;
    for (int i = 0; i < limit; ++i) {
        const PascalLike::Token* t = scanner.scan();
        if (t->kind == PascalLike::Tok::EOF_)
            return tokens;
        tokens.push_back(describe(t));
    }
    ADD_FAILURE() << "no end of input after " << limit << " tokens";
    return tokens;
}
