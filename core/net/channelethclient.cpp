#include "core/net/channelethclient.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "core/log/logcontext.h"
#include "core/log/logmessage.h"
#include "core/net/listeneth.h"
#include "core/net/peeraddress.h"
#include "core/net/wakesignal.h"

namespace Korvex {

struct ChannelEthClient::Private
{
    std::vector<std::string> hosts;
    std::vector<uint16_t> ports;
    TimeStamp connectTimeout;
    // Written by the channel's thread during an accept, read by others.
    mutable std::mutex peerLock;
    std::string peerText;
    ListenerEth *listener = nullptr;
    std::unique_ptr<QTcpSocket> socket;
    std::string errorText;
};

namespace {

// The reason of a failed connect in the words a user looks for.
std::string connectErrorText(const QTcpSocket &socket)
{
    switch (socket.error()) {
    case QAbstractSocket::HostNotFoundError: return "host not found";
    case QAbstractSocket::ConnectionRefusedError: return "connection refused";
    case QAbstractSocket::SocketTimeoutError: return "timed out";
    case QAbstractSocket::NetworkError: return "network unreachable";
    default: return socket.errorString().toStdString();
    }
}

// Whether `fd` becomes readable (or fails) within `timeoutUs`.
bool waitReadable(int fd, int64_t timeoutUs)
{
    pollfd p{fd, POLLIN, 0};
    const int64_t ms = timeoutUs <= 0 ? 0 : (timeoutUs + 999) / 1000;
    int r = 0;
    do {
        r = ::poll(&p, 1, ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms));
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

// Waits take whole milliseconds, truncated.
int toMilliseconds(TimeStamp t)
{
    const int64_t ms = t.microseconds() / 1000;
    return ms < 0 ? 0 : (ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms));
}

// Every message goes out in one write; holding small ones back for the
// acknowledgement of earlier ones (Nagle) only adds the peer's delayed-ack
// time to every round trip.
void setLowDelay(QTcpSocket &socket)
{
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

} // namespace

ChannelEthClient::ChannelEthClient(LogContext *log, const std::string &host, uint16_t port,
                                   int32_t connectTimeoutMs, int32_t readTimeoutMs,
                                   int32_t writeTimeoutMs, int32_t speed, bool optionFlag,
                                   bool closeOnReadError)
    : AbstractChannel(log)
    , d(new Private)
    , m_closeOnReadError(closeOnReadError)
{
    AddAddress(host, port);
    d->connectTimeout = TimeStamp::fromMicroseconds(static_cast<int64_t>(connectTimeoutMs * 1000.0));
    SetReadTimeout(TimeStamp::fromMilliseconds(readTimeoutMs));
    SetWriteTimeout(TimeStamp::fromMilliseconds(writeTimeoutMs));
    setSpeed(speed);
    if (optionFlag)
        SetFlag(FlagOption, true);
    SetInterByteTimeout(TimeStamp::fromMicroseconds(10000));
    KORVEX_LOG(m_log, 7) << "TCP client: " << host << ":" << uint32_t(port)
                         << ", timeout for connect [ms]:" << connectTimeoutMs
                         << ", timeout for read [ms]:" << readTimeoutMs;
}

ChannelEthClient::~ChannelEthClient()
{
    Close();
}

void ChannelEthClient::AddAddress(const std::string &host, uint16_t port)
{
    d->hosts.push_back(host);
    d->ports.push_back(port);
}

void ChannelEthClient::ClearAddresses()
{
    d->hosts.clear();
    d->ports.clear();
}

std::string ChannelEthClient::Description() const
{
    const size_t i = static_cast<size_t>(AddressIndex());
    if (i >= d->hosts.size())
        return std::string();
    return d->hosts[i] + ":" + std::to_string(d->ports[i]);
}

void ChannelEthClient::SetConnectTimeout(TimeStamp t)
{
    d->connectTimeout = t;
}

TimeStamp ChannelEthClient::ConnectTimeout() const
{
    return d->connectTimeout;
}

std::string ChannelEthClient::ErrorText() const
{
    return d->errorText;
}

std::string ChannelEthClient::PeerText() const
{
    std::lock_guard<std::mutex> guard(d->peerLock);
    return d->peerText;
}

void ChannelEthClient::setPeerText(const std::string &text)
{
    std::lock_guard<std::mutex> guard(d->peerLock);
    d->peerText = text;
}

void ChannelEthClient::SetAcceptMode(ListenerEth *listener)
{
    setState(StateAcceptPending);
    d->listener = listener;
    SetFlag(FlagAcceptMode, true);
}

bool ChannelEthClient::attachHandle(intptr_t handle)
{
    d->socket.reset(new QTcpSocket);
    if (!d->socket->setSocketDescriptor(static_cast<qintptr>(handle), QAbstractSocket::ConnectedState,
                                        QIODevice::ReadWrite)) {
        d->socket.reset();
        return false;
    }
    setPeerText(normalizePeerAddress(d->socket->peerAddress().toString().toStdString()));
    setLowDelay(*d->socket);
    return true;
}

bool ChannelEthClient::Open()
{
    if (IsDisabled())
        return false;
    if (state() == StateConnected)
        return true;
    if (Flags() & FlagAcceptMode) {
        if (state() == StateClosed)
            return false;
        if (state() == StateAcceptPending) {
            if (d->listener && d->listener->doAccept(this)) {
                LogMessage(m_log, 6) << "accepted connection from " << PeerText();
                setState(StateConnected);
                setLastReceived(TimeStamp::now());
                return true;
            }
            setState(StateClosed);
            return false;
        }
        if (d->socket)
            return false;
    }
    const size_t i = static_cast<size_t>(AddressIndex());
    if (i >= d->hosts.size()) {
        Fail();
        return false;
    }
    const std::string &host = d->hosts[i];
    const uint16_t port = d->ports[i];
    KORVEX_LOG(m_log, 7) << "Trying to connect to " << host << ":" << uint32_t(port);
    if (!d->socket)
        d->socket.reset(new QTcpSocket);
    KORVEX_LOG(m_log, 7) << "_Socket->connectToHost " << host;
    d->socket->connectToHost(QString::fromStdString(host), port, QIODevice::ReadWrite,
                             QAbstractSocket::AnyIPProtocol);
    const int ms = toMilliseconds(d->connectTimeout);
    KORVEX_LOG(m_log, 7) << "_Socket->waitForConnected " << ms << " ms, "
                         << TimeStamp::now().toText(true, false);
    if (d->socket->waitForConnected(ms)) {
        d->errorText.clear();
        setLowDelay(*d->socket);
        setState(StateConnected);
        setLastReceived(TimeStamp::now());
        KORVEX_LOG(m_log, 7) << "Connected.";
        return true;
    }
    d->errorText = connectErrorText(*d->socket);
    KORVEX_LOG(m_log, 7) << "Connection failed." << TimeStamp::now().toText(true, false);
    Fail();
    return false;
}

bool ChannelEthClient::Close()
{
    setState(StateClosed);
    setLastReceived(TimeStamp());
    if (d->socket) {
        KORVEX_LOG(m_log, 7) << "disconnecting...";
        d->socket->abort();
        d->socket.reset();
    }
    return true;
}

void ChannelEthClient::Fail()
{
    KORVEX_LOG(m_log, 7) << "Disconnection cased by Fail()";
    Close();
}

void ChannelEthClient::SwitchChannel()
{
    const auto size = static_cast<int32_t>(d->hosts.size());
    // An index left beyond a list that was cleared and refilled moves back
    // to the first address as well; otherwise the channel never opens again.
    if (size > 1 || (size == 1 && AddressIndex() >= size)) {
        int32_t next = AddressIndex() + 1;
        if (next >= size || next < 0)
            next = 0;
        setAddressIndex(next);
        KORVEX_LOG(m_log, 7) << "CChannelEthAbstract::SwitchChannel() " << d->hosts[next];
    }
    Fail();
}

bool ChannelEthClient::WaitForData(TimeStamp timeout)
{
    if (IsDisabled() || !d->socket)
        return false;
    // Bytes already buffered by the socket are there at once.
    if (d->socket->bytesAvailable() > 0)
        return true;
    if (d->socket->bytesToWrite() > 0) {
        // Output is still going out: the socket's own wait sends it.
        d->socket->waitForReadyRead(toMilliseconds(timeout));
        return d->socket->bytesAvailable() > 0 || d->socket->state() != QAbstractSocket::ConnectedState;
    }
    // A connection the peer closed is readable as well: the read that
    // follows reports the failure.
    return waitReadable(static_cast<int>(d->socket->socketDescriptor()), timeout.microseconds());
}

bool ChannelEthClient::WaitForDataOrWake(TimeStamp timeout, const WakeSignal &wake)
{
    if (IsDisabled() || !d->socket)
        return false;
    if (d->socket->bytesAvailable() > 0)
        return true;
    if (d->socket->bytesToWrite() > 0) {
        const int64_t slice = std::min<int64_t>(timeout.microseconds(), 1000);
        return WaitForData(TimeStamp::fromMicroseconds(slice));
    }
    // The descriptor is watched beside the wake signal.
    return wake.waitBeside(static_cast<int>(d->socket->socketDescriptor()), timeout.microseconds());
}

bool ChannelEthClient::readRawReturnsAtOnce() const
{
    // Output left in the socket's own buffer is sent by WaitForData, so a
    // read then still looks first.
    return !IsDisabled() && d->socket && d->socket->state() == QAbstractSocket::ConnectedState
        && d->socket->bytesToWrite() == 0;
}

uint32_t ChannelEthClient::ReadRaw(void *destination, uint32_t maximum, bool &failed)
{
    failed = false;
    if (IsDisabled() || !d->socket)
        return 0;
    if (d->socket->bytesAvailable() > 0) {
        const qint64 n = d->socket->read(static_cast<char *>(destination), maximum);
        if (n > 0)
            return static_cast<uint32_t>(n);
    } else if (d->socket->state() == QAbstractSocket::ConnectedState) {
        // Straight from the descriptor: the socket's own buffer is empty, and
        // a copy through it costs as much as the read.
        const int fd = static_cast<int>(d->socket->socketDescriptor());
        ssize_t n = 0;
        do {
            n = ::recv(fd, destination, maximum, MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        if (n > 0)
            return static_cast<uint32_t>(n);
        // 0 is a peer that closed the connection: a failure, not an idle line.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
    }
    KORVEX_LOG(m_log, 7) << "Error read from socket";
    if (m_closeOnReadError) {
        Close();
        KORVEX_LOG(m_log, 7) << "Disconnecting";
    }
    failed = true;
    return 0;
}

int32_t ChannelEthClient::WriteRaw(const void *bytes, uint32_t length)
{
    if (IsDisabled() || !d->socket)
        return 0;
    const char *from = static_cast<const char *>(bytes);
    uint32_t direct = 0;
    if (d->socket->bytesToWrite() == 0 && d->socket->state() == QAbstractSocket::ConnectedState) {
        // Straight to the descriptor while nothing waits in the socket's own
        // buffer; what does not fit at once goes through the socket below.
        const int fd = static_cast<int>(d->socket->socketDescriptor());
        while (direct < length) {
            const ssize_t k = ::send(fd, from + direct, length - direct, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (k > 0)
                direct += static_cast<uint32_t>(k);
            else if (k < 0 && errno == EINTR)
                continue;
            else if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            else {
                KORVEX_LOG(m_log, 7) << "Disconnecting while Writing";
                Close();
                return 0;
            }
        }
        if (direct == length)
            return static_cast<int32_t>(length);
    }
    qint64 n = d->socket->write(from + direct, length - direct);
    if (n >= 0)
        n += direct;
    if (d->socket->state() == QAbstractSocket::ConnectedState) {
        // Everything goes out before the call returns: a link waits on the
        // descriptor itself later, so nothing may stay behind in the
        // socket's own buffer. The write time-out bounds a peer that stops
        // reading.
        const TimeStamp deadline = TimeStamp::now() + WriteTimeout();
        if (n > 0 && !WriteTimeout().isNonZero()) {
            // Without a time-out one attempt is made; what is left is sent
            // while the channel waits for data.
            if (!d->socket->waitForBytesWritten(0))
                n = -1;
        }
        while (n > 0 && WriteTimeout().isNonZero() && d->socket->bytesToWrite() > 0) {
            const TimeStamp left = deadline - TimeStamp::now();
            if (left.microseconds() <= 0 || !d->socket->waitForBytesWritten(toMilliseconds(left) + 1)) {
                n = -1;
                break;
            }
        }
    } else {
        n = -1;
    }
    if (n >= 0)
        return static_cast<int32_t>(n);
    KORVEX_LOG(m_log, 7) << "Disconnecting while Writing";
    Close();
    return 0;
}

} // namespace Korvex
