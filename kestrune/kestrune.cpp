#include "kestrune/kestrune.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

bool readHexFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = QByteArray::fromHex(file.readAll());
    return true;
}

} // namespace

Kestrune::Kestrune(const QString &folder, const QHostAddress &address, quint16 port,
                   QObject *parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_port(port)
{
    connect(m_server, &QTcpServer::newConnection, this, &Kestrune::incomingConnection);
    // A busy port is not fatal: the server keeps running without accepting,
    // and the caller may look at isListening() to tell the user.
    m_server->listen(address, m_port);
    loadRecordings(folder);
}

Kestrune::~Kestrune() = default;

bool Kestrune::isListening() const
{
    return m_server->isListening();
}

quint16 Kestrune::serverPort() const
{
    return m_server->serverPort();
}

QString Kestrune::errorString() const
{
    return m_server->errorString();
}

QString Kestrune::answerPathFor(const QString &requestPath)
{
    if (!requestPath.endsWith(QLatin1String(".in")))
        return QString();
    return requestPath.left(requestPath.size() - 3) + QLatin1String(".out");
}

void Kestrune::loadRecordings(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.in")}, QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        QByteArray key;
        if (!readHexFile(entry.absoluteFilePath(), &key))
            continue;
        // A later name with the same request replaces the earlier one.
        m_answers.insert(key, answerPathFor(entry.absoluteFilePath()));
    }
}

void Kestrune::handleConnectionFailure()
{
}

void Kestrune::incomingConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, &Kestrune::clientReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, &Kestrune::clientDisconnected);
        m_clients.append(socket);
    }
}

void Kestrune::clientReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    // One read is one request: nothing frames it and nothing carries over.
    const QByteArray request = socket->readAll();
    qDebug().noquote() << "in:" << request.toHex();

    const QString path = m_answers.value(request);
    if (path.isEmpty())
        return;
    // Read anew for every request so a recording may be edited while serving.
    QByteArray answer;
    if (!readHexFile(path, &answer))
        return;
    qDebug().noquote() << "out:" << answer.toHex();
    // Queued in the socket and sent by the event loop; other clients are
    // served meanwhile.
    socket->write(answer);
}

void Kestrune::clientDisconnected()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    m_clients.removeAll(socket);
    socket->deleteLater();
}
