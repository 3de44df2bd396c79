#pragma once

class QString;
class QVariant;

// The number tests that the writers make for every scalar, without the cost
// of QVariant's conversions for the common types.
namespace ScalarText {

// What QVariant::toDouble(&ok) gives: true and the value when it converts.
// A text is handed to QString::toDouble only when every character could be
// part of a number.
bool toDouble(const QVariant &value, double &out);

// Whether text is a number as JSON writes one: -?(0|[1-9][0-9]*)(.[0-9]+)?
// ([eE][+-]?[0-9]+)?, the whole text.
bool isJsonNumber(const QString &text);

} // namespace ScalarText
