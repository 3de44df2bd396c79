#pragma once

#include <string_view>

class QString;
class QVariant;

// Texts and keys of a parsed document as the document tree holds them.
namespace ParsedText {

// The bytes as a text: trimmed and unescaped (DataTree::unescapeText)
// unless verbatim. Most texts need neither, which their bytes show at once.
// No bytes (a null slice) give the null text; a leading U+FEFF stays.
QString fromBytes(std::string_view bytes, bool verbatim);

// 1 for the text "true", 0 for "false", -1 for any other: the texts that a
// scalar holds as a truth value.
int truthOf(const QString &text);

// The value of a scalar whose parsed text is text: a truth value for
// "true" and "false", the text otherwise.
QVariant scalarOf(const QString &text);

} // namespace ParsedText
