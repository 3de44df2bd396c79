#include "harrowind/tests/fakerelay.h"

#include "harrowind/frames/framecodec.h"
#include "harrowind/frames/modbusframe.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

FakeRelay::FakeRelay(const RelayFiles &files, quint16 port) : m_files(files), m_port(port)
{
}

FakeRelay::~FakeRelay()
{
    quit();
    wait();
}

bool FakeRelay::startListening()
{
    start();
    m_ready.acquire();
    return m_listening;
}

void FakeRelay::setFile(const std::string &name, const std::vector<char> &bytes)
{
    QMutexLocker lock(&m_mutex);
    m_files.files[name] = bytes;
}

void FakeRelay::setSpaAnswer(const std::string &answer)
{
    QMutexLocker lock(&m_mutex);
    m_spaAnswer = answer;
}

void FakeRelay::setBursts(size_t bytes, int pauseMs)
{
    QMutexLocker lock(&m_mutex);
    m_burstBytes = bytes;
    m_burstPauseMs = pauseMs;
}

void FakeRelay::setCloseAfter(const std::string &name, size_t bytes)
{
    QMutexLocker lock(&m_mutex);
    m_closeAfter[name] = bytes;
}

std::vector<std::string> FakeRelay::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

std::vector<char> FakeRelay::answerFor(const std::vector<char> &request, size_t &closeAfter)
{
    QMutexLocker lock(&m_mutex);
    closeAfter = SIZE_MAX;
    const std::string name = RelayFiles::requestedName(request);
    if (!name.empty()) {
        m_requests.push_back(name);
        const auto close = m_closeAfter.find(name);
        if (close != m_closeAfter.end())
            closeAfter = close->second;
        if (silent.count(name))
            return {};
        if (withoutStatus.count(name))
            return std::vector<char>(Garbled, Garbled + std::strlen(Garbled));
        return m_files.answer(name);
    }
    if (!request.empty() && request[0] == '>') {
        m_requests.push_back(std::string(request.begin(), request.end()));
        return std::vector<char>(m_spaAnswer.begin(), m_spaAnswer.end());
    }
    // Modbus TCP: input registers k read 0x100 + k.
    Korvex::ModbusFrame q(4, Korvex::ModbusFrame::Tcp, Korvex::ModbusFrame::Request);
    if (request.empty() || FrameCodec::fromBytes(q, request) != 0)
        return {};
    m_requests.push_back("modbus");
    Korvex::ModbusFrame a(4, Korvex::ModbusFrame::Tcp, Korvex::ModbusFrame::Answer);
    a.setStation(q.station());
    a.setTransactionNumber(q.transactionNumber());
    a.setQuantity(q.quantity());
    std::vector<uint8_t> d;
    for (int i = 0; i < q.quantity(); ++i) {
        d.push_back(uint8_t((0x100 + q.address() + i) >> 8));
        d.push_back(uint8_t(q.address() + i));
    }
    a.setData(d);
    return FrameCodec::toBytes(a);
}

void FakeRelay::run()
{
    QTcpServer server;
    m_listening = server.listen(QHostAddress::LocalHost, m_port);
    if (m_listening)
        m_port = server.serverPort();
    m_ready.release();
    if (!m_listening)
        return;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            auto pending = std::make_shared<std::vector<char>>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                const QByteArray bytes = socket->readAll();
                pending->insert(pending->end(), bytes.begin(), bytes.end());
                // A file request ends with its zero byte, a SPA query with a
                // carriage return; Modbus requests come whole.
                const char last = pending->back();
                const bool file = pending->size() > 3 && (*pending)[0] == 'F';
                if (file && last != '\0')
                    return;
                if ((*pending)[0] == '>' && last != '\r')
                    return;
                size_t closeAfter = SIZE_MAX;
                std::vector<char> answer = answerFor(*pending, closeAfter);
                pending->clear();
                if (answer.size() > closeAfter)
                    answer.resize(closeAfter);
                size_t burst = 0;
                int pauseMs = 0;
                {
                    QMutexLocker lock(&m_mutex);
                    burst = m_burstBytes;
                    pauseMs = m_burstPauseMs;
                }
                for (size_t sent = 0; sent < answer.size();) {
                    const size_t n = burst == 0 ? answer.size() - sent
                                                : std::min(burst, answer.size() - sent);
                    if (sent > 0)
                        QThread::msleep(unsigned(pauseMs));
                    socket->write(answer.data() + sent, qint64(n));
                    socket->waitForBytesWritten(10000);
                    sent += n;
                }
                if (closeAfter != SIZE_MAX) {
                    socket->disconnectFromHost();
                    return;
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    exec();
}
