#include "script/frontend/letternames.h"

#include <cstddef>
#include <iterator>
#include <utility>

namespace {
constexpr char16_t spellings[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
constexpr int letterCount = int(std::size(spellings)) - 1;

// String data as QStringLiteral lays it out, one header a letter and the
// texts after them: a static reference count marks the data as never
// freed, so copies share it without counting, and each header's offset
// reaches its own text.
struct Letters
{
    QStringData headers[letterCount];
    char16_t texts[letterCount][2];
};

constexpr qptrdiff textOffset(std::size_t i)
{
    return qptrdiff(offsetof(Letters, texts) + i * sizeof(char16_t[2])) - qptrdiff(i * sizeof(QStringData));
}

template <std::size_t... I>
constexpr Letters makeLetters(std::index_sequence<I...>)
{
    return Letters{{{{Q_REFCOUNT_INITIALIZE_STATIC, 1, 0, 0, textOffset(I)}}...}, {{spellings[I], 0}...}};
}

constexpr Letters letters = makeLetters(std::make_index_sequence<letterCount>());

int letterIndex(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return c - u'a';
    if (c >= u'A' && c <= u'Z')
        return 26 + (c - u'A');
    return c == u'_' ? 52 : -1;
}
} // namespace

QString letterName(QStringView spelled)
{
    if (spelled.size() != 1)
        return QString();
    const int index = letterIndex(spelled.front().unicode());
    if (index < 0)
        return QString();
    QStringDataPtr shared{const_cast<QStringData *>(&letters.headers[index])};
    return QString(shared);
}
