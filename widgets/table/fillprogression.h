#pragma once

#include <QString>
#include <QVariant>

// The progression that fills one column of a selection from its first two
// cells: numbers continue by their difference (1, 3 → 5, 7, ...); texts
// ending in a run of digits continue the run under the second cell's
// prefix (N12, N13 → N14, ...); anything else alternates the first two
// cells.
class FillProgression
{
public:
    FillProgression(const QString& first, const QString& second);

    // The value of grid row `row` (counted from the first of the two cells),
    // or `fallback` when the column does not progress.
    QVariant valueAt(int row, const QVariant& fallback) const;

    double start() const { return m_start; }
    double step() const { return m_step; }
    const QString& prefix() const { return m_prefix; }

    // Splits text into everything before its trailing run of decimal digits
    // and that run's value; false when the text does not end in a digit.
    static bool splitTrailingNumber(const QString& text, QString& prefix, double& number);

private:
    double m_start = 0;
    double m_step = 0;
    QString m_prefix;
};
