#pragma once

#include "core/compiler/compilermessage.h"

#include <QList>
#include <QString>

#include <map>
#include <set>

// The one message list of a compile. Every stage of the compile reports
// into it; the compile driver decides from errorCount whether the compile
// succeeded. A text already reported at the same block, line and column is
// dropped whatever its kind, so a construct visited twice reports once.
// Filled and read on the thread of its compiler.
class CompilerMessages
{
public:
    // Read directly by callers; change them only through the calls below.
    QList<CompilerMessage> messages;
    int errorCount = 0;
    int warningCount = 0;

    void clear();
    // Appends the message and counts it unless its text already stands at
    // its place. Info messages count nowhere.
    void add(const CompilerMessage& message);

    void addError(int line, int column, const char16_t* text);
    void addError(int line, int column, const QString& text);
    void addErrorAt(const SourcePos& pos, const QString& text);
    void addWarningAt(const SourcePos& pos, const QString& text);
    void addInfoAt(const SourcePos& pos, const QString& text);
    void addWarning(int line, int column, const char16_t* text);
    void addWarning(int line, int column, const QString& text);
    void addWarning(const char16_t* text);

private:
    std::map<SourcePos, std::set<QString>> m_reported;
};
