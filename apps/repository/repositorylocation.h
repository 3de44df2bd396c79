#pragma once

#include <QString>
#include <QUrl>

class QSettings;

// Where the repository lives. The base URL (scheme and host, http or https)
// comes from the environment variable KORVEX_REPOSITORY_URL when set (tests
// and the demo point the programs at a local server that way), else from the
// setting "repositoryUrl" of the program's settings file, else the default.
// The endpoint every request goes to is the base with "/repo/index.php".
class RepositoryLocation
{
public:
    static constexpr const char *environmentVariable = "KORVEX_REPOSITORY_URL";
    static constexpr const char *settingsKey = "repositoryUrl";
    static constexpr const char *defaultBaseUrl = "http://localhost";
    static constexpr const char *endpointPath = "/repo/index.php";

    // settings may be null: then the program's default QSettings is asked.
    static QString baseUrl(const QSettings *settings = nullptr);
    // The endpoint under a base URL; any path of the base is replaced.
    static QUrl endpoint(const QString &baseUrl);
};
