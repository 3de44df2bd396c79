#pragma once

#include <QRegularExpression>
#include <QString>

// The named filters a description may give instead of a regular expression,
// and a process-wide store of compiled expressions so that checking a cell
// never compiles a pattern again.
class FieldFilters
{
public:
    static const QString& ipAddress();   // one dotted IPv4 address or "*"
    static const QString& ipAddresses(); // blank-separated addresses or "*"
    static const QString& hardName();    // identifier of 2..255 characters
    static const QString& name();        // no \ / % " ' #

    // Rewrites a named filter into its expression; sets nameFilter for
    // "name_hard". Any other text is returned unchanged.
    static QString expand(const QString& filter, QString* nameFilter);

    // The compiled form of pattern, built on its first use. Patterns are
    // kept in the syntax the descriptions use (Perl-compatible).
    static const QRegularExpression& compiled(const QString& pattern);
};
