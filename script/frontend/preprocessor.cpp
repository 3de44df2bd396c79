#include "script/frontend/preprocessor.h"

#include <QStringView>

namespace PascalLike {

namespace {

struct ConditionState
{
    bool skip = false;
    bool inCondition = false;
};

void applyDirective(QStringView text, const QSet<QString>& defined, ConditionState& state)
{
    static const QString ifdef = QStringLiteral("IFDEF ");
    static const QString ifndef = QStringLiteral("IFNDEF ");
    if (text.startsWith(ifdef, Qt::CaseInsensitive)) {
        state.skip = !defined.contains(text.mid(ifdef.size()).toString());
        state.inCondition = true;
    } else if (text.startsWith(ifndef, Qt::CaseInsensitive)) {
        state.skip = defined.contains(text.mid(ifndef.size()).toString());
        state.inCondition = true;
    } else if (text.startsWith(QLatin1String("ELSE"), Qt::CaseInsensitive)) {
        if (state.inCondition)
            state.skip = !state.skip;
    } else if (text.startsWith(QLatin1String("IFEND"), Qt::CaseInsensitive)
               || text.startsWith(QLatin1String("ENDIF"), Qt::CaseInsensitive)) {
        state.skip = false;
        state.inCondition = false;
    }
}

void processLine(QString& line, const QSet<QString>& defined, ConditionState& state)
{
    for (;;) {
        const int start = line.indexOf(QLatin1String("{$"));
        if (start < 0)
            break;
        const int close = line.indexOf(QLatin1Char('}'), start + 2);
        // A directive without its closing brace runs to the end of the line.
        const int end = close < 0 ? line.size() : close + 1;
        const int textEnd = close < 0 ? line.size() : close;
        const QString text = line.mid(start + 2, textEnd - start - 2);
        line.remove(start, end - start);
        applyDirective(text, defined, state);
    }
    if (state.skip)
        line.clear();
    line.remove(QChar(26));
}

// Whether a line holds a directive's opening "{$" or the character 26: one
// pass over the line instead of a search for each.
bool needsWork(QStringView line)
{
    const int n = int(line.size());
    for (int i = 0; i < n; ++i) {
        const char16_t c = line[i].unicode();
        if (c == 26 || (c == u'{' && i + 1 < n && line[i + 1] == QLatin1Char('$')))
            return true;
    }
    return false;
}

} // namespace

Preprocessor::Preprocessor(const QSet<QString>& defined) : m_defined(defined) {}

bool Preprocessor::onlyEndsLines(const QString& text)
{
    // A "{$" never spans a line's end, so the whole text is one line here.
    return !needsWork(QStringView(text));
}

QString Preprocessor::run(const QString& text) const
{
    ConditionState state;
    QString result;
    result.reserve(text.size() + text.size() / 16 + 2);
    const int n = text.size();
    int lineStart = 0;
    for (;;) {
        int i = lineStart;
        while (i < n && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            ++i;
        const QStringView view(text.constData() + lineStart, i - lineStart);
        // Most lines hold no directive and nothing to drop: they go as they
        // stand, without a copy of their own.
        if (state.skip || needsWork(view)) {
            QString line = view.toString();
            processLine(line, m_defined, state);
            result += line;
        } else {
            result.append(view.data(), view.size());
        }
        result += QLatin1String("\r\n");
        if (i >= n)
            break;
        // CR LF, a lone CR and a lone LF each end one line.
        lineStart = i + ((text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ? 2 : 1);
    }
    return result;
}

} // namespace PascalLike
