// Frames built by libmodbus compared byte for byte with ours: requests from a
// libmodbus client (captured by a loopback TCP server, or on a pseudo
// terminal for RTU) and answers from libmodbus's own reply code.
#include "harrowind/frames/modbusframe.h"
#include "harrowind/tests/framebytes.h"

#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

using Korvex::ModbusFrame;

namespace {

// Waits up to timeoutMs for the first bytes, then goes on until the line has been silent for 50
// ms, so a frame that comes in pieces is returned whole. The end is found by silence, not by
// length: two frames sent close together would come back as one. An empty result means that
// nothing came in time, or that the other end closed or failed.
std::vector<char> readSome(int fd, int timeoutMs)
{
    std::vector<char> got;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, got.empty() ? timeoutMs : 50) > 0) {
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

// A write may take only part of the bytes, so it is repeated from where it stopped. An empty
// vector writes nothing.
void writeAll(int fd, const std::vector<char> &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        ASSERT_GT(n, 0);
        done += size_t(n);
    }
}

// Our answer to a request of ours: register k holds 0x0100 + k, coil k is on
// when k is odd.
std::vector<char> answerFor(const std::vector<char> &request, int protocol)
{
    // The function code 0 is a placeholder; parsing fills in the one from the request. A request
    // that does not parse completely gives an empty answer, so nothing is sent back and the client
    // runs into its timeout.
    ModbusFrame q(0, protocol, ModbusFrame::Request);
    if (parseInto(q, request) != ModbusFrame::ReadComplete)
        return {};
    ModbusFrame a(q.function(), protocol, ModbusFrame::Answer);
    a.setStation(q.station());
    // A client matches answers to its requests by this number, so it is returned unchanged.
    a.setTransactionNumber(q.transactionNumber());
    a.setAddress(q.address());
    a.setQuantity(q.quantity());
    // For these functions the answer repeats the value of the request, as Modbus has it for
    // writing a single coil or register.
    if (a.hasFixedData())
        a.setData(q.data());
    if (a.hasData()) {
        for (int i = 0; i < q.quantity(); ++i) {
            // k is the address in the device and i the place in the answer. Reading 11 coils from
            // 19 sets bit 0 for coil 19 and leaves bit 1 clear for coil 20.
            const int k = q.address() + i;
            if (a.sizeType() == ModbusFrame::Bits)
                a.setBit(i, k % 2 == 1);
            else {
                // Registers travel high byte first: register 16 holds 0x0110 and is written as 01
                // 10. The data must already have room for 2 bytes per register, so the quantity is
                // set before this loop.
                std::vector<uint8_t> d = a.data();
                d[size_t(2 * i)] = uint8_t((0x100 + k) >> 8);
                d[size_t(2 * i + 1)] = uint8_t(0x100 + k);
                a.setData(d);
            }
        }
    }
    return frameBytes(a);
}

// A loopback server that records every request and answers with answerFor.
class CaptureServer
{
public:
    CaptureServer()
    {
        // Port 0 lets the system choose a free port, which getsockname then reads back. The socket
        // is listening before the constructor returns, so a client can connect at once.
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_listen, 1);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Started last, when the socket is ready and all members, also those declared after the
        // thread, are constructed.
        m_thread = std::thread([this] { run(); });
    }
    ~CaptureServer()
    {
        // The thread looks at the flag between waits of about 100 ms. The listening socket is
        // closed after the join, as the thread may still be polling it.
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    std::vector<std::vector<char>> requests()
    {
        // Returns a copy taken under the lock, because the server thread may still be adding
        // requests.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    void run()
    {
        pollfd p{m_listen, POLLIN, 0};
        // A poll result of 0 is a timeout; a waiting connection or an error ends the loop.
        while (!m_stop && ::poll(&p, 1, 100) == 0) {
        }
        if (m_stop)
            return;
        const int s = ::accept(m_listen, nullptr, nullptr);
        while (!m_stop) {
            const std::vector<char> request = readSome(s, 100);
            // Nothing was received in this interval, so the flag is checked again.
            if (request.empty())
                continue;
            {
                // Stored before the answer is sent: once the client has its answer, the request is
                // certain to be in the list. The lock is released before writing.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            writeAll(s, answerFor(request, ModbusFrame::Tcp));
        }
        ::close(s);
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::vector<char>> m_requests;
};

// Station 1 is the one the libmodbus contexts are set to. An empty `data` leaves the frame's data
// alone, which suits the read requests.
ModbusFrame request(uint8_t function, int protocol, uint16_t address, uint16_t quantity,
                    std::vector<uint8_t> data = {})
{
    ModbusFrame f(function, protocol, ModbusFrame::Request);
    f.setStation(1);
    f.setAddress(address);
    f.setQuantity(quantity);
    if (!data.empty())
        f.setData(data);
    return f;
}

// Every request libmodbus makes in `calls`, and ours for the same operations.
struct Operation
{
    // The name is printed with failures. `call` returns libmodbus's own result, negative on
    // failure, and `ours` must describe the same function, address, quantity and values as the
    // call.
    const char *what;
    std::function<int(modbus_t *)> call;
    ModbusFrame ours;
};

std::vector<Operation> operations(int protocol)
{
    // Reads come before writes. libmodbus's reply code really changes its tables, and coils 19 to
    // 28 are both read and written, so another order would make its answers differ from
    // answerFor's fixed pattern.
    return {
        {"read coils", [](modbus_t *c) { uint8_t b[20]; return modbus_read_bits(c, 19, 11, b); },
         request(1, protocol, 19, 11)},
        {"read inputs",
         [](modbus_t *c) { uint8_t b[20]; return modbus_read_input_bits(c, 196, 5, b); },
         request(2, protocol, 196, 5)},
        {"read holding",
         [](modbus_t *c) { uint16_t r[4]; return modbus_read_registers(c, 7, 3, r); },
         request(3, protocol, 7, 3)},
        {"read input registers",
         [](modbus_t *c) {
             uint16_t r[2] = {0, 0};
             const int n = modbus_read_input_registers(c, 16, 2, r);
             // Checks the received values too: registers 16 and 17 must hold 0x110 and 0x111. Any
             // other result becomes -100, which the caller's test for a negative number reports.
             return (n == 2 && r[0] == 0x110 && r[1] == 0x111) ? n : -100;
         },
         request(4, protocol, 16, 2)},
        {"write coil", [](modbus_t *c) { return modbus_write_bit(c, 172, 1); },
         request(5, protocol, 172, 0, {0xff, 0x00})},
        {"write register", [](modbus_t *c) { return modbus_write_register(c, 1, 0x1234); },
         request(6, protocol, 1, 0, {0x12, 0x34})},
        {"write coils",
         [](modbus_t *c) {
             // Coils are packed from the lowest bit up. The first eight give 1 + 4 + 8 + 64 + 128
             // = 0xcd, the last two give 0x01.
             const uint8_t bits[10] = {1, 0, 1, 1, 0, 0, 1, 1, 1, 0};
             return modbus_write_bits(c, 19, 10, bits);
         },
         request(15, protocol, 19, 10, {0xcd, 0x01})},
        {"write registers",
         [](modbus_t *c) {
             // Each register goes out high byte first, giving 00 0a 01 02.
             const uint16_t regs[2] = {0x000a, 0x0102};
             return modbus_write_registers(c, 1, 2, regs);
         },
         request(16, protocol, 1, 2, {0x00, 0x0a, 0x01, 0x02})},
    };
}

TEST(LibmodbusTest, TcpRequestsMatchOursAndOurAnswersSatisfyIt)
{
    CaptureServer server;
    modbus_t *client = modbus_new_tcp("127.0.0.1", server.port());
    ASSERT_NE(client, nullptr);
    modbus_set_slave(client, 1);
    modbus_set_response_timeout(client, 10, 0);
    ASSERT_EQ(modbus_connect(client), 0);
    std::vector<Operation> ops = operations(ModbusFrame::Tcp);
    // The calls run one after the other and each waits for its answer, so the server's silence
    // rule cannot merge two requests, and the captured list has the order of `ops`.
    for (Operation &op : ops)
        EXPECT_GE(op.call(client), 0) << op.what << ": " << modbus_strerror(errno);
    modbus_close(client);
    modbus_free(client);

    const auto captured = server.requests();
    ASSERT_EQ(captured.size(), ops.size());
    for (size_t i = 0; i < ops.size(); ++i) {
        ModbusFrame &ours = ops[i].ours;
        // libmodbus counts transactions itself; the rest must be equal.
        ours.setTransactionNumber(uint16_t(uint8_t(captured[i][0]) << 8 | uint8_t(captured[i][1])));
        EXPECT_EQ(frameHex(ours), QByteArray(captured[i].data(), int(captured[i].size())).toHex(' '))
            << ops[i].what;
    }
}

// libmodbus's reply code on one end of a socket pair, our request on the other.
class LibmodbusReplier
{
public:
    explicit LibmodbusReplier(int protocol) : m_protocol(protocol)
    {
        // The tables follow the same pattern as answerFor: odd coils on, register k holding 0x100
        // + k. This is what allows comparing the two answers byte for byte. Addresses 0 to 299
        // exist.
        m_map = modbus_mapping_new(300, 300, 300, 300);
        for (int k = 0; k < 300; ++k) {
            m_map->tab_bits[k] = uint8_t(k % 2);
            m_map->tab_input_bits[k] = uint8_t(k % 2);
            m_map->tab_registers[k] = uint16_t(0x100 + k);
            m_map->tab_input_registers[k] = uint16_t(0x100 + k);
        }
    }
    ~LibmodbusReplier() { modbus_mapping_free(m_map); }

    // Everything happens in one thread: the request is small enough to wait in the buffer of the
    // socket or terminal until modbus_receive reads it. Both descriptors are our end of the
    // connection.
    std::vector<char> replyTo(int fdToServer, int fdFromServer, modbus_t *server,
                              const std::vector<char> &requestBytes)
    {
        writeAll(fdToServer, requestBytes);
        // Sized for the longer of the two frame kinds, since the class serves both protocols.
        uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH > MODBUS_TCP_MAX_ADU_LENGTH
                          ? MODBUS_RTU_MAX_ADU_LENGTH : MODBUS_TCP_MAX_ADU_LENGTH];
        const int rc = modbus_receive(server, query);
        EXPECT_GT(rc, 0) << modbus_strerror(errno);
        // libmodbus returns -1 on an error and 0 for a request it ignores, such as one for another
        // station; there is no reply to wait for then.
        if (rc <= 0)
            return {};
        EXPECT_GT(modbus_reply(server, query, rc, m_map), 0);
        return readSome(fdFromServer, 5000);
    }

private:
    int m_protocol;
    modbus_mapping_t *m_map;
};

TEST(LibmodbusTest, TcpAnswersMatchOurs)
{
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    // The address and port are never used: the context is neither connected nor listening, but is
    // handed one end of the socket pair.
    modbus_t *server = modbus_new_tcp("127.0.0.1", 1502);
    modbus_set_socket(server, sv[0]);
    LibmodbusReplier replier(ModbusFrame::Tcp);
    for (Operation &op : operations(ModbusFrame::Tcp)) {
        // Two different bytes, so a swapped order would show in the comparison.
        op.ours.setTransactionNumber(0x0102);
        const std::vector<char> req = frameBytes(op.ours);
        const std::vector<char> theirs = replier.replyTo(sv[1], sv[1], server, req);
        const std::vector<char> ours = answerFor(req, ModbusFrame::Tcp);
        EXPECT_EQ(QByteArray(theirs.data(), int(theirs.size())).toHex(' '),
                  QByteArray(ours.data(), int(ours.size())).toHex(' '))
            << op.what;
        ModbusFrame parsed(0, ModbusFrame::Tcp, ModbusFrame::Answer);
        EXPECT_EQ(parseInto(parsed, theirs), ModbusFrame::ReadComplete) << op.what;
    }
    // An exception: reading past the table.
    ModbusFrame bad = request(3, ModbusFrame::Tcp, 299, 5);
    const std::vector<char> theirs = replier.replyTo(sv[1], sv[1], server, frameBytes(bad));
    ModbusFrame parsed(0, ModbusFrame::Tcp, ModbusFrame::Answer);
    ASSERT_EQ(parseInto(parsed, theirs), ModbusFrame::ReadComplete);
    // An exception answer carries the function code with its top bit set: 0x03 becomes 0x83.
    EXPECT_EQ(parsed.function(), 0x83);
    EXPECT_EQ(parsed.errorCode(), MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    // No transaction number is set here or in `bad`, so both carry the default and the frames can
    // match.
    ModbusFrame ours(3, ModbusFrame::Tcp, ModbusFrame::Answer);
    ours.setStation(1);
    ours.setErrorCode(MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    EXPECT_EQ(frameHex(ours), QByteArray(theirs.data(), int(theirs.size())).toHex(' '));
    // modbus_free releases the context but leaves the socket open, so both ends are closed by
    // hand.
    modbus_free(server);
    ::close(sv[0]);
    ::close(sv[1]);
}

// A pseudo terminal stands in for the serial line.
struct Pty
{
    // `slave` stays empty when any step fails, which the test takes as the sign to skip. The name
    // is copied into a string because ptsname returns a buffer that later calls overwrite.
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slave = ::ptsname(master);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
    int master = -1;
    std::string slave;
};

TEST(LibmodbusTest, RtuRequestsAndAnswersMatchOurs)
{
    Pty line;
    if (line.slave.empty())
        GTEST_SKIP() << "no pseudo terminal";
    modbus_t *client = modbus_new_rtu(line.slave.c_str(), 115200, 'N', 8, 1);
    ASSERT_NE(client, nullptr);
    modbus_set_slave(client, 1);
    modbus_set_response_timeout(client, 10, 0);
    ASSERT_EQ(modbus_connect(client), 0) << modbus_strerror(errno);

    for (Operation &op : operations(ModbusFrame::Rtu)) {
        std::vector<char> captured;
        // The call below blocks until it has an answer, so the device's side needs a thread of its
        // own. It reads one request, keeps it and answers it.
        std::thread device([&] {
            captured = readSome(line.master, 10000);
            writeAll(line.master, answerFor(captured, ModbusFrame::Rtu));
        });
        EXPECT_GE(op.call(client), 0) << op.what << ": " << modbus_strerror(errno);
        // `captured` is written by the thread, so it may be read only after the join.
        device.join();
        EXPECT_EQ(frameHex(op.ours), QByteArray(captured.data(), int(captured.size())).toHex(' '))
            << op.what;
    }
    // The client has to leave the line before the server opens the same terminal, or both would
    // compete for the bytes.
    modbus_close(client);
    modbus_free(client);

    // libmodbus answering on the line.
    modbus_t *server = modbus_new_rtu(line.slave.c_str(), 115200, 'N', 8, 1);
    // In RTU mode libmodbus ignores requests for other stations, so this must equal the station
    // set in request().
    modbus_set_slave(server, 1);
    ASSERT_EQ(modbus_connect(server), 0);
    LibmodbusReplier replier(ModbusFrame::Rtu);
    for (Operation &op : operations(ModbusFrame::Rtu)) {
        const std::vector<char> req = frameBytes(op.ours);
        // The master side serves for both directions, so it is passed twice.
        const std::vector<char> theirs = replier.replyTo(line.master, line.master, server, req);
        const std::vector<char> ours = answerFor(req, ModbusFrame::Rtu);
        EXPECT_EQ(QByteArray(theirs.data(), int(theirs.size())).toHex(' '),
                  QByteArray(ours.data(), int(ours.size())).toHex(' '))
            << op.what;
    }
    modbus_close(server);
    modbus_free(server);
}

} // namespace
