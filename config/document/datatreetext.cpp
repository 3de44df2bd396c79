#include "config/document/datatree.h"

#include "config/yaml/documentlimits.h"
#include "config/yaml/yamlnode.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QString fromSlice(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), int(std::min<std::size_t>(bytes.size(), INT_MAX)));
}

// Texts of the JSON form are always quoted, with JSON's escapes.
QString jsonQuote(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

bool isJsonNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    return number.match(text).hasMatch();
}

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

QString scalarText(const QVariant &value, bool json)
{
    if (!value.isValid())
        return json ? QStringLiteral("null") : QStringLiteral("~");
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    bool isNumber = false;
    value.toDouble(&isNumber);
    const QString text = value.toString();
    if (json)
        return isNumber && isJsonNumber(text) ? text : jsonQuote(text);
    return isNumber && readsBackBare(text) ? text : DataTree::quoteText(text);
}

} // namespace

QString DataTree::unescapeText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.contains(QLatin1Char('\\')))
        return trimmed;
    QString out;
    out.reserve(trimmed.size());
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c != QLatin1Char('\\') || i + 1 == trimmed.size()) {
            out += c;
            continue;
        }
        const QChar next = trimmed.at(i + 1);
        switch (next.unicode()) {
        case '"':
            out += QLatin1Char('"');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            // Not an escape: the backslash stands as written.
            out += c;
            continue;
        }
        ++i;
    }
    return out;
}

namespace {

std::size_t countNodes(const YamlNode &node, int depth)
{
    std::size_t count = 1;
    if (depth >= DocumentLimits::maxDepth)
        return count;
    for (const YamlNode &item : node.items())
        count += countNodes(item, depth + 1);
    for (const auto &entry : node.entries())
        count += countNodes(entry.second, depth + 1);
    return count;
}

} // namespace

void DataTree::fromYamlNode(const YamlNode &node)
{
    // A document converts each of its nodes once, a few more for keys that
    // repeat; only crafted chains of repeated keys need more, and they get
    // cut off in proportion to their size.
    const std::size_t nodes = countNodes(node, 0);
    fromYamlNode(node, std::min(DocumentLimits::maxNodes, nodes * 8 + 1024));
}

void DataTree::fromYamlNode(const YamlNode &node, std::size_t maxNodes)
{
    fromYamlNode(node, 0, maxNodes);
}

void DataTree::fromYamlNode(const YamlNode &node, int depth, std::size_t &budget)
{
    if (budget == 0)
        return;
    --budget;
    switch (node.kind()) {
    case YamlNode::List:
        kind_ = List;
        if (depth >= DocumentLimits::maxDepth)
            return;
        for (const YamlNode &item : node.items()) {
            if (budget == 0)
                return;
            children_.append(DataTree());
            children_.last().fromYamlNode(item, depth + 1, budget);
        }
        return;
    case YamlNode::Map:
        kind_ = Map;
        if (depth >= DocumentLimits::maxDepth)
            return;
        for (std::string_view key : node.keyOrder()) {
            if (budget == 0)
                return;
            const QString text = node.isVerbatim() ? fromSlice(key) : unescapeText(fromSlice(key));
            entries_[text].fromYamlNode(node.child(key), depth + 1, budget);
            keyOrder_.append(text);
        }
        return;
    default:
        break;
    }
    kind_ = Scalar;
    switch (node.marker()) {
    case 'T':
        value_ = true;
        break;
    case 'F':
        value_ = false;
        break;
    case 'I':
        value_ = int(std::int32_t(std::uint32_t(node.integer())));
        break;
    case 'D':
        value_ = node.floating();
        break;
    case 'S': {
        if (node.isVerbatim()) {
            value_ = fromSlice(node.text());
            break;
        }
        const QString text = unescapeText(fromSlice(node.text()));
        if (text == QLatin1String("true"))
            value_ = true;
        else if (text == QLatin1String("false"))
            value_ = false;
        else
            value_ = text;
        break;
    }
    default:
        value_ = QVariant();
    }
}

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
    bool plain = !text.isEmpty() && text.size() <= 24;
    for (int i = 0; plain && i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    }
    if (plain)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    quoted.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    quoted.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool DataTree::emitText(QString &out, bool json, int level) const
{
    const QString indent(level * 2, QLatin1Char(' '));
    switch (kind_) {
    case Scalar:
        out += scalarText(value_, json);
        break;
    case List:
        if (isFlow()) {
            out += QLatin1Char('[');
            for (int i = 0; i < children_.size(); ++i) {
                if (i)
                    out += QLatin1String(", ");
                children_.at(i).emitText(out, json, level + 1);
            }
            out += QLatin1Char(']');
            break;
        }
        if (json)
            out += QLatin1Char('[') + kLineEnd;
        for (int i = 0; i < children_.size(); ++i) {
            const DataTree &child = children_.at(i);
            out += indent;
            if (!json)
                out += QLatin1String("- ");
            if (!json && !child.isFlow()) {
                out += kLineEnd;
                child.emitText(out, json, level + 1);
                continue;
            }
            child.emitText(out, json, level + 1);
            if (json && i + 1 < children_.size())
                out += QLatin1Char(',');
            out += kLineEnd;
        }
        if (json)
            out += indent + QLatin1Char(']') + kLineEnd;
        break;
    case Map: {
        if (!json && isFlow()) {
            out += QLatin1Char('{');
            const QStringList keys = distinctKeys();
            for (int i = 0; i < keys.size(); ++i) {
                if (i)
                    out += QLatin1String(", ");
                out += quoteText(keys.at(i)) + QLatin1String(": ");
                entries_.value(keys.at(i)).emitText(out, json, level + 1);
            }
            out += QLatin1Char('}');
            break;
        }
        if (json)
            out += QLatin1Char('{') + kLineEnd;
        const QStringList keys = distinctKeys();
        for (int i = 0; i < keys.size(); ++i) {
            const QString &key = keys.at(i);
            const DataTree entry = entries_.value(key);
            out += indent + (json ? jsonQuote(key) : quoteText(key)) + QLatin1String(": ");
            if (!json && !entry.isFlow()) {
                out += kLineEnd;
                entry.emitText(out, json, level + 1);
                continue;
            }
            entry.emitText(out, json, level + 1);
            if (json && i + 1 < keys.size())
                out += QLatin1Char(',');
            out += kLineEnd;
        }
        if (json)
            out += indent + QLatin1Char('}') + kLineEnd;
        break;
    }
    default:
        break;
    }
    return true;
}
