/*
 * Picks the repository's base URL together with a text saying where it came from, and builds the
 * request endpoint from such a URL.
 */
#include "apps/repository/repositorylocation.h"

#include <QSettings>

namespace {

RepositoryLocation::Choice fromSettings(const QSettings &settings)
{
    const QString key = QString::fromLatin1(RepositoryLocation::settingsKey);
    // A key that is present but empty counts as set and gives an empty URL, while an empty
    // environment variable counts as unset.
    if (!settings.contains(key))
        return {QString::fromLatin1(RepositoryLocation::defaultBaseUrl),
                QStringLiteral("the default, no setting %1 in %2").arg(key, settings.fileName())};
    return {settings.value(key).toString(), QStringLiteral("the setting %1 in %2").arg(key, settings.fileName())};
}

} // namespace

RepositoryLocation::Choice RepositoryLocation::choose(const QSettings *settings)
{
    const QString fromEnvironment = qEnvironmentVariable(environmentVariable);
    if (!fromEnvironment.isEmpty())
        return {fromEnvironment, QString::fromLatin1(environmentVariable)};
    if (settings)
        return fromSettings(*settings);
    return fromSettings(QSettings());
}

QUrl RepositoryLocation::endpoint(const QString &baseUrl)
{
    QUrl url(baseUrl);
    url.setPath(endpointPath);
    // A query or fragment in the base URL is dropped as well.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}
