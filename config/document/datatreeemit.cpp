#include "config/document/datatree.h"

#include "config/document/orderedentries.h"
#include "config/document/scalartext.h"
#include "config/document/utf8buffer.h"

namespace {

// Whether the reader takes text back whole as one bare token: it starts with
// a letter, digit, '-' or '_' and goes on with letters, digits, '-', '+',
// '_', blanks, or a ',' or '.' before a digit. A number written otherwise
// (".5", "+5", "1.e5") would come back cut.
bool readsBackBare(const QString &text)
{
    const auto isAlnum = [](ushort c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
    };
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (isAlnum(c) || c == '-' || c == '_')
            continue;
        if (i > 0 && (c == '+' || c == ' '))
            continue;
        if (i > 0 && (c == ',' || c == '.') && i + 1 < text.size() && text.at(i + 1).isDigit()
            && text.at(i + 1).unicode() < 0x80)
            continue;
        return false;
    }
    return !text.isEmpty();
}

void appendQuoted(Utf8Buffer &out, const QString &text, bool json)
{
    if (json)
        out.appendJsonQuoted(text);
    else
        out.appendYamlQuoted(text);
}

// A value that converts to a double stands as its text when the form takes
// it back as such; anything else is quoted.
void appendTextOf(Utf8Buffer &out, const QString &text, bool isNumber, bool json)
{
    if (isNumber && (json ? ScalarText::isJsonNumber(text) : readsBackBare(text)))
        out.appendUtf8(text);
    else
        appendQuoted(out, text, json);
}

// The declared types whose values a JSON reader should get as numbers.
bool isNumberTypeCode(int code)
{
    using namespace DataTreeTypes;
    return code == ByteType || code == Int16Type || code == IntType || code == Int64Type || code == FloatType
        || code == DoubleType;
}

// numberType: the node is declared to hold a number.
void appendScalar(Utf8Buffer &out, const QVariant &value, bool json, bool numberType)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        if (json)
            out.appendLiteral("null");
        else
            out.append('~');
        return;
    case QMetaType::Bool:
        if (*static_cast<const bool *>(value.constData()))
            out.appendLiteral("true");
        else
            out.appendLiteral("false");
        return;
    case QMetaType::Int:
        // Decimal digits with an optional '-': a number in both forms.
        out.appendInt(*static_cast<const int *>(value.constData()));
        return;
    case QMetaType::LongLong:
        out.appendInt(*static_cast<const qlonglong *>(value.constData()));
        return;
    case QMetaType::Double:
        // The text of a finite double is a number in both forms; infinities
        // and NaN take the general steps.
        if (out.appendDouble(*static_cast<const double *>(value.constData())))
            return;
        break;
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        // A JSON reader takes a bare 1.50 as the number 1.5: a text is
        // quoted there unless its node is declared to hold a number. The
        // YAML reader takes bare tokens as texts.
        double number = 0;
        if (json && !(numberType && ScalarText::isJsonNumber(text)))
            out.appendJsonQuoted(text);
        else if (json)
            out.appendUtf8(text);
        else
            appendTextOf(out, text, ScalarText::toDouble(value, number), json);
        return;
    }
    default:
        break;
    }
    double number = 0;
    const bool isNumber = ScalarText::toDouble(value, number);
    appendTextOf(out, value.toString(), isNumber, json);
}

void appendLineEnd(Utf8Buffer &out)
{
    out.appendLiteral("\r\n");
}

} // namespace

bool DataTree::isFlow() const
{
    switch (kind_) {
    case List:
        for (const DataTree &child : children_) {
            if (child.kind_ != Scalar)
                return false;
        }
        return true;
    case Map:
        if (entries_.size() > 5)
            return false;
        for (const DataTree &entry : entries_) {
            if (entry.kind_ != Scalar)
                return false;
        }
        return true;
    default:
        return true;
    }
}

QString DataTree::quoteText(const QString &text)
{
    // One quoting rule: the writer's.
    Utf8Buffer bytes;
    bytes.appendYamlQuoted(text);
    return QString::fromUtf8(bytes.data(), int(bytes.size()));
}

bool DataTree::emitText(QString &out, bool json, int level) const
{
    Utf8Buffer bytes;
    emitUtf8(bytes, json, level);
    out += QString::fromUtf8(bytes.data(), int(bytes.size()));
    return true;
}

void DataTree::emitUtf8(Utf8Buffer &out, bool json, int level) const
{
    switch (kind_) {
    case Scalar:
        appendScalar(out, value_, json, json && isNumberTypeCode(typeCode_));
        break;
    case List:
        if (isFlow()) {
            out.append('[');
            for (int i = 0; i < children_.size(); ++i) {
                if (i)
                    out.appendLiteral(", ");
                children_.at(i).emitUtf8(out, json, level + 1);
            }
            out.append(']');
            break;
        }
        if (json) {
            out.append('[');
            appendLineEnd(out);
        }
        for (int i = 0; i < children_.size(); ++i) {
            fetchItemAhead(children_, i);
            const DataTree &child = children_.at(i);
            out.spillIfFull();
            out.appendIndent(level);
            if (!json)
                out.appendLiteral("- ");
            if (!json && !child.isFlow()) {
                appendLineEnd(out);
                child.emitUtf8(out, json, level + 1);
                continue;
            }
            child.emitUtf8(out, json, level + 1);
            if (json && i + 1 < children_.size())
                out.append(',');
            appendLineEnd(out);
        }
        if (json) {
            out.appendIndent(level);
            out.append(']');
            appendLineEnd(out);
        }
        break;
    case Map: {
        const QStringList keys = distinctKeys();
        const OrderedEntries values(entries_, keys);
        if (!json && isFlow()) {
            out.append('{');
            for (int i = 0; i < keys.size(); ++i) {
                if (i)
                    out.appendLiteral(", ");
                out.appendYamlQuoted(keys.at(i));
                out.appendLiteral(": ");
                values.at(i).emitUtf8(out, json, level + 1);
            }
            out.append('}');
            break;
        }
        if (json) {
            out.append('{');
            appendLineEnd(out);
        }
        for (int i = 0; i < keys.size(); ++i) {
            const QString &key = keys.at(i);
            const DataTree &value = values.at(i);
            out.spillIfFull();
            out.appendIndent(level);
            appendQuoted(out, key, json);
            out.appendLiteral(": ");
            if (!json && !value.isFlow()) {
                appendLineEnd(out);
                value.emitUtf8(out, json, level + 1);
                continue;
            }
            value.emitUtf8(out, json, level + 1);
            if (json && i + 1 < keys.size())
                out.append(',');
            appendLineEnd(out);
        }
        if (json) {
            out.appendIndent(level);
            out.append('}');
            appendLineEnd(out);
        }
        break;
    }
    default:
        break;
    }
}
