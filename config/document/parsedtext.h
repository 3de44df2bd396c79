#pragma once

#include <string_view>

class QString;
class QVariant;

// Texts and keys of a parsed document as the document tree holds them.
namespace ParsedText {

// The bytes as a text: trimmed and unescaped (DataTree::unescapeText)
// unless verbatim. Most texts need neither, which their bytes show at once.
QString fromBytes(std::string_view bytes, bool verbatim);

// The value of a scalar whose parsed text is text: a truth value for
// "true" and "false", the text otherwise.
QVariant scalarOf(const QString &text);

} // namespace ParsedText
