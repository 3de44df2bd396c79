/*
 * Replaces the script compiler in tests by a scanner built on one regular expression. Creating the
 * factory installs it and destroying it installs none, so it has to live as long as the code under
 * test asks for compilers. Each compiler writes its counts and modes back into the factory that
 * made it, where a test reads them.
 */
#pragma once

#include "config/script/scriptcompilerfactory.h"

#include <QRegularExpression>
#include <QSet>

// A stand-in for the script compiler's scanner: identifiers, numbers,
// quoted strings, a few keywords and single-character operators. It counts
// the compilers made and the texts scanned, so tests see the cache at work.
class FakeCompilerFactory : public ScriptCompilerFactory
{
public:
    int compilersMade = 0;
    int textsScanned = 0;
    QList<int> modesUsed;

    FakeCompilerFactory() { install(this); }
    ~FakeCompilerFactory() override { install(nullptr); }

    std::unique_ptr<ScriptCompilerSeam> createCompiler() override
    {
        ++compilersMade;
        return std::make_unique<Compiler>(*this);
    }

private:
    class Compiler : public ScriptCompilerSeam
    {
    public:
        // Holds a plain reference, so the factory must outlive the compilers it hands out.
        explicit Compiler(FakeCompilerFactory& factory) : factory_(factory) {}
        void setMode(int mode) override { mode_ = mode; }
        void tokenize(const QString& text, QList<TokenInfo>& tokens) override
        {
            // The mode is noted for each scan, not when it is set, so modesUsed always has
            // textsScanned entries.
            factory_.modesUsed.append(mode_);
            ++factory_.textsScanned;
            // The order of the alternatives matters: a quote that is never closed fails as a
            // string and falls through to a single operator. "x:=1.5" gives x, ":", "=" and 1.5.
            static const QRegularExpression token(
                QStringLiteral("(?<str>'[^']*')|(?<num>\\d+(\\.\\d+)?)|(?<id>[A-Za-z_][A-Za-z0-9_]*)|(?<op>\\S)"));
            static const QSet<QString> keywords{QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"),
                                                QStringLiteral("mod"), QStringLiteral("true"), QStringLiteral("false")};
            auto it = token.globalMatch(text);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                TokenInfo info;
                info.position = m.capturedStart();
                info.length = m.capturedLength();
                if (m.capturedLength(QStringLiteral("str")) > 0)
                    info.tokenClass = TokenInfo::Literal;
                else if (m.capturedLength(QStringLiteral("num")) > 0)
                    info.tokenClass = TokenInfo::Number;
                else if (m.capturedLength(QStringLiteral("id")) > 0)
                    info.tokenClass = keywords.contains(m.captured().toLower()) ? TokenInfo::Keyword
                                                                                 : TokenInfo::Identifier;
                else
                    info.tokenClass = TokenInfo::Operator;
                tokens.append(info);
            }
        }

    private:
        FakeCompilerFactory& factory_;
        int mode_ = PascalMode;
    };
};
