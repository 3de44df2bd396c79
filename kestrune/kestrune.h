#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// Stands in for a relay on its TCP port: a request whose bytes equal a
// recorded request gets the recorded answer, anything else gets nothing.
// Recordings are hex-text pairs "<name>.in" / "<name>.out" in one folder.
class Kestrune : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 7001;

    // Listens on loopback unless another address is given; port 0 picks a
    // free one (tests).
    explicit Kestrune(const QString &folder,
                      const QHostAddress &address = QHostAddress(QHostAddress::LocalHost),
                      quint16 port = DefaultPort, QObject *parent = nullptr);
    ~Kestrune() override;

    bool isListening() const;
    quint16 serverPort() const;
    QString errorString() const;
    int recordingCount() const { return m_answers.size(); }
    int clientCount() const { return m_clients.size(); }
    // Path of the answer file for a request, empty when there is none.
    QString answerPath(const QByteArray &request) const { return m_answers.value(request); }

    // The answer file for a recorded request file: only the final ".in" of
    // the name becomes ".out", folder names stay as they are.
    static QString answerPathFor(const QString &requestPath);

public slots:
    void handleConnectionFailure();
    void incomingConnection();
    void clientReadyRead();
    void clientDisconnected();

private:
    void loadRecordings(const QString &folder);

    QTcpServer *m_server = nullptr;
    QList<QTcpSocket *> m_clients;
    QMap<QByteArray, QString> m_answers;
    quint16 m_port = DefaultPort;
};
