#include "script/frontend/namedobj.h"

#include "script/frontend/lowername.h"
#include "script/frontend/scope.h"
#include "script/frontend/typedesc.h"

#include <mutex>
#include <unordered_map>

namespace {
// The comments hosts give their symbols, by symbol. Compilers may live in
// several threads; a node's value stays in place while others come and go,
// so a reference to it holds until its symbol drops it.
struct Comments
{
    std::mutex lock;
    std::unordered_map<const NamedObj *, QString> bySymbol;
};

// Never destroyed: a symbol a static owner keeps may drop its comment after
// the statics are gone.
Comments &comments()
{
    static Comments *held = new Comments;
    return *held;
}
} // namespace

NamedObj::NamedObj(const QString &name, const TypeRef &type, int kind, std::uint32_t flags)
    : m_name(lowerName(name)),
      m_type(type.type()),
      m_flags(flags),
      m_upperCase(0),
      m_kind(kind),
      m_typeBits((type.isConst() ? ConstBit : 0) | (type.isReference() ? ReferenceBit : 0) |
                 (type.isLiteral() ? LiteralBit : 0)),
      m_commented(0)
{
    if (m_name.isSharedWith(name))
        return;
    // An ASCII name keeps where it had capitals; any other, a copy.
    std::uint32_t upper = 0;
    bool ascii = name.size() <= upperCaseBits;
    for (int i = 0; ascii && i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        ascii = u < 0x80;
        if (u >= u'A' && u <= u'Z')
            upper |= std::uint32_t(1) << i;
    }
    if (ascii)
        m_upperCase = upper;
    else
        m_declaredName = name;
}

QString NamedObj::declaredName() const
{
    if (!m_declaredName.isNull() || m_upperCase == 0)
        return m_declaredName.isNull() ? m_name : m_declaredName;
    QString written = m_name;
    QChar *c = written.data();
    for (int i = 0; i < written.size(); ++i)
        if (m_upperCase & (std::uint32_t(1) << i))
            c[i] = QChar(c[i].unicode() - (u'a' - u'A'));
    return written;
}

NamedObj::~NamedObj()
{
    if (m_commented) {
        Comments &held = comments();
        const std::lock_guard<std::mutex> guard(held.lock);
        held.bySymbol.erase(this);
    }
}

const QString &NamedObj::comment() const
{
    static const QString none;
    if (!m_commented)
        return none;
    Comments &held = comments();
    const std::lock_guard<std::mutex> guard(held.lock);
    return held.bySymbol[this];
}

void NamedObj::setComment(const QString &comment)
{
    if (comment.isEmpty() && !m_commented)
        return;
    Comments &held = comments();
    const std::lock_guard<std::mutex> guard(held.lock);
    held.bySymbol[this] = comment;
    m_commented = 1;
}

void NamedObj::setForward(bool on)
{
    if (on)
        m_flags |= ForwardFlag;
    else
        m_flags &= ~ForwardFlag;
}

bool NamedObj::isExternalMarked() const
{
    return isExternal() && (m_flags & MarkedFlag);
}

bool NamedObj::markExternal()
{
    if (!isExternal() || (m_flags & MarkedFlag))
        return false;
    m_flags |= MarkedFlag;
    return true;
}

void NamedObj::setScope(Scope *scope)
{
    m_scope = scope;
}

int NamedObj::scopeLevel() const
{
    if (!m_scope)
        return 0;
    return m_scope->level() + (m_kind == Function ? 1 : 0);
}

QString NamedObj::typeName() const
{
    return m_type ? m_type->name() : QString();
}

int NamedObj::fieldOffset(const QString &name) const
{
    return m_type ? m_type->fieldOffset(name.toLower()) : -1;
}

const TypeDesc *NamedObj::fieldType(const QString &name) const
{
    return m_type ? m_type->fieldType(name.toLower()) : TypeDesc::undefined();
}
