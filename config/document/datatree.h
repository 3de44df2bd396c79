#pragma once

#include <QDataStream>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <string_view>

class QDebug;
class QIODevice;
class UbjsonSink;
class Utf8Buffer;
class YamlNode;

// Declared scalar types, in the order of DataTree::typeCode's name list.
namespace DataTreeTypes {
enum Code { NoType = 0, BoolType, ByteType, Int16Type, IntType, Int64Type, StringType, FloatType, DoubleType };
}

// The in-memory form of every structured document of the library: a scalar,
// a list or a map whose keys remember the order in which they were first
// set. A tree is a plain value; copies are cheap through Qt's implicit
// sharing until one side changes. Nothing here throws: lookups that find
// nothing return the shared empty node, and the file operations report by
// their results.
class DataTree
{
public:
    enum Kind { Scalar = 0, List = 1, Map = 2 };

    DataTree();
    DataTree(const QVariant &value);
    DataTree(const QString &value);
    DataTree(const char *value);
    DataTree(int value);
    DataTree(bool value);

    // Empties the children, then appends one text scalar per entry.
    DataTree &setStringList(const QStringList &list);

    int kind() const { return kind_; }
    void setKind(int kind) { kind_ = kind; }
    // Set the kind to list or map and hand out that part for changing.
    QList<DataTree> &toList();
    QMap<QString, DataTree> &toMap();
    const QList<DataTree> &list() const { return children_; }
    const QMap<QString, DataTree> &map() const { return entries_; }
    int size() const { return children_.size(); }
    int mapSize() const { return entries_.size(); }
    const QVariant &scalar() const { return value_; }

    // Maps. operator[] makes this node a map and appends a new key to the
    // key order; value() copies the entry, or the empty node.
    DataTree &operator[](const QString &key);
    DataTree &operator[](const char *key) { return (*this)[QString::fromUtf8(key)]; }
    DataTree value(const QString &key) const;
    bool contains(const QString &key) const;
    const QStringList &keys() const { return keyOrder_; }
    int remove(const QString &key);
    void declareLists(const QString &a, const QString &b = QString(), const QString &c = QString(),
                      const QString &d = QString(), const QString &e = QString());
    void declareMaps(const QString &a, const QString &b = QString(), const QString &c = QString(),
                     const QString &d = QString(), const QString &e = QString());
    // The entry's scalar value converted, when the entries hold the key
    // (whatever this node's kind); otherwise out is left as it is, except
    // that a non-empty default is stored into a text.
    bool get(const QString &key, int &out) const;
    bool get(const QString &key, QString &out, const QString &defaultValue = QString()) const;
    bool get(const QString &key, QVariant &out) const;
    bool get(const QString &key, bool &out) const;

    // Lists. operator[] appends empty children up to index (not negative).
    DataTree &operator[](int index);
    const DataTree &at(int index) const;
    void append(const DataTree &child);
    // The first child that is a map holding key with an entry equal to value.
    const DataTree *findInList(const QString &key, const DataTree &value) const;

    void clear();
    bool isEmpty() const;
    // Removes map entries that are empty, deepest first; lists keep their items.
    void removeEmpty();
    void merge(const DataTree &other, const QStringList &replaceKeys = QStringList(), bool mergeItems = false,
               bool truncate = false);

    // Compares by kind and then only the part that kind makes meaningful.
    bool operator==(const DataTree &other) const;
    // True when the kinds, children, entries or values differ, each compared
    // whatever the kind.
    bool operator!=(const DataTree &other) const;

    // Declared scalar types for the UBJSON writer; the position of a name in
    // "", "bool", "byte", "int16", "int", "int64", "string", "float",
    // "double", 0 for any other name.
    static int typeCode(const QString &name);
    int typeCode() const { return typeCode_; }
    int keyTypeCode() const { return keyTypeCode_; }
    void setType(const QString &name) { typeCode_ = typeCode(name); }
    void setKeyType(const QString &name) { keyTypeCode_ = typeCode(name); }
    void setTypeCode(int code) { typeCode_ = code; }
    void setKeyTypeCode(int code) { keyTypeCode_ = code; }

    static DataTree fromVariant(const QVariant &variant);
    QVariant toVariant() const;
    QVariantMap toVariantMap() const;
    QMap<QString, QString> toStringMap() const;
    QStringList toStringList() const;
    QString joinMapValues(const QStringList &keys, const QString &separator) const;
    QString joinListValues(const QList<int> &indexes, const QString &separator) const;

    // Text forms: the YAML subset and JSON.
    // Builds at most 8 nodes per node of the parse tree (and at most
    // DocumentLimits::maxNodes).
    void fromYamlNode(const YamlNode &node);
    // The same, building at most maxNodes nodes: a key repeated in the parse
    // tree converts its node once per occurrence, so the work is bounded by
    // this budget rather than by the size of the parse tree.
    void fromYamlNode(const YamlNode &node, std::size_t maxNodes);
    bool emitText(QString &out, bool json, int level) const;
    bool isFlow() const;
    static QString quoteText(const QString &text);
    // Trims white space, then undoes \" \r \n and \\ in one pass; a
    // backslash before any other character stays as it is.
    static QString unescapeText(const QString &text);

    // UBJSON.
    void writeUbjson(QDataStream &stream) const;

    // Files and buffers. Formats: "yaml", "json" (written only), "ubjson",
    // and "extensionGuess", which picks one by the file name's ending.
    // A document is loaded whole or not at all: a YAML text that the reader
    // cannot follow to its end (a '{' or '[' inside a plain value, nesting or
    // size beyond DocumentLimits) fails, leaves the tree empty and, when
    // error is given, says why and at which line and column. A YAML text ends
    // at its first 0 byte: what follows is not read, and a warning in the log
    // names the offset.
    bool load(const QString &fileName, const QString &format = QStringLiteral("extensionGuess"),
              QString *error = nullptr);
    bool parse(const QByteArray &data, const QString &format, QString *error = nullptr);
    // The YAML form cannot hold the character U+0000 (the reader ends the
    // text at a 0 byte): a tree with one in a text or key is not written in
    // that form, and error says why.
    bool save(const QString &fileName, const QString &format = QStringLiteral("extensionGuess"),
              QDataStream::ByteOrder byteOrder = QDataStream::BigEndian, QString *error = nullptr) const;
    bool write(QIODevice *device, const QString &format,
               QDataStream::ByteOrder byteOrder = QDataStream::BigEndian, QString *error = nullptr) const;
    bool saveToBuffer(QByteArray &byteArray, const QString &format,
                      QDataStream::ByteOrder byteOrder = QDataStream::BigEndian, QString *error = nullptr) const;
    // The format for fileName's ending, or format itself when it is not
    // "extensionGuess" or no ending matches.
    static QString guessFormat(const QString &fileName, const QString &format);

    // The shared node that lookups return when they find nothing.
    static const DataTree &empty();

private:
    friend class UbjsonTreeReader;

    // Bytes of a parsed document as a text: no bytes (a null slice) give the
    // null text, which the writers keep apart from the empty one.
    static QString fromUtf8Slice(std::string_view bytes);
    void fromYamlNode(const YamlNode &node, int depth, std::size_t &budget);
    static DataTree fromVariant(const QVariant &variant, int depth);
    void writeUbjson(UbjsonSink &sink) const;
    void emitUtf8(Utf8Buffer &out, bool json, int level) const;
    // The entry for key, or the shared empty node.
    const DataTree &entry(const QString &key) const;
    // The key order with every key once, at its first place. Writers,
    // merging and pruning walk it: a key repeated in the key order names one
    // entry, and walking it once per occurrence would repeat the work for
    // every nested repetition.
    QStringList distinctKeys() const;

    QVariant value_;
    QList<DataTree> children_;
    QMap<QString, DataTree> entries_;
    QStringList keyOrder_;
    int kind_ = Scalar;
    int typeCode_ = 0;
    int keyTypeCode_ = 0;
    // Set when the key order may name a key more than once (only a parsed
    // document with a repeated key does that); until then the key order is
    // its own distinct list.
    bool keysRepeat_ = false;
};

QDebug operator<<(QDebug debug, const DataTree &tree);
QDebug operator<<(QDebug debug, DataTree::Kind kind);
