/*
 * Sorts scanned tokens for an editor in two independent ways: by numeric kind into a highlighting
 * class, and by spelling into flags for folding. Input that neither lookup knows gets a neutral
 * answer, not an error.
 */
#include "script/frontend/driver/tokenclassifier.h"

#include "script/frontend/tokenkind.h"

#include <QHash>

using namespace PascalLike;

// The range tests rely on the order of the Tok constants: a kind inserted inside a range joins
// that range's class.
int TokenClassifier::tokenClass(int kind)
{
    // The add-to-mux operators (M_ADD .. M_MUX) sit between the keywords and
    // are deliberately not keywords here.
    if ((kind >= Tok::ABSTRACT && kind <= Tok::WRITELN) || (kind >= Tok::FUNCTION_BLOCK && kind <= Tok::RETAIN))
        return TokenInfo::Keyword;
    if ((kind >= Tok::PLUS && kind <= Tok::LET) || (kind >= Tok::GT && kind <= Tok::NE))
        return TokenInfo::Operator;
    switch (kind) {
    case Tok::ident:
        return TokenInfo::Identifier;
    case Tok::string:
    case Tok::character:
        return TokenInfo::Literal;
    case Tok::intcon:
    case Tok::realcon:
        return TokenInfo::Number;
    default:
        return TokenInfo::None;
    }
}

int TokenClassifier::blockFlags(const QString& text)
{
    static const QHash<QString, int> flags = [] {
        QHash<QString, int> h;
        for (const char* w : {"begin", "var", "var_input", "var_output", "var_in_out", "var_external", "var_const",
                              "type", "procedure", "function", "function_block", "program", "while", "for", "if"})
            h.insert(QString::fromLatin1(w), TokenInfo::OpensBlock);
        for (const char* w : {"end", "end_var", "end_type", "end_class", "end_function", "end_function_block",
                              "end_program", "end_while", "end_for", "end_if"})
            h.insert(QString::fromLatin1(w), TokenInfo::ClosesBlock);
        // Ends the branch before it and starts the next, so it carries both flags.
        h.insert(QStringLiteral("else"), TokenInfo::OpensBlock | TokenInfo::ClosesBlock);
        return h;
    }();
    // The keys are lower case, so BEGIN is found as begin; unlisted text gives 0.
    return flags.value(text.toLower(), 0);
}
