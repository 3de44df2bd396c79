/*
 * Builds the named expressions from shared pieces and maps filter names to them. Each expression
 * is a function-local static, so it is put together on first use and then handed out by reference.
 * A pattern, named or written out in a description, can then go to compiled, which keeps one
 * compiled object per pattern text.
 */
#include "config/description/fieldfilters.h"

#include <QHash>

namespace {

const QString& octet()
{
    // The alternatives cover 250 to 255, 200 to 249, and 0 to 199; the last also takes leading
    // zeros, as in 007.
    static const QString expression =
        QStringLiteral("(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)");
    return expression;
}

const QString& address()
{
    static const QString expression =
        QStringLiteral("(?:(?:") + octet() + QStringLiteral("\\.){3}") + octet() + QStringLiteral(")");
    return expression;
}

} // namespace

const QString& FieldFilters::ipAddress()
{
    static const QString expression = QStringLiteral("^") + address() + QStringLiteral("|([*])$");
    return expression;
}

const QString& FieldFilters::ipAddresses()
{
    // Every further address needs exactly one blank before it, so a trailing blank or a double
    // blank does not match.
    static const QString expression = QStringLiteral("^(?:") + address() + QStringLiteral("(?: ")
        + address() + QStringLiteral(")*|\\*)$");
    return expression;
}

const QString& FieldFilters::hardName()
{
    static const QString expression = QStringLiteral("^[a-zA-Z][a-zA-Z0-9_]{1,254}$");
    return expression;
}

const QString& FieldFilters::name()
{
    static const QString expression = QStringLiteral("^[^\\\\/%\"'#]+$");
    return expression;
}

QString FieldFilters::expand(const QString& filter, QString* nameFilter)
{
    if (filter == QLatin1String("ip"))
        return ipAddress();
    if (filter == QLatin1String("ips"))
        return ipAddresses();
    if (filter == QLatin1String("name_hard")) {
        // The caller may pass null when it does not need the second filter; for other filter names
        // the target is left untouched.
        if (nameFilter)
            *nameFilter = name();
        return hardName();
    }
    if (filter == QLatin1String("name"))
        return name();
    return filter;
}

const QRegularExpression& FieldFilters::compiled(const QString& pattern)
{
    // GUI thread only, like every description lookup.
    static QHash<QString, QRegularExpression> cache;
    auto it = cache.find(pattern);
    if (it == cache.end()) {
        QRegularExpression expression(pattern);
        // Optimizing here puts the cost on the first use instead of on a later match.
        expression.optimize();
        it = cache.insert(pattern, expression);
    }
    return it.value();
}
