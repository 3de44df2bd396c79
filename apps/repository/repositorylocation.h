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

    // The base URL and, for messages about a repository that cannot be
    // reached, where it was found.
    struct Choice
    {
        QString baseUrl;
        QString origin; // e.g. "KORVEX_REPOSITORY_URL"; empty when the caller gave the URL
    };

    // settings may be null: then the program's default QSettings is asked.
    static Choice choose(const QSettings *settings = nullptr);
    static QString baseUrl(const QSettings *settings = nullptr) { return choose(settings).baseUrl; }
    // The endpoint under a base URL; any path of the base is replaced.
    static QUrl endpoint(const QString &baseUrl);
};
