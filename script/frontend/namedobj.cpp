#include "script/frontend/namedobj.h"

#include "script/frontend/classobj.h"
#include "script/frontend/funcobj.h"
#include "script/frontend/lowername.h"
#include "script/frontend/scope.h"
#include "script/frontend/typedesc.h"
#include "script/frontend/varobj.h"

#include <mutex>
#include <unordered_map>

namespace {
// What few symbols have, by symbol: the comments hosts give them and the
// names their bits cannot give back as written. Compilers may live in
// several threads; a node's value stays in place while others come and go,
// so a reference to it holds until its symbol drops it.
struct Aside
{
    std::mutex lock;
    std::unordered_map<const NamedObj *, QString> comments;
    std::unordered_map<const NamedObj *, QString> writtenNames;
};

// Never destroyed: a symbol a static owner keeps may drop its texts after
// the statics are gone.
Aside &aside()
{
    static Aside *held = new Aside;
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
      m_commented(0),
      m_writtenAside(0)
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
    if (ascii) {
        m_upperCase = upper;
        return;
    }
    Aside &held = aside();
    const std::lock_guard<std::mutex> guard(held.lock);
    held.writtenNames[this] = name;
    m_writtenAside = 1;
}

QString NamedObj::declaredName() const
{
    if (m_writtenAside) {
        Aside &held = aside();
        const std::lock_guard<std::mutex> guard(held.lock);
        return held.writtenNames[this];
    }
    if (m_upperCase == 0)
        return m_name;
    QString written = m_name;
    QChar *c = written.data();
    for (int i = 0; i < written.size(); ++i)
        if (m_upperCase & (std::uint32_t(1) << i))
            c[i] = QChar(c[i].unicode() - (u'a' - u'A'));
    return written;
}

NamedObj::~NamedObj()
{
    if (m_commented || m_writtenAside) {
        Aside &held = aside();
        const std::lock_guard<std::mutex> guard(held.lock);
        held.comments.erase(this);
        held.writtenNames.erase(this);
    }
}

void NamedObj::Deleter::operator()(NamedObj *symbol) const
{
    if (!symbol)
        return;
    switch (symbol->kind()) {
    case Variable:
        delete static_cast<VarObj *>(symbol);
        break;
    case Function:
        delete static_cast<FuncObj *>(symbol);
        break;
    default:
        delete static_cast<ClassObj *>(symbol);
        break;
    }
}

const QString &NamedObj::comment() const
{
    static const QString none;
    if (!m_commented)
        return none;
    Aside &held = aside();
    const std::lock_guard<std::mutex> guard(held.lock);
    return held.comments[this];
}

void NamedObj::setComment(const QString &comment)
{
    if (comment.isEmpty() && !m_commented)
        return;
    Aside &held = aside();
    const std::lock_guard<std::mutex> guard(held.lock);
    held.comments[this] = comment;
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
