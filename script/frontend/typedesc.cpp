/*
 * Describes script types and works out their size, field offsets and slot layout by walking the
 * descriptors they refer to. A scalar carries only its code; bounds, fields and parent live in a
 * Shape made by the first setter that needs one, and the getters answer with empty defaults until
 * then. Sizes are summed in 64 bits with saturation and cut to int at the end. Parent slots come
 * before own slots in sizes, offsets and runs alike, and these three must stay in agreement.
 */
#include "script/frontend/typedesc.h"

#include "core/values/scriptvariant.h"

#include <climits>

namespace {

std::int64_t saturatingProduct(std::int64_t a, std::int64_t b)
{
    // Zero or negative counts become 0 here, which is how an array with reversed bounds ends up
    // taking no slots.
    if (a <= 0 || b <= 0)
        return 0;
    // Dividing first detects the overflow without performing it, as signed overflow is undefined.
    if (a > INT64_MAX / b)
        return INT64_MAX;
    return a * b;
}

// Both operands must be non-negative, as slot counts are; a negative b would overflow the
// subtraction.
std::int64_t saturatingSum(std::int64_t a, std::int64_t b)
{
    return a > INT64_MAX - b ? INT64_MAX : a + b;
}

int clampToInt(std::int64_t v)
{
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

} // namespace

TypeDesc::TypeDesc(int baseType, int kind) : m_baseType(baseType), m_kind(kind) {}

// The Shape is duplicated but the descriptors it points to stay shared. A member added to the
// class must be added here too, or copies lose it.
TypeDesc::TypeDesc(const TypeDesc &other)
    : m_baseType(other.m_baseType), m_kind(other.m_kind), m_imported(other.m_imported), m_name(other.m_name),
      m_shape(other.m_shape ? std::make_unique<Shape>(*other.m_shape) : nullptr)
{
}

TypeDesc &TypeDesc::operator=(const TypeDesc &other)
{
    // The copy is completed before the move replaces anything, so a failed allocation leaves this
    // descriptor as it was.
    if (this != &other)
        *this = TypeDesc(other);
    return *this;
}

TypeDesc::~TypeDesc() = default;

TypeDesc::Shape &TypeDesc::shape()
{
    if (!m_shape)
        m_shape = std::make_unique<Shape>();
    return *m_shape;
}

const QStringList &TypeDesc::fieldNames() const
{
    // A static list, because the function returns a reference that must outlive the call.
    static const QStringList none;
    return m_shape ? m_shape->fieldNames : none;
}

const std::vector<const TypeDesc *> &TypeDesc::fieldTypes() const
{
    static const std::vector<const TypeDesc *> none;
    return m_shape ? m_shape->fieldTypes : none;
}

void TypeDesc::setParent(const TypeDesc *parent)
{
    // Clearing the parent of a descriptor without a Shape allocates nothing, since its parent
    // already reads as null.
    if (parent || m_shape)
        shape().parent = parent;
}

// The bounds are stored unchecked; arrayError() has to be asked beforehand.
TypeDesc TypeDesc::array(std::int64_t low, std::int64_t high, const TypeDesc *element)
{
    TypeDesc t(UndefinedCode, Array);
    t.setBounds(low, high);
    t.setElementType(element);
    return t;
}

TypeDesc TypeDesc::pointer(const TypeDesc *target)
{
    TypeDesc t(UndefinedCode, Pointer);
    t.setElementType(target);
    return t;
}

QString TypeDesc::arrayError(std::int64_t low, std::int64_t high, const TypeDesc *element)
{
    if (high < low)
        return QStringLiteral("Array upper bound %1 is below lower bound %2").arg(high).arg(low);
    // high - low + 1 overflows only for ranges far beyond the cap.
    const bool hugeRange = (low <= 0 && high > INT64_MAX + low - 1);
    // For 1..10 of a 4-slot element the count is 10 and the total 40. With low 0 and high
    // INT64_MAX the plain formula would overflow, so the count saturates.
    const std::int64_t count = hugeRange ? INT64_MAX : high - low + 1;
    const std::int64_t elementSlots = element ? element->slotCount() : 0;
    const std::int64_t total = saturatingProduct(count, elementSlots);
    // The count is tested on its own as well, because an element of no slots makes the total 0
    // however long the array is.
    if (total > MaxArraySlots || count > MaxArraySlots)
        return QStringLiteral("Array too large: more than %1 value slots").arg(MaxArraySlots);
    return QString();
}

void TypeDesc::setBounds(std::int64_t low, std::int64_t high)
{
    Shape &s = shape();
    s.lowBound = low;
    s.highBound = high;
}

const TypeDesc *TypeDesc::elementType() const
{
    const std::vector<const TypeDesc *> &types = fieldTypes();
    return types.empty() ? nullptr : types.front();
}

void TypeDesc::setElementType(const TypeDesc *t)
{
    // Replaces the whole list, so it suits arrays and pointers only: the name index of a class
    // would no longer match its types.
    shape().fieldTypes.assign(1, t);
}

bool TypeDesc::isIntegral() const
{
    return m_kind == Scalar && ((m_baseType >= SVT_INT8 && m_baseType <= SVT_UINT64) || m_baseType == SVT_STRING_CHAR);
}

bool TypeDesc::isFloat() const
{
    return m_kind == Scalar && (m_baseType == SVT_FLOAT32 || m_baseType == SVT_FLOAT64);
}

bool TypeDesc::isScalar() const
{
    // Kind Scalar alone is not enough: the undefined type has that kind too and is refused here.
    return isIntegral() || isFloat() || (m_kind == Scalar && (m_baseType == SVT_STRING || m_baseType == SVT_BOOL));
}

bool TypeDesc::isBool() const
{
    return m_kind == Scalar && m_baseType == SVT_BOOL;
}

bool TypeDesc::isUndefined() const
{
    return m_kind == Scalar && m_baseType == UndefinedCode;
}

int TypeDesc::size() const
{
    return clampToInt(slotCount());
}

// Recurses through elements, parents and fields. A pointer counts as one slot without looking at
// its target, so a class holding a pointer to itself still has a finite size. A class with a
// 2-slot parent, one scalar and an array 1..3 of scalars takes 2 + 1 + 3 = 6.
std::int64_t TypeDesc::slotCount() const
{
    switch (m_kind) {
    case Scalar:
        return isUndefined() ? 0 : 1;
    case Pointer:
        return 1;
    case Array: {
        const TypeDesc *element = elementType();
        return saturatingProduct(elementCount(), element ? element->slotCount() : 0);
    }
    default: {
        std::int64_t total = parent() ? parent()->slotCount() : 0;
        for (const TypeDesc *field : fieldTypes())
            if (field)
                total = saturatingSum(total, field->slotCount());
        return total;
    }
    }
}

int TypeDesc::elementCount() const
{
    if (m_kind != Array)
        return 0;
    // Subtracts unsigned so that extreme bounds wrap instead of overflowing. Bounds 1..10 give 10
    // and 5..3 give -1, which callers treat as empty. For arrays accepted by arrayError() the cast
    // loses nothing.
    return static_cast<int>(static_cast<std::uint64_t>(highBound()) - static_cast<std::uint64_t>(lowBound()) + 1u);
}

int TypeDesc::fieldOffset(const QString &name) const
{
    if (!m_shape)
        return -1;
    std::int64_t base = 0;
    if (m_shape->parent) {
        const int inherited = m_shape->parent->fieldOffset(name);
        if (inherited != -1)
            return inherited;
        // Own fields start after all the parent's slots. With a 3-slot parent and own fields of 1,
        // 2 and 1 slots, the third lies at 3 + 1 + 2 = 6.
        base = m_shape->parent->slotCount();
    }
    const auto it = m_shape->fieldIndex.constFind(name.toLower());
    if (it == m_shape->fieldIndex.constEnd())
        return -1;
    for (int i = 0; i < it.value(); ++i)
        if (m_shape->fieldTypes[i])
            base = saturatingSum(base, m_shape->fieldTypes[i]->slotCount());
    return clampToInt(base);
}

const TypeDesc *TypeDesc::fieldType(const QString &name) const
{
    const QString key = name.toLower();
    // An ancestor without a Shape has neither fields nor parent, so the walk can end there. A
    // field stored with a null type is passed over and the search goes on upwards.
    for (const TypeDesc *t = this; t && t->m_shape; t = t->m_shape->parent) {
        const Shape &s = *t->m_shape;
        const auto it = s.fieldIndex.constFind(key);
        if (it != s.fieldIndex.constEnd() && s.fieldTypes[it.value()])
            return s.fieldTypes[it.value()];
    }
    return undefined();
}

bool TypeDesc::addField(const QString &name, const TypeDesc *type)
{
    const QString key = name.toLower();
    Shape &s = shape();
    if (s.fieldIndex.contains(key))
        return false;
    // The index is taken before the push, so it equals the new field's position in both lists.
    // Names are kept in lower case, and every lookup must fold its key the same way.
    s.fieldIndex.insert(key, static_cast<int>(s.fieldTypes.size()));
    s.fieldTypes.push_back(type);
    s.fieldNames.append(key);
    return true;
}

namespace {
// One run more at the end; with `joined` a run of the last run's code
// lengthens it instead.
void addRun(QList<QPair<int, int>> &runs, int code, int count, bool joined)
{
    if (joined && !runs.isEmpty() && runs.last().first == code)
        runs.last().second = clampToInt(std::int64_t{runs.last().second} + count);
    else
        runs.append({code, count});
}
} // namespace

// Appends the runs in slot order: parent first, then own fields, or the element repeated for an
// array. Undefined scalars add nothing and pointers add one SVT_INT32 slot, matching slotCount().
void TypeDesc::appendRuns(QList<QPair<int, int>> &runs, bool joined) const
{
    if (m_kind == Scalar) {
        if (!isUndefined())
            addRun(runs, m_baseType, 1, joined);
        return;
    }
    if (m_kind == Pointer) {
        addRun(runs, SVT_INT32, 1, joined);
        return;
    }
    if (parent())
        parent()->appendRuns(runs, joined);
    // Gathered apart from `runs` because an array needs its element's runs alone in order to
    // repeat them.
    QList<QPair<int, int>> element;
    for (const TypeDesc *field : fieldTypes())
        if (field)
            field->appendRuns(element, joined);
    if (m_kind != Array) {
        for (const auto &run : element)
            addRun(runs, run.first, run.second, joined);
        return;
    }
    const int n = elementCount();
    if (n <= 0)
        return;
    // A single-run element is multiplied instead of repeated, even when not joining: (A, 1) ten
    // times becomes (A, 10).
    if (element.size() == 1) {
        addRun(runs, element.front().first, clampToInt(saturatingProduct(element.front().second, n)), joined);
        return;
    }
    // Going through addRun() lets repetitions merge at their seams: A, B, A twice gives A1 B1 A2
    // B1 A1 when joined, six runs otherwise.
    for (int i = 0; i < n; ++i)
        for (const auto &run : element)
            addRun(runs, run.first, run.second, joined);
}

QList<QPair<int, int>> TypeDesc::layoutRuns() const
{
    QList<QPair<int, int>> runs;
    appendRuns(runs, false);
    return runs;
}

QList<QPair<int, int>> TypeDesc::pushRuns() const
{
    QList<QPair<int, int>> runs;
    appendRuns(runs, true);
    return runs;
}

QList<int> TypeDesc::slotTypes() const
{
    QList<int> slots;
    // Expands each run to one entry per slot: (A, 2), (B, 1) becomes A, A, B.
    for (const auto &run : layoutRuns())
        for (int i = 0; i < run.second; ++i)
            slots.append(run.first);
    return slots;
}

bool TypeDesc::sameLayout(const TypeDesc &other) const
{
    return layoutRuns() == other.layoutRuns();
}

bool TypeDesc::operator==(const TypeDesc &other) const
{
    if (m_kind == Class)
        return false;
    // Element, target and field types are compared by address, so two arrays 1..10 match only when
    // they share the same element descriptor.
    return m_baseType == other.m_baseType && m_kind == other.m_kind && lowBound() == other.lowBound() &&
           highBound() == other.highBound() && fieldTypes() == other.fieldTypes() &&
           fieldNames() == other.fieldNames();
}

// Nested types are written in brackets by recursion: a named array 1..10 of a scalar T reads ` ARR
// "Row"( T)[10]`.
QString TypeDesc::toText() const
{
    QStringList parts;
    const std::vector<const TypeDesc *> &types = fieldTypes();
    const QStringList &names = fieldNames();
    for (std::size_t i = 0; i < types.size(); ++i) {
        QString part;
        // Arrays and pointers have no field names, so their single entry gets no prefix.
        if (!names.isEmpty())
            part = names.value(static_cast<int>(i)) + QStringLiteral(": ");
        if (types[i])
            part += types[i]->toText();
        parts.append(part);
    }
    QString text;
    if (m_kind != Scalar) {
        static const char *const labels[] = {"", "ARR", "PTR", "CLS"};
        text = QLatin1Char(' ') +
               QLatin1String(m_kind >= Array && m_kind <= Class ? labels[m_kind] : "UNDEFINED");
    } else {
        text = QLatin1Char(' ') + QString::fromStdString(ScriptVariant::typeName(m_baseType));
    }
    if (!m_name.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(m_name);
    if (!parts.isEmpty())
        text += QStringLiteral("(%1)").arg(parts.join(QStringLiteral(", ")));
    if (m_kind == Array)
        text += QStringLiteral("[%1]").arg(elementCount());
    return text;
}

const TypeDesc *TypeDesc::undefined()
{
    static const TypeDesc shared(UndefinedCode, Scalar);
    return &shared;
}
