#include "apps/repository/networkclient.h"

#include "apps/repository/repositoryform.h"
#include "apps/repository/repositorylocation.h"
#include "core/util/filereplacer.h"

#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// "code" counts as success when it is true, a non-zero number or a text
// other than "", "0" and "false" (QVariant's own boolean conversion).
bool codeIsTrue(const QVariantMap &answer)
{
    const auto it = answer.constFind(QStringLiteral("code"));
    return it != answer.constEnd() && it->toBool();
}

// QJsonValue::toVariant gives integral numbers as qlonglong; the callers
// get every number as a double.
QVariant toVariant(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), toVariant(it.value()));
        return map;
    }
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue &element : value.toArray())
            list.append(toVariant(element));
        return list;
    }
    case QJsonValue::Double:
        return value.toDouble();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool();
    default:
        return QVariant();
    }
}

} // namespace

NetworkClient::NetworkClient(QObject *parent)
    : NetworkClient(RepositoryLocation::baseUrl(), parent)
{
}

NetworkClient::NetworkClient(const QString &baseUrl, QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_endpoint(RepositoryLocation::endpoint(baseUrl))
{
}

NetworkClient::~NetworkClient()
{
    // Replies die with the manager; none of them may call back into a
    // client that is going away.
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        it.key()->disconnect(this);
    m_pending.clear();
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
    m_pending.insert(reply, Pending{std::move(callback), !targetPath.isEmpty(), targetPath});
    connect(reply, &QNetworkReply::finished, this, &NetworkClient::replyDone);
    connect(reply, &QNetworkReply::uploadProgress, this, &NetworkClient::fileProgress);
    connect(reply, &QNetworkReply::downloadProgress, this, &NetworkClient::fileProgress);
    connect(reply, &QNetworkReply::errorOccurred, this, &NetworkClient::error);
}

void NetworkClient::replyDone()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const auto it = m_pending.constFind(reply);
    if (it == m_pending.constEnd())
        return; // already completed by the error slot
    if (reply->error() != QNetworkReply::NoError) {
        // An error the error slot has not reported: still complete once.
        NetworkResult result;
        result.ok = false;
        result.errorText = reply->errorString();
        complete(reply, result);
        return;
    }
    const QByteArray body = reply->readAll();
    complete(reply, it->isDownload ? downloadResult(body, it->targetPath) : jsonResult(body));
}

NetworkResult NetworkClient::jsonResult(const QByteArray &body) const
{
    if (!body.startsWith('{'))
        qDebug().noquote() << "invalid body:" + QString::fromUtf8(body.left(loggedBodyPrefix))
                                  + (body.size() > loggedBodyPrefix ? QStringLiteral("...") : QString());
    NetworkResult result;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.ok = false;
        result.errorText = parseError.errorString();
        return result;
    }
    QVariantMap answer;
    if (document.isObject())
        answer = toVariant(document.object()).toMap();
    result.ok = codeIsTrue(answer);
    result.errorText = answer.value(QStringLiteral("errorText")).toString();
    result.result = answer.value(QStringLiteral("result"));
    return result;
}

NetworkResult NetworkClient::downloadResult(const QByteArray &body, const QString &targetPath) const
{
    NetworkResult result;
    // An empty answer is a failure and leaves whatever file was there.
    result.ok = !body.isEmpty();
    if (!result.ok)
        return result;
    FileReplacer replacer;
    if (!replacer.write(QFile::encodeName(targetPath).toStdString(), body.constData(),
                        static_cast<std::size_t>(body.size()))) {
        qDebug().noquote() << "download:" << QString::fromStdString(replacer.error());
        result.ok = false;
        result.errorText = QStringLiteral("Failed to write out file ") + targetPath;
    }
    return result;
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
    result.errorText = reply->errorString();
    complete(reply, result);
}

void NetworkClient::complete(QNetworkReply *reply, const NetworkResult &result)
{
    Pending pending = m_pending.take(reply);
    reply->disconnect(this);
    reply->deleteLater();
    if (!result.ok)
        emit Message(result.errorText, QString(), 3);
    if (pending.callback)
        pending.callback(result);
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
