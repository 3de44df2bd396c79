#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// One type of the script language: a scalar of one ScriptVariant tag, an
// array, a pointer or a class with named fields and an optional parent class.
// Sizes and offsets count value slots (one ScriptVariant cell each).
//
// Descriptors are plain values. The symbol table keeps the registered ones
// and hands out pointers that stay valid until its next reset; the element,
// target, field and parent pointers held here are shared, never owned.
// Nothing here reports errors: missing fields give -1 or the undefined type.
// Used on the GUI thread only.
class TypeDesc
{
public:
    enum Kind { Scalar = 0, Array = 1, Pointer = 2, Class = 3 };
    // The base code of the undefined type; other codes are ScriptVariant tags.
    static constexpr int UndefinedCode = 16;
    // Largest total size in value slots of an array type (element count times
    // element size, through arrays of arrays). Every place that builds an
    // array type from script text or host declarations checks it with
    // arrayError() before registering the type.
    static constexpr std::int64_t MaxArraySlots = std::int64_t(1) << 24;

    TypeDesc(int baseType, int kind);
    TypeDesc(const TypeDesc &other);
    TypeDesc &operator=(const TypeDesc &other);
    TypeDesc(TypeDesc &&) noexcept = default;
    TypeDesc &operator=(TypeDesc &&) noexcept = default;
    ~TypeDesc();

    // An anonymous array low..high of element (base code 16).
    static TypeDesc array(std::int64_t low, std::int64_t high, const TypeDesc *element);
    // An anonymous pointer to target (base code 16).
    static TypeDesc pointer(const TypeDesc *target);
    // Empty when an array low..high of element may be built; otherwise the
    // reason, ready for the compiler's message list. A high bound below the
    // low bound is refused, and so is a total size above MaxArraySlots.
    static QString arrayError(std::int64_t low, std::int64_t high, const TypeDesc *element);

    int baseType() const { return m_baseType; }
    void setBaseType(int code) { m_baseType = code; }
    int kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    std::int64_t lowBound() const { return m_shape ? m_shape->lowBound : 0; }
    std::int64_t highBound() const { return m_shape ? m_shape->highBound : 0; }
    void setBounds(std::int64_t low, std::int64_t high);
    bool imported() const { return m_imported; }
    void setImported(bool imported) { m_imported = imported; }
    const QStringList &fieldNames() const;
    // Class: the field types; array: the element type; pointer: the target.
    const std::vector<const TypeDesc *> &fieldTypes() const;
    // The element of an array or the target of a pointer (null when unset).
    const TypeDesc *elementType() const;
    // Makes t the one element or target type.
    void setElementType(const TypeDesc *t);
    const TypeDesc *parent() const { return m_shape ? m_shape->parent : nullptr; }
    void setParent(const TypeDesc *parent);

    bool isIntegral() const;
    bool isFloat() const;
    bool isScalar() const;
    bool isBool() const;
    bool isUndefined() const;
    bool isClass() const { return m_kind == Class; }
    bool isPointer() const { return m_kind == Pointer; }

    // Size in value slots, never negative: an array with fewer than one
    // element takes none, and a size beyond int is cut to INT_MAX.
    int size() const;
    // The same in 64 bits (saturating), for the array size check.
    std::int64_t slotCount() const;
    // high - low + 1 for an array (truncated to int), 0 for anything else.
    int elementCount() const;
    // Inherited fields are found first; -1 when absent.
    int fieldOffset(const QString &name) const;
    // Own fields first, then the parent chain; the shared undefined type
    // when absent (test with isUndefined, never by address).
    const TypeDesc *fieldType(const QString &name) const;
    // False, changing nothing, when the class already has a field of that
    // name (case-insensitive; the parent is not consulted).
    bool addField(const QString &name, const TypeDesc *type);

    // Which base code fills each slot, as runs of (code, count).
    QList<QPair<int, int>> layoutRuns() const;
    // The same with neighbouring runs of one code joined: the fewest
    // counted pushes that fill the slots (a record whose fields share a
    // code is one run, and so is an array of such records).
    QList<QPair<int, int>> pushRuns() const;
    QList<int> slotTypes() const;
    bool sameLayout(const TypeDesc &other) const;

    // The equality registration deduplicates by: a class never equals
    // anything, not even itself; name, imported flag and parent play no part.
    bool operator==(const TypeDesc &other) const;
    bool operator!=(const TypeDesc &other) const { return !(*this == other); }

    // One line for dumps; it always starts with a blank.
    QString toText() const;

    // The shared undefined scalar.
    static const TypeDesc *undefined();

private:
    void appendRuns(QList<QPair<int, int>> &runs, bool joined) const;

    // What arrays, pointers and classes have beyond a scalar. Apart, and
    // made when first set: a scalar, which most descriptors are, takes a
    // block of 24 bytes where it took one of 88.
    struct Shape
    {
        std::int64_t highBound = 0;
        std::int64_t lowBound = 0;
        QHash<QString, int> fieldIndex;
        QStringList fieldNames;
        std::vector<const TypeDesc *> fieldTypes;
        const TypeDesc *parent = nullptr;
    };
    Shape &shape();

    // The kind and the flag beside the code.
    int m_baseType;
    std::uint8_t m_kind;
    bool m_imported = false;
    QString m_name;
    std::unique_ptr<Shape> m_shape;
};
