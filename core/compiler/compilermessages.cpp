/*
 * Gathers the messages of a compile into one list and keeps the error and warning counts in step
 * with it. The other add calls build a CompilerMessage from their arguments and pass it to add(),
 * where repeats are dropped and the counts change.
 */
#include "core/compiler/compilermessages.h"

namespace {

QString fromWide(const char16_t* text)
{
    // No size is passed, so fromUtf16 reads up to a terminating zero; a null pointer becomes a
    // null QString instead.
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

void CompilerMessages::clear()
{
    messages.clear();
    // Emptied along with the list, or a text from before the clear would be dropped as a repeat.
    m_reported.clear();
    errorCount = 0;
    warningCount = 0;
}

void CompilerMessages::add(const CompilerMessage& message)
{
    // One insert both tests and records the text; second is false when it was already there.
    if (!m_reported[message.pos].insert(message.text).second)
        return;
    if (message.kind == CompilerMessage::Error)
        ++errorCount;
    else if (message.kind == CompilerMessage::Warning)
        ++warningCount;
    messages.append(message);
}

void CompilerMessages::addError(int line, int column, const char16_t* text)
{
    add(CompilerMessage(line, column, fromWide(text)));
}

void CompilerMessages::addError(int line, int column, const QString& text)
{
    add(CompilerMessage(line, column, text));
}

void CompilerMessages::addErrorAt(const SourcePos& pos, const QString& text)
{
    add(CompilerMessage(CompilerMessage::Error, pos, text));
}

void CompilerMessages::addWarningAt(const SourcePos& pos, const QString& text)
{
    add(CompilerMessage(CompilerMessage::Warning, pos, text));
}

void CompilerMessages::addInfoAt(const SourcePos& pos, const QString& text)
{
    add(CompilerMessage(CompilerMessage::Info, pos, text));
}

void CompilerMessages::addWarning(int line, int column, const char16_t* text)
{
    add(CompilerMessage(CompilerMessage::Warning, line, column, fromWide(text)));
}

void CompilerMessages::addWarning(int line, int column, const QString& text)
{
    add(CompilerMessage(CompilerMessage::Warning, line, column, text));
}

void CompilerMessages::addWarning(const char16_t* text)
{
    add(CompilerMessage(CompilerMessage::Warning, fromWide(text)));
}
