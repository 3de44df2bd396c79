// Fuzzes the preprocessor and the scanner. The first byte picks how the
// rest is read (UTF-8 text or raw UTF-16 units, so lone surrogates, NUL and
// Ctrl-Z come through) and how far each step peeks ahead. Tokens are checked
// against the text they came from.

#include "script/frontend/preprocessor.h"
#include "script/frontend/scanner.h"
#include "script/frontend/tokenkind.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace PascalLike;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkToken(const Token* t, const QString& text)
{
    check(t->kind >= 0 && t->kind <= Tok::maxKind);
    check(t->valLen >= 0 && t->valLen <= Scanner::MaxValueLength);
    check(t->val && t->val[t->valLen] == 0);
    check(t->line >= 1 && t->col >= 1);
    check(t->pos >= 0 && t->pos <= text.size());
    if (t->kind == Tok::EOF_)
        return;
    check(t->pos + t->valLen <= text.size());
    // A value is the text as written, a lone CR read as LF.
    for (int i = 0; i < t->valLen; ++i) {
        const char16_t c = text.at(t->pos + i).unicode();
        check(t->val[i] == c || (c == u'\r' && t->val[i] == u'\n'));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;
    QString raw;
    if (mode & 1)
        raw = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    else
        raw = QString(reinterpret_cast<const QChar*>(data), int(size / 2));
    const QString text = Preprocessor().run(raw);

    const int peeks = (mode >> 1) & 7;
    Scanner scanner;
    scanner.setText(text);
    const Token* la = scanner.scan();
    int lastLine = 1;
    int lastPos = -1;
    while (la->kind != Tok::EOF_) {
        checkToken(la, text);
        check(la->line >= lastLine && la->pos > lastPos);
        lastLine = la->line;
        lastPos = la->pos;
        const Token* t = la;
        const int kind = t->kind;
        la = scanner.scan();
        scanner.resetPeek();
        for (int i = 0; i < peeks; ++i)
            checkToken(scanner.peek(), text);
        // The parser's last token is still readable.
        check(t->kind == kind);
        checkToken(t, text);
    }
    checkToken(la, text);
    return 0;
}
