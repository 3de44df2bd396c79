/*
 * Plays a relay over real loopback sockets, with faults that tests can switch on. startListening()
 * opens the listener and the wake pipe and starts the thread; run() then polls them together with
 * the open connections, collects bytes until a request is whole and sends what answerFor()
 * returns. The setters and requests() share their state with that thread under one mutex. stop()
 * wakes the thread through the pipe and joins it.
 */
#include "harrowind/tests/fakerelay.h"

#include "harrowind/frames/framecodec.h"
#include "harrowind/frames/modbusframe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>

FakeRelay::FakeRelay(const RelayFiles &files, quint16 port) : m_files(files), m_port(port)
{
}

FakeRelay::~FakeRelay()
{
    stop();
}

// Can be called again, as the destructor does after an explicit stop: a joined thread is no longer
// joinable and closed descriptors are -1.
void FakeRelay::stop()
{
    if (m_thread.joinable()) {
        const char stop = 0;
        (void)::write(m_wake[1], &stop, 1);
        // The join comes before the closing, because the thread still polls these descriptors
        // until it sees the wake byte.
        m_thread.join();
    }
    for (int *fd : {&m_listener, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

bool FakeRelay::startListening()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    // Lets a new relay bind the same port while connections of an earlier one are still in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // getsockname() replaces the requested port with the bound one, which matters for port 0. When
    // a step fails, the descriptors already open stay in the members for stop() to close.
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 8) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    // Started last, since run() uses both the listener and the pipe at once.
    m_thread = std::thread([this] { run(); });
    return true;
}

void FakeRelay::setFile(const std::string &name, const std::vector<char> &bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_files.files[name] = bytes;
}

void FakeRelay::setSpaAnswer(const std::string &answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spaAnswer = answer;
}

void FakeRelay::setBursts(size_t bytes, int pauseMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_burstBytes = bytes;
    m_burstPauseMs = pauseMs;
}

// A limit of 0 sends nothing and closes the connection right after the request.
void FakeRelay::setCloseAfter(const std::string &name, size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closeAfter[name] = bytes;
}

void FakeRelay::setSilent(const std::string &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent.insert(name);
}

void FakeRelay::setWithoutStatus(const std::string &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_withoutStatus.insert(name);
}

void FakeRelay::clearWithoutStatus()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_withoutStatus.clear();
}

// Gives a copy made under the lock, so the caller can go through it while the thread adds
// requests.
std::vector<std::string> FakeRelay::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// An empty result means that nothing is sent. closeAfter stays SIZE_MAX unless a limit is set for
// the name, and run() takes that value as keeping the connection open.
std::vector<char> FakeRelay::answerFor(const std::vector<char> &request, size_t &closeAfter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeAfter = SIZE_MAX;
    const std::string name = RelayFiles::requestedName(request);
    if (!name.empty()) {
        // Noted before the faults are looked at, so requests() also lists names that get no answer
        // or a garbled one.
        m_requests.push_back(name);
        const auto close = m_closeAfter.find(name);
        if (close != m_closeAfter.end())
            closeAfter = close->second;
        if (m_silent.count(name))
            return {};
        // strlen() leaves out the terminating zero, which is exactly the byte this answer has to
        // lack.
        if (m_withoutStatus.count(name))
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
    // Station and transaction number are repeated from the request, so that the client can match
    // the answer to it.
    a.setStation(q.station());
    a.setTransactionNumber(q.transactionNumber());
    a.setQuantity(q.quantity());
    std::vector<uint8_t> d;
    // Each register goes out high byte first: address 5 reads 0x105, sent as 01 05.
    for (int i = 0; i < q.quantity(); ++i) {
        d.push_back(uint8_t((0x100 + q.address() + i) >> 8));
        d.push_back(uint8_t(q.address() + i));
    }
    a.setData(d);
    return FrameCodec::toBytes(a);
}

void FakeRelay::run()
{
    // Each connection's bytes since its last whole request.
    std::map<int, std::vector<char>> pending;
    for (;;) {
        // Rebuilt each round, with the wake pipe at 0, the listener at 1 and connections from 2
        // on. The loop below walks this copy, so it may erase from pending.
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const auto &connection : pending)
            fds.push_back({connection.first, POLLIN, 0});
        // An interrupted poll() also ends up here and is simply repeated.
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            // Creates an empty entry, which makes the new connection part of the next poll.
            if (socket >= 0)
                pending[socket];
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            const int socket = fds[i].fd;
            char bytes[65536];
            const ssize_t n = ::recv(socket, bytes, sizeof bytes, 0);
            // Zero means that the peer closed the connection, a negative value that reading
            // failed.
            if (n <= 0) {
                ::close(socket);
                pending.erase(socket);
                continue;
            }
            std::vector<char> &request = pending[socket];
            request.insert(request.end(), bytes, bytes + n);
            // A file request ends with its zero byte, a SPA query with a
            // carriage return; Modbus requests come whole.
            const char last = request.back();
            const bool file = request.size() > 3 && request[0] == 'F';
            // TCP may deliver a request in pieces, so the bytes stay in pending until the end mark
            // arrives.
            if (file && last != '\0')
                continue;
            if (request[0] == '>' && last != '\r')
                continue;
            size_t closeAfter = SIZE_MAX;
            std::vector<char> answer = answerFor(request, closeAfter);
            request.clear();
            if (answer.size() > closeAfter)
                answer.resize(closeAfter);
            size_t burst = 0;
            int pauseMs = 0;
            {
                // The settings are copied so that the lock is not held while sending or sleeping,
                // which would block the test's setters.
                std::lock_guard<std::mutex> lock(m_mutex);
                burst = m_burstBytes;
                pauseMs = m_burstPauseMs;
            }
            // A relay that pauses mid-answer: the pause is the peer's pacing,
            // not a wait of the test.
            for (size_t sent = 0, burstStart = 0; sent < answer.size();) {
                // With bursts of 10, an answer of 25 bytes goes out as 10, 10 and 5 with two
                // pauses. After a partial send, the next chunk is just the rest of the burst.
                if (burst != 0 && sent > 0 && sent - burstStart >= burst) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                    burstStart = sent;
                }
                const size_t chunk = burst == 0 ? answer.size() - sent
                                                : std::min(burst - (sent - burstStart), answer.size() - sent);
                // MSG_NOSIGNAL turns a connection closed by the peer into an error return; SIGPIPE
                // would end the test process.
                const ssize_t w = ::send(socket, answer.data() + sent, chunk, MSG_NOSIGNAL);
                if (w <= 0)
                    break;
                sent += size_t(w);
            }
            if (closeAfter != SIZE_MAX) {
                ::close(socket);
                // request refers into this entry and must not be used after the erase.
                pending.erase(socket);
            }
        }
    }
    for (const auto &connection : pending)
        ::close(connection.first);
}
