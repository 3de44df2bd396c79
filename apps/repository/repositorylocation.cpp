#include "apps/repository/repositorylocation.h"

#include <QSettings>

QString RepositoryLocation::baseUrl(const QSettings *settings)
{
    const QString fromEnvironment = qEnvironmentVariable(environmentVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (settings)
        return settings->value(settingsKey, defaultBaseUrl).toString();
    return QSettings().value(settingsKey, defaultBaseUrl).toString();
}

QUrl RepositoryLocation::endpoint(const QString &baseUrl)
{
    QUrl url(baseUrl);
    url.setPath(endpointPath);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}
