#pragma once

// Runs the parser over a text the way the compile driver does and gives the
// tests short roads into the tree it built.
#include "core/compiler/compilermessages.h"
#include "script/frontend/parser.h"
#include "script/frontend/parsernodes.h"
#include "script/frontend/scanner.h"

#include <QString>
#include <QStringList>
#include <boost/variant/get.hpp>

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace fixture {

struct ParseRun
{
    PascalLike::Scanner scanner;
    CompilerMessages messages;
    PascalLike::Parser parser{scanner, messages};

    // Parses text as a whole source, Structured Text when st is set.
    const AST::pascalSource &parse(const QString &text, bool st = false)
    {
        scanner.setText(text);
        parser.setStructuredText(st);
        parser.setBlockIndex(1);
        parser.Parse();
        return parser.source();
    }

    AST::assignmentst assignment(const QString &text)
    {
        AST::assignmentst node;
        scanner.setText(text);
        parser.setBlockIndex(0);
        parser.ParseAssignment(node);
        return node;
    }

    // The statements of a Pascal program whose body is the given text.
    QList<AST::statement> body(const QString &statements, bool st = false)
    {
        if (st) {
            const AST::pascalSource &s = parse(QStringLiteral("PROGRAM p\n") + statements + QStringLiteral("\nEND_PROGRAM"), true);
            return boost::get<AST::stProgram>(s._pascal)._program._block._compoundst._sequence._statements;
        }
        const AST::pascalSource &s = parse(QStringLiteral("program p;\nbegin\n") + statements + QStringLiteral("\nend."));
        return boost::get<AST::program>(s._pascal)._block._compoundst._sequence._statements;
    }

    // Every message as "line:column: text".
    QStringList texts() const
    {
        QStringList out;
        for (const CompilerMessage &m : messages.messages)
            out << m.toString(false);
        return out;
    }

    QString first() const { return messages.messages.isEmpty() ? QString() : messages.messages.first().toString(false); }
};

template <class T, class V>
const T &as(const V &v)
{
    return boost::get<T>(v);
}

inline const AST::primary &primaryOf(const AST::expr &e)
{
    return boost::get<AST::primary>(e._expr);
}

inline const AST::binary &binaryOf(const AST::expr &e)
{
    return boost::get<AST::binary>(e._expr);
}

inline QString identOf(const AST::expr &e)
{
    return boost::get<AST::ident>(primaryOf(e)._expr)._ident;
}

inline const AST::constant &constantOf(const AST::expr &e)
{
    return boost::get<AST::constant>(primaryOf(e)._expr);
}

} // namespace fixture
