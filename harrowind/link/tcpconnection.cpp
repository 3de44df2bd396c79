/*
 * Exchanges data with one relay over a single blocking channel: named files, SPA-bus reads and
 * Modbus input registers. Connect creates the channel and the query and answer frames that later
 * calls reuse, so it has to succeed first. File bytes are gathered until an AnswerShape or a quiet
 * line ends them, while a SPA or Modbus answer is taken from one Read and decoded into its frame.
 * File and SPA exchanges leave their raw bytes in m_lastSent and m_lastReceived, which HexDump
 * writes out and empties.
 */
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
// A SPA or Modbus answer is taken with a single Read into a buffer of this size. The longest
// register read made here, 64 words, needs 9 + 128 = 137 bytes as Modbus TCP.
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
        // Without the cast a byte from 0x80 up would be negative where char is signed and would
        // print as more than two hex digits.
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The backslash is escaped as well, as \x5c, so that a relay text containing the
        // characters \x0d cannot be confused with an escaped carriage return.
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

// Members are destroyed in reverse order of declaration and m_log is declared after m_channel, so
// without the explicit reset the log would be gone before the channel.
TcpConnection::~TcpConnection()
{
    // The channel logs into m_log while it closes.
    m_channel.reset();
}

std::vector<char> TcpConnection::fileRequest(const std::string &name)
{
    std::string text = kFileCommand;
    text += name;
    // The closing zero byte is part of the request and is sent: a name of 5 letters gives 31 + 5 +
    // 1 = 37 bytes.
    text.push_back('\0');
    return std::vector<char>(text.begin(), text.end());
}

// A failed Connect keeps its channel, so the reason can still be read here; before the first
// Connect the text is empty.
std::string TcpConnection::connectError() const
{
    return m_channel ? m_channel->ErrorText() : std::string();
}

// The frames are created only after the channel opened. Until a first Connect succeeds they are
// null, which is what SpaRequest and ReadInputRegisters test before they touch the channel.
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
    // This shape has an exact size of 0: completeAt never ends the reading early and wholeAt
    // accepts any length, even an empty file.
    return GetFile(name, out, strip, AnswerShape::untilQuiet());
}

// Ends a failed GetFile: empties out, stores the reason and gives false for the caller to return.
// It leaves m_lastReceived alone, so the dumps can still show what came.
bool TcpConnection::fileFailed(FileResult result, const std::string &why, std::vector<char> &out)
{
    out.clear();
    m_lastFileResult = result;
    m_lastFileError = why;
    return false;
}

// While reading, out holds the raw answer including the status text. Only after the loop is the
// result judged, the raw answer kept for the dumps, the status cut off and the size checked, in
// that order.
bool TcpConnection::GetFile(const std::string &name, std::vector<char> &out, bool strip,
                            const AnswerShape &shape)
{
    LogMessage(&m_log, 6) << "GetFile:" << name;
    out.clear();
    m_lastFileResult = FileResult::Ok;
    m_lastFileError.clear();
    if (!m_channel || !m_channel->IsConnected())
        return fileFailed(FileResult::NotConnected, "not connected", out);
    // Bytes waiting before the request belong to an earlier answer that was
    // taken as ended: they would be read as the start of this one.
    if (m_channel->WaitForData(TimeStamp())) {
        m_channel->ClearInputBuffer();
        // A close by the peer can also make a socket readable, so the state is asked again here to
        // tell Closed from Stale. In both cases nothing has been sent yet.
        if (!m_channel->IsConnected())
            return fileFailed(FileResult::Closed, "connection closed by the relay", out);
        return fileFailed(FileResult::Stale, "bytes of an earlier answer came in late", out);
    }
    const std::vector<char> request = fileRequest(name);
    if (m_channel->Write(request.data(), uint32_t(request.size())) != int32_t(request.size())) {
        LogMessage(&m_log, 3) << "Write failed!";
        return fileFailed(FileResult::WriteFailed, "write failed", out);
    }
    // Set only after a complete write; after a failed one the dumps still hold the earlier
    // request.
    m_lastSent = request;

    // Where the file starts: after the status text's zero byte.
    auto fileBytes = [&]() -> size_t {
        if (!strip)
            return out.size();
        // The status text does not count towards the file: 3 status characters, the zero byte and
        // 50 file bytes make out 54 long and give 54 - 3 - 1 = 50. Until the zero byte has come
        // the file counts as 0 bytes, so a fixed size cannot be reached too early.
        const auto zero = std::find(out.begin(), out.end(), '\0');
        return zero == out.end() ? 0 : size_t(out.end() - zero - 1);
    };
    std::vector<char> chunk(kReadChunk);
    const TimeStamp readTimeout = m_channel->ReadTimeout();
    FileResult result = FileResult::Ok;
    for (bool first = true;; first = false) {
        if (!first && shape.completeAt(fileBytes()))
            break;
        // The first byte may take the read time-out; once the answer flows,
        // a quiet line for the final time-out ends it.
        if (!first)
            m_channel->SetReadTimeout(TimeStamp::fromMilliseconds(m_finalReadTimeoutMs));
        const uint32_t n = m_channel->Read(chunk.data(), kReadChunk);
        // An empty read has three meanings: the connection is closed, nothing came at all, or the
        // line fell quiet after some data. The last keeps Ok, and the shape decides below whether
        // the file is whole.
        if (n == 0) {
            if (!m_channel->IsConnected())
                result = FileResult::Closed;
            else if (first)
                result = FileResult::NoAnswer;
            break;
        }
        // Tested before the bytes are added, so out never grows past the limit; an answer of
        // exactly m_maxFileSize bytes is still accepted.
        if (out.size() + n > m_maxFileSize) {
            result = FileResult::TooLong;
            break;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    }
    // The loop may have set the shorter final time-out. Without this the next request would wait
    // only that long for its first byte.
    m_channel->SetReadTimeout(readTimeout);

    const std::string received = std::to_string(out.size()) + " bytes";
    switch (result) {
    case FileResult::NoAnswer:
        // The last answer stays for the dumps.
        return fileFailed(result, "no answer", out);
    case FileResult::TooLong:
        LogMessage(&m_log, 3) << "Answer for " << name << " exceeds " << uint64_t(m_maxFileSize)
                              << " bytes, dropped";
        // The rest of the answer would be taken for the next one.
        m_channel->ClearInputBuffer();
        // The answer before this one does not belong to the request in m_lastSent, so it is not
        // left for the dumps either.
        m_lastReceived.clear();
        return fileFailed(result, "answer longer than " + std::to_string(m_maxFileSize) + " bytes",
                          out);
    default:
        break;
    }
    // Copied before the status is removed, so the dumps show the answer as received, including the
    // part that came before a close.
    m_lastReceived = out;
    if (result == FileResult::Closed)
        return fileFailed(result, "connection closed by the relay after " + received, out);

    if (strip) {
        // Only the first zero byte ends the status; later ones are file data and stay.
        const auto zero = std::find(out.begin(), out.end(), '\0');
        if (zero == out.end())
            return fileFailed(FileResult::NoStatus, "answer without status", out);
        out.erase(out.begin(), zero + 1);
    }
    // With an exact size of 50, 49 bytes fail and 52 pass with all 52 left in out.
    if (!shape.wholeAt(out.size()))
        return fileFailed(FileResult::Incomplete,
                          "incomplete answer: " + std::to_string(out.size()) + " bytes, not "
                              + std::to_string(shape.exactSize) + " bytes",
                          out);
    return true;
}

// Reads one data number of category F on channel 998; station 1 and data number 2 give the query
// >1R998F2:XX. The values are then in lastSpaValues, which keeps those of the last good query when
// this one fails.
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
    // Stored before decoding, so that an answer the frame does not accept still appears in the
    // dumps.
    m_lastReceived.assign(answer, answer + n);
    LogMessage(&m_log, 6) << "Read:" << byteRun(answer, n) << ": " << printable(answer, n);
    if (FrameCodec::fromBytes(*m_spaAnswer, answer, n) != SpaFrame::ReadComplete) {
        LogMessage(&m_log, 3) << "Incomplete Answer!";
        return false;
    }
    m_lastSpaValues = m_spaAnswer->dataValues();
    return true;
}

// Gives an empty vector when the frames do not exist yet, otherwise exactly count words. The bytes
// go to the log but not into m_lastSent and m_lastReceived, so HexDump does not show register
// reads.
std::vector<uint16_t> TcpConnection::ReadInputRegisters(uint16_t address, uint16_t count)
{
    std::vector<uint16_t> words;
    if (!m_modbusRequest)
        return words;
    // Function 4 is Modbus Read Input Registers.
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

// A result of 0 can mean a register holding 0 or an answer without the word; callers cannot tell
// the two apart.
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
    // The counter is wider than n: a 16-bit one would wrap to 0 after 65535 and never pass an n of
    // 65535. The line counter below follows the same rule.
    for (uint32_t k = 1; k <= n; ++k) {
        if (ReadRegister(30058) == 2) {
            LogMessage(&m_log, 6) << "Waiting for device to finish memory reordering...";
            // The loop has no pause of its own; each poll is a blocking register read. After the
            // last allowed poll the record is read even if the relay still reports 2.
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
                // The low byte goes first, so the word 0x4142 is logged as 42 41, the reverse of
                // its order in the Modbus answer.
                bytes.push_back(char(w & 0xff));
                bytes.push_back(char(w >> 8));
            }
            LogMessage(&m_log, 6) << "read line" << j << ":" << byteRun(bytes);
        }
        // The loop logs the lines finished before each read, 0/3, 1/3 and 2/3 for three lines;
        // this adds the closing 3/3.
        if (lines != 0)
            LogMessage(&m_log, 6) << lines << "/" << lines;
        LogMessage(&m_log, 6) << "File is downloaded.";
    }
    LogMessage(&m_log, 6) << "Closing session.";
    WriteRegister(40001, 0);
    LogMessage(&m_log, 6) << "All done.";
}

// Both texts are appended to, two hex digits per byte without separators. A second call with no
// exchange in between adds nothing.
void TcpConnection::HexDump(std::string &sentText, std::string &receivedText)
{
    appendHex(sentText, m_lastSent);
    appendHex(receivedText, m_lastReceived);
    m_lastSent.clear();
    m_lastReceived.clear();
}
