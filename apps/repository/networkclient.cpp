#include "apps/repository/networkclient.h"

#include "apps/repository/jsonreply.h"
#include "apps/repository/repositoryform.h"
#include "core/util/filereplacer.h"

#include <QDebug>
#include <QFile>
#include <QFutureWatcher>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Errors that mean the repository was never reached, as opposed to one that
// answered badly.
bool isUnreachable(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

// A large answer is a tree of many variants; whatever the callback did not
// keep is freed on a pool thread rather than on the GUI thread.
void releaseOffThread(NetworkResult &&result)
{
    if (!result.result.isValid())
        return;
    QThreadPool::globalInstance()->start([held = std::move(result.result)]() {});
}

} // namespace

NetworkClient::NetworkClient(QObject *parent)
    : NetworkClient(RepositoryLocation::choose(), parent)
{
}

NetworkClient::NetworkClient(const RepositoryLocation::Choice &location, QObject *parent)
    : NetworkClient(location.baseUrl, parent)
{
    m_origin = location.origin;
}

NetworkClient::NetworkClient(const QString &baseUrl, QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_endpoint(RepositoryLocation::endpoint(baseUrl))
    , m_parser(&JsonReply::parse)
{
}

NetworkClient::~NetworkClient()
{
    // Replies die with the manager; none of them may call back into a
    // client that is going away. Parses and flushes still running finish
    // on their own; their watchers die with the client.
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        it.key()->disconnect(this);
    m_pending.clear();
}

void NetworkClient::setReplyParser(ReplyParser parser)
{
    m_parser = std::move(parser);
}

void NetworkClient::setLogin(const QString &email, const QString &password)
{
    m_email = email;
    m_password = password;
}

void NetworkClient::request(const QString &act, const QVariantMap &parameters, Callback callback)
{
    emit Message(QStringLiteral("GET ") + m_endpoint.toString() + QStringLiteral("?act=") + act,
                 QString(), 6);
    send(act, parameters, QString(), QString(), std::move(callback));
}

void NetworkClient::uploadFile(const QString &filePath, const QVariantMap &parameters,
                               Callback callback)
{
    send(QStringLiteral("fileUpload"), parameters, filePath, QString(), std::move(callback));
}

void NetworkClient::downloadFile(const QString &targetPath, int id, Callback callback)
{
    send(QStringLiteral("fileDownload"), QVariantMap{{QStringLiteral("id"), id}}, QString(),
         targetPath, std::move(callback));
}

void NetworkClient::send(const QString &act, const QVariantMap &parameters,
                         const QString &filePath, const QString &targetPath, Callback callback)
{
    QString openError;
    QHttpMultiPart *form = RepositoryForm::build(
        RepositoryForm::fields(act, parameters, m_email, m_password), filePath, &openError);
    if (!form) {
        // Nothing goes out for a file that cannot be read.
        NetworkResult result;
        result.ok = false;
        result.errorText = openError;
        completeLater(std::move(callback), result);
        return;
    }

    QNetworkReply *reply = m_manager->post(QNetworkRequest(m_endpoint), form);
    form->setParent(reply);
    m_pending.insert(reply, Pending{std::move(callback), !targetPath.isEmpty(), targetPath, {}, nullptr});
    connect(reply, &QNetworkReply::readyRead, this, &NetworkClient::dataArrived);
    connect(reply, &QNetworkReply::finished, this, &NetworkClient::replyDone);
    connect(reply, &QNetworkReply::uploadProgress, this, &NetworkClient::fileProgress);
    connect(reply, &QNetworkReply::downloadProgress, this, &NetworkClient::fileProgress);
    connect(reply, &QNetworkReply::errorOccurred, this, &NetworkClient::error);
}

void NetworkClient::dataArrived()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    const auto it = m_pending.find(reply);
    if (it != m_pending.end() && !it->stepQueued)
        takeStep(reply);
}

// Takes one step of what has arrived and queues the next while more is
// there: a backlog of megabytes is handed over in many turns of the event
// loop, never in one. A finished reply completes with its last step.
void NetworkClient::takeStep(QNetworkReply *reply)
{
    const auto it = m_pending.find(reply);
    if (it == m_pending.end())
        return;
    it->stepQueued = false;
    if (!takeData(reply, *it))
        return;
    if (reply->error() != QNetworkReply::NoError)
        return; // the error completes the request
    if (reply->bytesAvailable() > 0) {
        it->stepQueued = true;
        // Queued on the reply: dropped with it.
        QMetaObject::invokeMethod(reply, [this, reply]() { takeStep(reply); }, Qt::QueuedConnection);
        return;
    }
    if (it->replyFinished)
        finish(reply, *it);
}

// Moves one step of what has arrived out of the reply: a JSON answer into
// its chunks, a download into its temporary file. False when the download
// cannot be written; the request is then complete.
bool NetworkClient::takeData(QNetworkReply *reply, Pending &pending)
{
    if (reply->error() != QNetworkReply::NoError)
        return true; // an error page; the error ends the request
    QByteArray bytes(static_cast<int>(std::min(reply->bytesAvailable(), kStepBytes)), Qt::Uninitialized);
    bytes.truncate(static_cast<int>(std::max<qint64>(reply->read(bytes.data(), bytes.size()), 0)));
    if (bytes.isEmpty())
        return true;
    if (!pending.isDownload) {
        pending.chunks.append(bytes);
        return true;
    }
    if (!pending.file) {
        pending.file = std::make_shared<FileReplacer>();
        if (!pending.file->begin(QFile::encodeName(pending.targetPath).toStdString())) {
            qDebug().noquote() << "download:" << QString::fromStdString(pending.file->error());
            pending.file.reset();
        }
    }
    if (pending.file && pending.file->append(bytes.constData(), static_cast<std::size_t>(bytes.size())))
        return true;
    if (pending.file)
        qDebug().noquote() << "download:" << QString::fromStdString(pending.file->error());
    NetworkResult result;
    result.ok = false;
    result.errorText = QStringLiteral("Failed to write out file ") + pending.targetPath;
    complete(reply, result);
    reply->abort(); // after completing: its error and finished signals go nowhere
    return false;
}

void NetworkClient::replyDone()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const auto it = m_pending.find(reply);
    if (it == m_pending.end())
        return; // already completed by the error slot
    if (reply->error() != QNetworkReply::NoError) {
        // An error the error slot has not reported: still complete once.
        NetworkResult result;
        result.ok = false;
        result.errorText = failureText(reply, reply->error());
        complete(reply, result);
        return;
    }
    it->replyFinished = true;
    if (!it->stepQueued)
        takeStep(reply);
}

// The whole answer has been taken: a download replaces its target, a JSON
// answer is parsed, both off the GUI thread.
void NetworkClient::finish(QNetworkReply *reply, Pending &pending)
{
    if (pending.isDownload) {
        if (!pending.file) {
            // An empty answer is a failure and leaves whatever file was there.
            NetworkResult result;
            result.ok = false;
            complete(reply, result);
            return;
        }
        std::shared_ptr<FileReplacer> file = pending.file;
        const QString targetPath = pending.targetPath;
        finishOffThread(reply, [file, targetPath]() {
            NetworkResult result;
            if (!file->commit()) {
                qDebug().noquote() << "download:" << QString::fromStdString(file->error());
                result.ok = false;
                result.errorText = QStringLiteral("Failed to write out file ") + targetPath;
            }
            return result;
        });
        return;
    }
    const QByteArrayList chunks = std::move(pending.chunks);
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const ReplyParser parser = m_parser;
    finishOffThread(reply, [chunks, contentType, parser]() {
        return parser(chunks.size() == 1 ? chunks.first() : chunks.join(), contentType);
    });
}

void NetworkClient::finishOffThread(QNetworkReply *reply, std::function<NetworkResult()> work)
{
    // The reply has said all it will; the request stays pending until the
    // work is done. The watcher dies with the client, so a client destroyed
    // meanwhile never hears of the result.
    reply->disconnect(this);
    auto outcome = std::make_shared<NetworkResult>();
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, reply, watcher, outcome]() {
        // A callback may destroy the client; the watcher must outlive its
        // own signal.
        watcher->setParent(nullptr);
        watcher->deleteLater();
        complete(reply, std::move(*outcome));
    });
    watcher->setFuture(QtConcurrent::run([work = std::move(work), outcome]() { *outcome = work(); }));
}

QString NetworkClient::failureText(QNetworkReply *reply, QNetworkReply::NetworkError code) const
{
    if (!isUnreachable(code))
        return reply->errorString();
    const QString where = m_endpoint.toString(QUrl::RemoveUserInfo);
    if (m_origin.isEmpty())
        return QStringLiteral("Cannot reach the repository at %1: %2").arg(where, reply->errorString());
    return QStringLiteral("Cannot reach the repository at %1 (from %2): %3")
        .arg(where, m_origin, reply->errorString());
}

void NetworkClient::error(QNetworkReply::NetworkError code)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || !m_pending.contains(reply))
        return;
    if (code == QNetworkReply::RemoteHostClosedError)
        qDebug() << " RemoteHostClosedError!";
    else
        qDebug() << " NetworkClient::error" << code << reply;
    NetworkResult result;
    result.ok = false;
    result.errorText = failureText(reply, code);
    complete(reply, result);
}

void NetworkClient::complete(QNetworkReply *reply, NetworkResult result)
{
    Pending pending = m_pending.take(reply);
    // An unfinished download's temporary file goes before the caller
    // hears of the failure (a finished one has been renamed already).
    if (pending.file)
        pending.file->abort();
    reply->disconnect(this);
    reply->deleteLater();
    if (!result.ok)
        emit Message(result.errorText, QString(), 3);
    if (pending.callback)
        pending.callback(result);
    releaseOffThread(std::move(result));
}

void NetworkClient::completeLater(Callback callback, const NetworkResult &result)
{
    // Queued on the client itself, so destroying the client drops it like a
    // request in flight.
    QTimer::singleShot(0, this, [this, callback = std::move(callback), result]() {
        if (!result.ok)
            emit Message(result.errorText, QString(), 3);
        if (callback)
            callback(result);
    });
}
