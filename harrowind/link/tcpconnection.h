#pragma once

#include "core/log/logcontext.h"
#include "harrowind/link/answershape.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Korvex {
class ChannelEthClient;
class ModbusFrame;
class SpaFrame;
} // namespace Korvex

// The link to one protection relay on its TCP port: relay files fetched with
// the ASCII file-transfer command, SPA-bus queries, Modbus input registers.
// It keeps the bytes of the last exchange for the debug dumps. Blocking, one
// thread; every call waits at most the channel's time-outs.
class TcpConnection
{
public:
    static constexpr uint16_t DefaultPort = 7001;
    // The quiet that ends an answer whose size is not fixed. Relays send a
    // file from memory without pauses; a second of silence is the end.
    static constexpr int DefaultFinalReadTimeoutMs = 1000;
    // Far more than any relay file (16 MB of analog blocks hold 7 minutes
    // at 2400 Hz; records last seconds). A longer answer is refused, not
    // kept, so a broken peer cannot make the record models grow without end.
    static constexpr size_t DefaultMaxFileSize = 16u * 1024 * 1024;

    enum class FileResult {
        Ok,
        WriteFailed,
        NoAnswer,
        TooLong,
        NoStatus,
        Closed,     // the relay closed the connection before the answer was whole
        Incomplete, // the line fell quiet before a fixed-size file was whole
        Stale,      // bytes of an earlier answer came in after it had ended
        NotConnected
    };

    TcpConnection(const std::string &host, uint16_t port, uint8_t station);
    ~TcpConnection();

    TcpConnection(const TcpConnection &) = delete;
    TcpConnection &operator=(const TcpConnection &) = delete;

    bool Connect();
    // Why the last Connect failed (host not found, refused, timed out).
    std::string connectError() const;

    // Fetches a relay file into out. True when a whole answer arrived; with
    // strip the relay's status text up to its zero byte is removed, and an
    // answer without that zero byte is refused. The answer ends when the file
    // reached its shape's exact size, or when the line was quiet for the
    // final time-out; a file then shorter than its exact size, a connection
    // the relay closed and an answer beyond the size limit fail (out empty,
    // false). Without a shape the answer ends on a quiet line.
    bool GetFile(const std::string &name, std::vector<char> &out, bool strip);
    bool GetFile(const std::string &name, std::vector<char> &out, bool strip,
                 const AnswerShape &shape);
    // Why the last GetFile gave false.
    FileResult lastFileResult() const { return m_lastFileResult; }
    // The same as a text for the log and the user, with the byte counts.
    std::string lastFileError() const { return m_lastFileError; }

    void SpaRequest(int dataNumber);
    bool SpaTransaction();
    const std::vector<std::string> &lastSpaValues() const { return m_lastSpaValues; }

    std::vector<uint16_t> ReadInputRegisters(uint16_t address, uint16_t count);
    uint16_t ReadRegister(uint16_t address);
    void WriteRegister(uint16_t address, uint16_t value);
    void RunRegisterDownload(int mode);

    // Appends the hex of the last request and answer, then forgets both.
    void HexDump(std::string &sentText, std::string &receivedText);

    // The wait for more bytes after an answer's first read; it ends every
    // transfer whose last read is full.
    void setFinalReadTimeoutMs(int ms) { m_finalReadTimeoutMs = ms; }
    void setMaxFileSize(size_t bytes) { m_maxFileSize = bytes; }
    // The wait for an answer's first byte (3000 ms); taken by Connect().
    void setReadTimeoutMs(int ms) { m_readTimeoutMs = ms; }

    LogContext *log() { return &m_log; }
    const std::string &host() const { return m_host; }

    // The request bytes of a relay file.
    static std::vector<char> fileRequest(const std::string &name);

private:
    std::unique_ptr<Korvex::ChannelEthClient> m_channel;
    std::unique_ptr<Korvex::ModbusFrame> m_modbusRequest;
    std::unique_ptr<Korvex::ModbusFrame> m_modbusAnswer;
    std::unique_ptr<Korvex::SpaFrame> m_spaQuery;
    std::unique_ptr<Korvex::SpaFrame> m_spaAnswer;
    std::vector<std::string> m_lastSpaValues;
    uint8_t m_station;
    std::vector<char> m_lastSent;
    std::vector<char> m_lastReceived;
    std::string m_host;
    uint16_t m_port;
    LogContext m_log;
    uint16_t m_lineStartRegister = 0;
    int m_finalReadTimeoutMs = DefaultFinalReadTimeoutMs;
    int m_readTimeoutMs = 3000;
    size_t m_maxFileSize = DefaultMaxFileSize;
    FileResult m_lastFileResult = FileResult::Ok;
    std::string m_lastFileError;

    bool fileFailed(FileResult result, const std::string &why, std::vector<char> &out);
};
