#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The clipboard form of a block of table cells: one line per row, fields
// separated by TAB, every line ended by CR LF.
class TabSeparatedText
{
public:
    // Splits clipboard text into a rectangular block. Each line loses only
    // its line end (LF or CR LF); one empty line after the last line end is
    // not a row. Blanks and TABs inside a line are field content, so an
    // empty first field keeps the following fields in their columns. Short
    // rows are padded with empty fields to the widest row. Empty text is one
    // row of one empty field.
    static QVector<QStringList> parse(const QString& text);

    // One line of the block, with its CR LF.
    static QString line(const QStringList& fields);

    // A decimal number in the clipboard's form: "." becomes ",".
    static QString withDecimalComma(QString number);
    // A pasted number back into the model's form: "," becomes ".". Text
    // that is no number gives 0.
    static double parseNumber(QString text);
};
