#pragma once

#include <QSet>
#include <QString>

namespace PascalLike {

// Removes the conditional-compilation directives "{$...}" from a script
// text before it is scanned. Lines of a false branch become empty lines, so
// every later line number is the one the user wrote; every line of the
// result ends with CR LF and the character 26 (Ctrl-Z) is gone.
//
// Conditions do not nest: IFDEF and IFNDEF replace the state, ELSE inverts
// it inside a condition, the first IFEND or ENDIF ends it. Directives are
// matched by prefix ignoring case; any other directive is dropped silently.
class Preprocessor
{
public:
    // Names compare exactly and case-sensitively.
    explicit Preprocessor(const QSet<QString>& defined = QSet<QString>());

    QString run(const QString& text) const;
    // Whether run would only end every line of text with CR LF and add one
    // after the last: no line holds a directive or the character 26.
    static bool onlyEndsLines(const QString& text);

private:
    QSet<QString> m_defined;
};

} // namespace PascalLike
