/*
 * Derives a start, a step and perhaps a prefix from a column's first two cells, from which valueAt
 * computes any later row without keeping the rows between.
 */
#include "widgets/table/fillprogression.h"

FillProgression::FillProgression(const QString& first, const QString& second)
{
    bool isNumber = false;
    const double a = first.toDouble(&isNumber);
    if (isNumber) {
        m_start = a;
        m_step = second.toDouble() - m_start;
        return;
    }
    QString prefix;
    double number = 0;
    if (!splitTrailingNumber(first, prefix, number))
        return;
    m_start = number;
    // When only the first text ends in digits, step stays 0 and prefix empty, so valueAt returns
    // the fallback.
    if (splitTrailingNumber(second, prefix, number)) {
        m_prefix = prefix;
        m_step = number - m_start;
    }
}

QVariant FillProgression::valueAt(int row, const QVariant& fallback) const
{
    // Rows count from 0 at the first cell: N12, N13 give 2 * 1 + 12 = 14 in row 2, hence N14.
    const double value = row * m_step + m_start;
    if (m_step != 0 && m_prefix.isEmpty())
        return value;
    if (!m_prefix.isEmpty()) {
        // The run of digits is a whole number: keep it one, in plain decimal
        // (N999999 goes on to N1000000, not to an exponent form).
        return m_prefix + QString::number(value, 'f', 0);
    }
    return fallback;
}

bool FillProgression::splitTrailingNumber(const QString& text, QString& prefix, double& number)
{
    int begin = text.size();
    while (begin > 0 && text.at(begin - 1) >= QLatin1Char('0') && text.at(begin - 1) <= QLatin1Char('9'))
        --begin;
    if (begin == text.size())
        return false;
    prefix = text.left(begin);
    number = text.mid(begin).toDouble();
    return true;
}
