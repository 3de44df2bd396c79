#pragma once

#include "apps/repository/networkresult.h"
#include "apps/repository/repositorylocation.h"

#include <QByteArrayList>
#include <QHash>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class FileReplacer;
class QHttpMultiPart;
class QNetworkAccessManager;

// The one channel of the package programs to the repository: every request
// is one multipart POST to the endpoint carrying the stored e-mail and
// password and the act; every answer but a download is a JSON object with
// "code", "errorText" and "result".
//
// Lives on the GUI thread; each call posts and returns, and its callback
// runs later on that thread exactly once, failures included. Destroying the
// client drops every request in flight without running its callback. The
// password is sent in the form and never written to the log.
//
// Large answers never hold up the GUI thread: what arrives is taken in
// steps of kStepBytes, one per turn of the event loop; a JSON answer is
// collected in those steps and parsed on a pool thread; a download goes to
// a temporary file beside its target as it arrives, which replaces the
// target (flushed on a pool thread) only once the whole transfer succeeded.
class NetworkClient : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(const NetworkResult &)>;
    // Turns a JSON answer into a result; called on a pool thread.
    using ReplyParser = std::function<NetworkResult(const QByteArray &body, const QString &contentType)>;

    // The base URL from RepositoryLocation (environment, settings, default).
    explicit NetworkClient(QObject *parent = nullptr);
    // A repository that cannot be reached is reported with the endpoint and
    // the location's origin.
    explicit NetworkClient(const RepositoryLocation::Choice &location, QObject *parent = nullptr);
    // baseUrl: scheme and host, e.g. "https://repo.example"; certificates of
    // an https base are checked.
    explicit NetworkClient(const QString &baseUrl, QObject *parent = nullptr);
    ~NetworkClient() override;

    QUrl endpoint() const { return m_endpoint; }

    void setLogin(const QString &email, const QString &password);
    QString email() const { return m_email; }

    void request(const QString &act, const QVariantMap &parameters, Callback callback);
    void uploadFile(const QString &filePath, const QVariantMap &parameters, Callback callback);
    // The answer body replaces targetPath once the whole transfer succeeded
    // and the body is not empty; otherwise targetPath is left as it was.
    void downloadFile(const QString &targetPath, int id, Callback callback);

    // The most one turn of the event loop takes from a reply. Qt hands over
    // what a fast peer sent in one late batch; copying tens of megabytes of
    // it at once into fresh memory took hundreds of milliseconds.
    static constexpr qint64 kStepBytes = 256 * 1024;

    // How many requests are in flight.
    int pendingCount() const { return m_pending.size(); }

    // JsonReply::parse unless replaced; tests watch the parse through it.
    void setReplyParser(ReplyParser parser);

signals:
    void fileProgress(qint64 bytesSent, qint64 bytesTotal);
    void Message(QString message, QString extra = QString(), int severity = 6);

private slots:
    void replyDone();
    void dataArrived();
    void error(QNetworkReply::NetworkError code);

private:
    struct Pending
    {
        Callback callback;
        bool isDownload = false;
        QString targetPath;
        QByteArrayList chunks;               // a JSON answer so far
        std::shared_ptr<FileReplacer> file;  // a download so far, begun at its first bytes
        bool stepQueued = false;             // more has arrived than one step takes
        bool replyFinished = false;          // completes once all it sent is taken
    };

    void send(const QString &act, const QVariantMap &parameters, const QString &filePath,
              const QString &targetPath, Callback callback);
    void takeStep(QNetworkReply *reply);
    bool takeData(QNetworkReply *reply, Pending &pending);
    void finish(QNetworkReply *reply, Pending &pending);
    void finishOffThread(QNetworkReply *reply, std::function<NetworkResult()> work);
    QString failureText(QNetworkReply *reply, QNetworkReply::NetworkError code) const;
    void complete(QNetworkReply *reply, NetworkResult result);
    void completeLater(Callback callback, const NetworkResult &result);

    QNetworkAccessManager *m_manager;
    QUrl m_endpoint;
    QString m_origin;
    QString m_email;
    QString m_password;
    ReplyParser m_parser;
    QHash<QNetworkReply *, Pending> m_pending;
};
