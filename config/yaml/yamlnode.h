#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ByteStream;

// One node of a parse tree read from the YAML subset (YamlTextReader) or
// from UBJSON (UbjsonReader). Texts and keys are slices into the parsed
// bytes, which must outlive the tree; texts that have no such bytes (keys
// and texts set through the setters, numeric UBJSON keys) are kept by the
// node itself, so copies of a node stay valid.
class YamlNode
{
public:
    enum Kind : std::uint8_t { Scalar = 0, List = 1, Map = 2 };

    // A list, so that appending never moves earlier items: the readers keep
    // parent links into the tree while they build it.
    using Items = std::list<YamlNode>;
    using Entries = std::map<std::string_view, YamlNode>;
    using KeyOrder = std::vector<std::string_view>;

    YamlNode();
    // A scalar made by setScalar.
    YamlNode(const char *text, std::size_t length);

    // Reads a NUL-terminated text of the YAML subset into this node. Never
    // fails: what the reader does not understand it skips.
    bool parseText(const char *bytes);
    // The same over `length` bytes that need not be NUL-terminated; a 0 byte
    // inside ends the text early. Nothing past `length` is read.
    bool parseText(const char *bytes, std::size_t length);

    // One UBJSON value from the stream into this node; false only when the
    // stream had failed before.
    bool readUbjson(ByteStream &stream);
    // Reads the file at `path` into `buffer` (which the caller keeps as long
    // as the tree) followed by one 0 byte, and one UBJSON value from it.
    bool readUbjsonFile(const std::string &path, std::vector<char> &buffer);

    // "~" makes a null, "true" and "false" the two truth values, anything
    // else a text slice. The kind stays.
    void setScalar(const char *text, std::size_t length);

    Kind kind() const { return kind_; }
    void setKind(Kind kind) { kind_ = kind; }
    // 'Z' null, 'T' true, 'F' false, 'I' integer, 'D' floating point, 'S' text.
    char marker() const { return marker_; }
    std::string_view text() const { return text_; }
    double floating() const { return floating_; }
    std::int64_t integer() const { return integer_; }
    const Items &items() const { return items_; }
    const Entries &entries() const { return entries_; }
    const KeyOrder &keyOrder() const { return keyOrder_; }
    int indent() const { return indent_; }
    std::string_view name() const { return name_; }
    // Texts and keys of UBJSON documents stand as written: the conversion
    // into a document tree neither trims nor unescapes them.
    bool isVerbatim() const { return verbatim_; }

    // The entry for key, or the shared null node.
    const YamlNode &child(std::string_view key) const;
    const YamlNode &child(const char *key) const { return child(std::string_view(key)); }
    int count(std::string_view key) const { return entries_.count(key) ? 1 : 0; }
    // Copies in every entry of other whose key this node lacks.
    void addMissing(const YamlNode &other);

    // A scalar as text: 'D' with six decimals, 'I' its low 32 bits, 'T' "1",
    // 'F' "0", 'S' its bytes; empty for nulls and non-scalars.
    std::string toText() const;
    bool getText(std::string &out) const;
    // Typed values; ok is false (and the result 0) for nulls, empty texts,
    // texts that do not start with a number and non-scalars.
    int toInt(bool *ok = nullptr) const;
    double toDouble(bool *ok = nullptr) const;

    // Make this node a map and set the entry for key (the key order is not
    // touched) to a text, integer or floating-point scalar.
    void setText(std::string_view key, std::string_view text);
    void setInt(std::string_view key, std::int64_t value);
    void setDouble(std::string_view key, double value);
    std::string textOf(std::string_view key) const;
    void setName(std::string_view text);

    static const YamlNode &null();

private:
    friend class YamlTextReader;
    friend class UbjsonReader;

    // Copies bytes into storage this node keeps and returns the copy.
    std::string_view keep(std::string_view bytes);
    YamlNode &setEntry(std::string_view key);

    Kind kind_ = Scalar;
    char marker_ = 'Z';
    bool verbatim_ = false;
    std::uint16_t depth_ = 0;
    int indent_ = 0;
    std::string_view text_;
    double floating_ = 0;
    std::int64_t integer_ = 0;
    Items items_;
    Entries entries_;
    KeyOrder keyOrder_;
    YamlNode *parent_ = nullptr;
    std::string_view name_;
    std::vector<std::shared_ptr<const std::string>> kept_;
};
