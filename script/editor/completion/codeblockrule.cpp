/*
 * Maps the opening line of a script block to the text that completes it. The match method tests a
 * line against patterns built from the rule table and returns the table's own entry, and
 * closingFor, called on that entry with the same line, adapts the closing text to the typed case.
 * The table and the patterns are built on first use and then kept, so returned pointers stay
 * valid.
 */
#include "script/editor/completion/codeblockrule.h"

#include <QRegularExpression>

const QList<CodeBlockRule> &CodeBlockRule::rules()
{
    static const QList<CodeBlockRule> all = {
        {QStringLiteral("program"), QStringLiteral("End_Program"), true, QStringLiteral("END_PROGRAM expected"), true},
        {QStringLiteral("function"), QStringLiteral("End_Function"), true, QStringLiteral("END_FUNCTION expected"), true},
        {QStringLiteral("var"), QStringLiteral("End_Var"), true, QStringLiteral("END_VAR expected"), true},
        {QStringLiteral("var_const"), QStringLiteral("End_Var"), true, QStringLiteral("END_VAR expected"), true},
        {QStringLiteral("var_external"), QStringLiteral("End_Var"), true, QStringLiteral("END_VAR expected"), true},
        {QStringLiteral("if"), QStringLiteral("End_If;"), true, QStringLiteral("END_IF expected"), true},
        {QStringLiteral("for"), QStringLiteral("End_For;"), true, QStringLiteral("END_FOR expected"), true},
        {QStringLiteral("while"), QStringLiteral("End_While;"), true, QStringLiteral("END_WHILE expected"), true},
        {QStringLiteral("else"), QString(), false, QString(), true},
    };
    return all;
}

const CodeBlockRule *CodeBlockRule::match(const QString &stripped)
{
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        // Patterns are appended in table order because match uses a pattern's position as the
        // rule's index. The trailing group keeps "var" from matching "var_const".
        for (const CodeBlockRule &rule : rules())
            list.append(QRegularExpression(QStringLiteral("^") + rule.opening + QStringLiteral("( |$)")));
        return list;
    }();
    const QString lower = stripped.toLower();
    for (int i = 0; i < patterns.size(); ++i)
        if (patterns.at(i).match(lower).hasMatch())
            return &rules().at(i);
    return nullptr;
}

QString CodeBlockRule::closingFor(const QString &stripped) const
{
    if (stripped.isEmpty() || !stripped.at(0).isUpper())
        return closing.toLower();
    // The first two characters decide: "if" gives "end_if;", "IF" gives "END_IF;" and "If" gives
    // "End_If;".
    if (stripped.size() < 2 || stripped.at(1).isUpper())
        return closing.toUpper();
    return closing;
}
