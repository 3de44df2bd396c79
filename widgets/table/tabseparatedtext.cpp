/*
 * Turns rows of cells into clipboard text and pasted text back into cells and numbers. The
 * functions share no state, so they can be called in any order. Pasting a TAB b LF c gives the
 * rows a, b and c with an empty second field.
 */
#include "widgets/table/tabseparatedtext.h"

#include <QChar>

#include <algorithm>

QVector<QStringList> TabSeparatedText::parse(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text ending in a line end leaves one empty part behind it.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();

    QVector<QStringList> rows;
    rows.reserve(lines.size());
    int width = 0;
    // Chopping one CR after the split at LF lets both line ends work; a CR elsewhere stays in its
    // field.
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        rows.append(line.split(QLatin1Char('\t')));
        width = std::max(width, int(rows.last().size()));
    }
    // The widest row is known only once every line is split, hence the second pass.
    for (QStringList& row : rows) {
        while (row.size() < width)
            row.append(QString());
    }
    return rows;
}

QString TabSeparatedText::line(const QStringList& fields)
{
    return fields.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
}

QString TabSeparatedText::withDecimalComma(QString number)
{
    return number.replace(QLatin1Char('.'), QLatin1Char(','));
}

double TabSeparatedText::parseNumber(QString text)
{
    // QString::toDouble gives 0 for text that is no number.
    return text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}
