#include "harrowind/link/tcpconnection.h"

#include "core/io/bytestream.h"
#include "core/log/logmessage.h"
#include "core/net/channelethclient.h"
#include "harrowind/frames/framecodec.h"
#include "harrowind/frames/modbusframe.h"
#include "harrowind/frames/spaframe.h"

#include <QDebug>
#include <algorithm>
#include <cstdio>

using Korvex::ModbusFrame;
using Korvex::SpaFrame;

namespace {

constexpr uint32_t kReadChunk = 4096;
// A read shorter than a full TCP segment's payload ends a file transfer.
constexpr uint32_t kSegmentPayload = 1460;
constexpr uint32_t kShortAnswer = 256;
const char kFileCommand[] = "FTC Open read /faultrec/pcconf/";
// The register download polls a busy relay at most this often.
constexpr int kMaxBusyPolls = 1000;

LogBytes byteRun(const std::vector<char> &bytes)
{
    return LogBytes{bytes.data(), uint32_t(bytes.size())};
}

LogBytes byteRun(const char *bytes, size_t size)
{
    return LogBytes{bytes, uint32_t(size)};
}

// The answer as text for a log line; bytes that are not printable are shown
// as \xNN so that relay bytes cannot forge lines or terminal controls.
std::string printable(const char *bytes, size_t size)
{
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += char(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        }
    }
    return out;
}

void appendHex(std::string &text, const std::vector<char> &bytes)
{
    static const char digits[] = "0123456789abcdef";
    for (char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        text += digits[c >> 4];
        text += digits[c & 15];
    }
}

} // namespace

TcpConnection::TcpConnection(const std::string &host, uint16_t port, uint8_t station)
    : m_station(station), m_host(host), m_port(port), m_log(LogContext::top(), host, true)
{
}

TcpConnection::~TcpConnection()
{
    // The channel logs into m_log while it closes.
    m_channel.reset();
}

std::vector<char> TcpConnection::fileRequest(const std::string &name)
{
    std::string text = kFileCommand;
    text += name;
    text.push_back('\0');
    return std::vector<char>(text.begin(), text.end());
}

bool TcpConnection::Connect()
{
    m_channel = std::make_unique<Korvex::ChannelEthClient>(&m_log, m_host, m_port, 1000,
                                                           m_readTimeoutMs, 3000, 9600, false,
                                                           true);
    LogMessage(&m_log, 6) << "Connecting to " << m_host << ":" << uint32_t(m_port) << " ("
                          << uint32_t(m_station) << ")";
    if (!m_channel->Open())
        return false;
    m_modbusRequest = std::make_unique<ModbusFrame>(4, ModbusFrame::Tcp, ModbusFrame::Request);
    m_modbusAnswer = std::make_unique<ModbusFrame>(4, ModbusFrame::Tcp, ModbusFrame::Answer);
    m_spaQuery = std::make_unique<SpaFrame>(SpaFrame::Query);
    m_spaAnswer = std::make_unique<SpaFrame>(SpaFrame::Answer);
    m_modbusRequest->setStation(m_station);
    m_modbusAnswer->setStation(m_station);
    m_spaQuery->setSlaveNumber(m_station);
    m_spaAnswer->setSlaveNumber(m_station);
    return true;
}

bool TcpConnection::GetFile(const std::string &name, std::vector<char> &out, bool strip)
{
    LogMessage(&m_log, 6) << "GetFile:" << name;
    out.clear();
    m_lastFileResult = FileResult::Ok;
    const std::vector<char> request = fileRequest(name);
    if (!m_channel || m_channel->Write(request.data(), uint32_t(request.size()))
                          != int32_t(request.size())) {
        LogMessage(&m_log, 3) << "Write failed!";
        m_lastFileResult = FileResult::WriteFailed;
        return false;
    }
    m_lastSent = request;

    std::vector<char> chunk(kReadChunk);
    uint32_t n = m_channel->Read(chunk.data(), kReadChunk);
    if (n == 0) {
        m_lastFileResult = FileResult::NoAnswer;
        return false;
    }
    out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    // Later reads wait only the final time-out: the answer is under way.
    const TimeStamp readTimeout = m_channel->ReadTimeout();
    m_channel->SetReadTimeout(TimeStamp::fromMilliseconds(m_finalReadTimeoutMs));
    bool tooLong = false;
    for (;;) {
        n = m_channel->Read(chunk.data(), kReadChunk);
        if (n == 0)
            break;
        if (out.size() + n > m_maxFileSize) {
            tooLong = true;
            break;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
        if (n < kSegmentPayload)
            break;
    }
    m_channel->SetReadTimeout(readTimeout);
    if (tooLong) {
        LogMessage(&m_log, 3) << "Answer for " << name << " exceeds " << uint64_t(m_maxFileSize)
                              << " bytes, dropped";
        // The rest of the answer would be taken for the next one.
        m_channel->ClearInputBuffer();
        out.clear();
        m_lastReceived.clear();
        m_lastFileResult = FileResult::TooLong;
        return false;
    }
    m_lastReceived = out;

    if (strip && !out.empty()) {
        const auto zero = std::find(out.begin(), out.end(), '\0');
        if (zero == out.end()) {
            out.clear();
            m_lastFileResult = FileResult::NoStatus;
            return false;
        }
        out.erase(out.begin(), zero + 1);
    }
    return true;
}

void TcpConnection::SpaRequest(int dataNumber)
{
    if (!m_spaQuery)
        return;
    m_spaQuery->setMessageType(SpaFrame::ReadMessage);
    m_spaQuery->setDataCategory(SpaFrame::categoryOf('F'));
    m_spaQuery->setChannels(998);
    m_spaQuery->setDataNumbers(dataNumber);
    if (!SpaTransaction())
        qDebug() << "ERROR!";
}

bool TcpConnection::SpaTransaction()
{
    m_lastSent = FrameCodec::toBytes(*m_spaQuery);
    if (m_channel->Write(m_lastSent.data(), uint32_t(m_lastSent.size()))
        != int32_t(m_lastSent.size())) {
        LogMessage(&m_log, 3) << "Write failed!";
        return false;
    }
    char answer[kShortAnswer];
    const uint32_t n = m_channel->Read(answer, sizeof answer);
    m_lastReceived.assign(answer, answer + n);
    LogMessage(&m_log, 6) << "Read:" << byteRun(answer, n) << ": " << printable(answer, n);
    if (FrameCodec::fromBytes(*m_spaAnswer, answer, n) != SpaFrame::ReadComplete) {
        LogMessage(&m_log, 3) << "Incomplete Answer!";
        return false;
    }
    m_lastSpaValues = m_spaAnswer->dataValues();
    return true;
}

std::vector<uint16_t> TcpConnection::ReadInputRegisters(uint16_t address, uint16_t count)
{
    std::vector<uint16_t> words;
    if (!m_modbusRequest)
        return words;
    m_modbusRequest->setFunction(4);
    m_modbusAnswer->setFunction(4);
    m_modbusRequest->setAddress(address);
    m_modbusRequest->setQuantity(count);
    const std::vector<char> request = FrameCodec::toBytes(*m_modbusRequest);
    LogMessage(&m_log, 6) << "Write:" << byteRun(request);
    if (m_channel->Write(request.data(), uint32_t(request.size())) != int32_t(request.size()))
        LogMessage(&m_log, 3) << "Write failed!";
    char answer[kShortAnswer];
    const uint32_t n = m_channel->Read(answer, sizeof answer);
    LogMessage(&m_log, 6) << "Read:" << byteRun(answer, n);
    if (FrameCodec::fromBytes(*m_modbusAnswer, answer, n) == ModbusFrame::ReadIncomplete)
        LogMessage(&m_log, 3) << "Incomplete Answer!";
    LogMessage(&m_log, 6) << "size:" << m_modbusAnswer->dataSize();
    // Words the answer does not hold read as 0.
    ByteStream &in = m_modbusAnswer->dataReader(ByteStream::BigEndian);
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t w = 0;
        in.get16(w);
        words.push_back(w);
    }
    return words;
}

uint16_t TcpConnection::ReadRegister(uint16_t address)
{
    const std::vector<uint16_t> words = ReadInputRegisters(address, 1);
    return words.empty() ? 0 : words[0];
}

void TcpConnection::WriteRegister(uint16_t, uint16_t)
{
    // The relay's write request and register map are not settled; nothing
    // is sent.
}

void TcpConnection::RunRegisterDownload(int mode)
{
    LogMessage(&m_log, 6) << (mode == 1 ? "Opening session in uncompressed mode..."
                                        : "Opening session in compressed mode...");
    WriteRegister(40001, uint16_t(mode));
    LogMessage(&m_log, 6) << " Done.";
    const uint16_t n = ReadRegister(30039);
    LogMessage(&m_log, 6) << "Records available on device:\t" << n << ".";
    if (n == 0)
        LogMessage(&m_log, 6) << "No records to download.";
    for (uint32_t k = 1; k <= n; ++k) {
        if (ReadRegister(30058) == 2) {
            LogMessage(&m_log, 6) << "Waiting for device to finish memory reordering...";
            for (int polls = 0; polls < kMaxBusyPolls && ReadRegister(30058) == 2; ++polls) {
            }
            LogMessage(&m_log, 6) << " Done.";
        }
        WriteRegister(40002, uint16_t(k));
        ReadRegister(30040);
        const uint16_t lines = ReadRegister(30057);
        LogMessage(&m_log, 6) << "Record " << k << " of " << n << " contains " << lines
                              << " lines; now will be saved to " << ".";
        for (uint32_t j = 1; j <= lines; ++j) {
            LogMessage(&m_log, 6) << (j - 1) << "/" << lines;
            WriteRegister(40003, uint16_t(j));
            const std::vector<uint16_t> words =
                ReadInputRegisters(m_lineStartRegister, mode == 2 ? 32 : 64);
            std::vector<char> bytes;
            for (uint16_t w : words) {
                bytes.push_back(char(w & 0xff));
                bytes.push_back(char(w >> 8));
            }
            LogMessage(&m_log, 6) << "read line" << j << ":" << byteRun(bytes);
        }
        if (lines != 0)
            LogMessage(&m_log, 6) << lines << "/" << lines;
        LogMessage(&m_log, 6) << "File is downloaded.";
    }
    LogMessage(&m_log, 6) << "Closing session.";
    WriteRegister(40001, 0);
    LogMessage(&m_log, 6) << "All done.";
}

void TcpConnection::HexDump(std::string &sentText, std::string &receivedText)
{
    appendHex(sentText, m_lastSent);
    appendHex(receivedText, m_lastReceived);
    m_lastSent.clear();
    m_lastReceived.clear();
}
