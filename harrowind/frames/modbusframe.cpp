/*
 * Builds, sizes, writes and parses Modbus frames in three framings that share one PDU layout. The
 * function code and the regime together decide which fields exist; setFunction turns them into
 * flags, and sizing, writing and reading all follow those flags. The setters fill the fields
 * before a write, while a read takes the function code from the bytes and derives the layout again
 * before it touches the rest.
 */
#include "harrowind/frames/modbusframe.h"

#include "core/io/bytestream.h"

#include <sstream>

namespace Korvex {

ModbusFrame::ModbusFrame(uint8_t function, int protocol, int regime)
    : m_protocol(protocol), m_regime(regime)
{
    // setFunction reads m_regime, so this call has to come after the initialisers.
    setFunction(function);
}

ModbusFrame::~ModbusFrame() = default;
ModbusFrame::ModbusFrame(const ModbusFrame &) = default;
ModbusFrame &ModbusFrame::operator=(const ModbusFrame &) = default;

// Bit 7 is masked off to classify the code, so 0x83 gets the address and size type of function 3
// but the layout of an exception. Since address, quantity and sized data are reset here, the
// function must be set before them.
void ModbusFrame::setFunction(uint8_t code)
{
    m_function = code;
    const int f = code & 0x7f;
    if (f == 1 || f == 5 || f == 15)
        m_addressType = Coils;
    else if (f == 2)
        m_addressType = DiscreteInputs;
    else if (f == 3 || f == 6 || f == 16)
        m_addressType = HoldingRegisters;
    else if (f == 4)
        m_addressType = InputRegisters;
    else
        m_addressType = OtherAddress;

    if (f >= 1 && f <= 4)
        m_queryType = Read;
    else if (f == 5 || f == 6 || f == 15 || f == 16)
        m_queryType = Write;
    else
        m_queryType = OtherQuery;

    if (m_addressType == Coils || m_addressType == DiscreteInputs)
        m_sizeType = Bits;
    else if (m_addressType == OtherAddress)
        m_sizeType = OtherSize;
    else
        m_sizeType = Words;

    const bool request = m_regime == Request;
    m_hasErrorCode = (code & 0x80) != 0;
    // An exception answer carries the error code alone.
    const bool normal = !m_hasErrorCode;
    // A request for function 3 carries address and quantity, and its answer only data. A request
    // for function 16 carries address, quantity and data, and its answer repeats just address and
    // quantity.
    m_hasAddress = normal && (request || m_queryType == Write);
    m_hasQuantity = normal && ((request && m_queryType == Read) || f == 15 || f == 16);
    m_hasFixedData = normal && (f == 5 || f == 6);
    m_hasData = normal && ((!request && m_queryType == Read) || (request && (f == 15 || f == 16)));
    // Functions 5 and 6 carry one two-byte value without a count byte; the reader relies on both
    // bytes existing.
    if (m_hasFixedData)
        m_data.resize(2);
    m_address = 0;
    setQuantity(0);
}

void ModbusFrame::setErrorCode(uint8_t code)
{
    m_errorCode = code;
    // Function 3 becomes 0x83. An already marked frame is left alone, so its layout is not reset
    // again.
    if (!(m_function & 0x80))
        setFunction(uint8_t(m_function | 0x80));
}

void ModbusFrame::setQuantity(uint16_t quantity)
{
    m_quantity = quantity;
    // Bits are packed and rounded up to whole bytes: 10 coils need (10 + 7) / 8 = 2 bytes, while
    // 10 registers need 20.
    if (m_hasData)
        m_data.resize(m_sizeType == Bits ? (size_t(quantity) + 7) / 8 : size_t(quantity) * 2);
}

bool ModbusFrame::setEndAddress(uint16_t end, int wordLimit, int bitLimit)
{
    // The end is inclusive, so address 100 with end 109 gives 10. The address must already be set,
    // and a refused count leaves the old quantity in place.
    const uint16_t count = uint16_t(end - m_address + 1);
    if (count > (m_sizeType == Bits ? bitLimit : wordLimit))
        return false;
    setQuantity(count);
    return true;
}

const uint8_t *ModbusFrame::dataBytes(int offset, int length) const
{
    // The sum is taken in size_t so that a large offset plus length cannot overflow int.
    if (length <= 0 || offset < 0 || size_t(offset) + size_t(length) > m_data.size())
        return nullptr;
    return m_data.data() + offset;
}

bool ModbusFrame::getBit(int n, bool &value) const
{
    if (n < 0 || size_t(n / 8) >= m_data.size())
        return false;
    value = (m_data[size_t(n / 8)] >> (n % 8)) & 1;
    return true;
}

bool ModbusFrame::setBit(int n, bool value)
{
    if (n < 0 || size_t(n / 8) >= m_data.size())
        return false;
    const uint8_t mask = uint8_t(1u << (n % 8));
    uint8_t &byte = m_data[size_t(n / 8)];
    byte = value ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
    return true;
}

int ModbusFrame::pduSize() const
{
    // One byte is the function code, and data brings its own count byte. A read request takes 1 +
    // 2 * 2 = 5 bytes; an answer with 10 registers takes 1 + 1 + 20 = 22.
    return 1 + int(m_hasErrorCode) + 2 * (int(m_hasAddress) + int(m_hasQuantity) + int(m_hasFixedData))
           + (m_hasData ? 1 + dataSize() : 0);
}

int ModbusFrame::frameSize() const
{
    // RTU adds the station and a two-byte CRC, so a 5-byte PDU makes an 8-byte frame. TCP adds its
    // 7-byte header, station included, for 12; bare framing adds the station alone, for 6.
    if (m_protocol == Rtu)
        return pduSize() + 3;
    if (m_protocol == Tcp)
        return pduSize() + 7;
    return pduSize() + 1;
}

ByteStream &ModbusFrame::dataReader(int mode)
{
    // The old stream points into the old buffer, so it must go before the buffer is replaced.
    m_reader.stream.reset();
    const char *start = reinterpret_cast<const char *>(m_data.data());
    // An empty vector may have no storage; point at a static empty range.
    static const char empty[1] = {0};
    if (m_data.empty())
        start = empty;
    m_reader.buffer = std::make_unique<ByteBuffer>(start, start + m_data.size());
    m_reader.stream = std::make_unique<ByteStream>(m_reader.buffer.get(), mode);
    return *m_reader.stream;
}

uint16_t ModbusFrame::crc16(const uint8_t *bytes, size_t length)
{
    uint16_t crc = 0xffff;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xa001) : uint16_t(crc >> 1);
    }
    return crc;
}

int ModbusFrame::writeToByteStream(ByteStream &out)
{
    // The CRC covers this frame only, wherever it starts in the buffer.
    const std::ptrdiff_t start = out.buffer()->writeOffset();
    // The length field counts what follows it, station and PDU: a 5-byte PDU gives 6. The zero
    // before it is the protocol identifier.
    if (m_protocol == Tcp)
        out.put16(m_transaction).put16(0).put16(uint16_t(pduSize() + 1));
    out.put8(m_station).put8(m_function);
    if (m_hasErrorCode)
        out.put8(m_errorCode);
    if (m_hasAddress)
        out.put16(m_address);
    if (m_hasQuantity)
        out.put16(m_quantity);
    // setData may have left fewer than two bytes; zeros fill the gap so that the field keeps its
    // width.
    if (m_hasFixedData)
        out.put8(m_data.size() > 0 ? m_data[0] : 0).put8(m_data.size() > 1 ? m_data[1] : 0);
    if (m_hasData) {
        out.put8(uint8_t(m_data.size()));
        out.putBytes(m_data.data(), m_data.size());
    }
    if (m_protocol == Rtu) {
        const std::ptrdiff_t end = out.buffer()->writeOffset();
        const uint16_t crc = crc16(reinterpret_cast<const uint8_t *>(out.buffer()->data()) + start,
                                   size_t(end - start));
        // Modbus sends the CRC low byte first, unlike its other 16-bit fields.
        out.put8(uint8_t(crc & 0xff)).put8(uint8_t(crc >> 8));
    }
    return 0;
}

// The bytes do not say whether they are a request or an answer, so m_regime must match the
// direction being read. An incomplete result puts the read offset back to the frame's start for a
// retry with more bytes, but fields may already have changed.
int ModbusFrame::readFromByteStream(ByteStream &in)
{
    ByteBuffer &buffer = *in.buffer();
    const std::ptrdiff_t start = buffer.readOffset();
    auto incomplete = [&] {
        buffer.setReadOffset(start);
        return int(ReadIncomplete);
    };

    if (m_protocol == Tcp) {
        if (buffer.readable() < 6)
            return incomplete();
        uint16_t length = 0;
        in.get16(m_transaction).skip(2);
        in.get16(length);
        // Once the transaction, protocol and length fields are read, the whole announced remainder
        // must be there before parsing goes on.
        if (buffer.readable() < length)
            return incomplete();
    }
    if (buffer.readable() < 2)
        return incomplete();
    uint8_t station = 0;
    uint8_t function = 0;
    in.get8(station).get8(function);
    // This has to precede the field reads: it sets the flags they test, clears address and
    // quantity, and makes room for the fixed data.
    setFunction(function);
    m_station = station;

    const int fixed = int(m_hasErrorCode)
                      + 2 * (int(m_hasAddress) + int(m_hasQuantity) + int(m_hasFixedData));
    if (buffer.readable() < fixed)
        return incomplete();
    m_errorCode = 0;
    if (m_hasErrorCode)
        in.get8(m_errorCode);
    if (m_hasAddress)
        in.get16(m_address);
    if (m_hasQuantity)
        in.get16(m_quantity);
    if (m_hasFixedData)
        in.get8(m_data[0]).get8(m_data[1]);

    if (m_hasData) {
        uint8_t count = 0;
        if (buffer.readable() >= 1)
            in.get8(count);
        if (buffer.readable() < count)
            return incomplete();
        m_data.resize(count);
        if (count > 0) {
            const char *p = buffer.readPointer(count);
            std::copy(p, p + count, m_data.begin());
            in.skip(count);
        }
    }

    if (m_protocol != Rtu)
        return ReadComplete;
    if (buffer.readable() < 2)
        return incomplete();
    // The read offset now stands just past the last covered byte, so the CRC is computed before
    // its own two bytes are read.
    const uint16_t expected =
        crc16(reinterpret_cast<const uint8_t *>(buffer.data()) + start,
              size_t(buffer.readOffset() - start));
    const uint8_t low = in.readU8();
    const uint8_t high = in.readU8();
    // On a mismatch the bytes stay consumed and the fields keep what was read, so callers must
    // check the result before using them.
    return (uint16_t(low | (high << 8)) == expected) ? ReadComplete : ReadBroken;
}

std::string ModbusFrame::describe() const
{
    std::ostringstream s;
    s << "created:" << time().toText() << " stationAddress:" << int(m_station)
      << " function:" << int(m_function) << " errorCode:" << int(m_errorCode)
      << " address:" << m_address << " quantity:" << m_quantity
      << " tcpSequence:" << m_transaction << " addressType:" << m_addressType
      << " sizeType:" << m_sizeType << " queryType:" << m_queryType
      << " protocol:" << m_protocol << " regime:" << m_regime
      << " pduHasAddress:" << m_hasAddress << " pduHasQuantity:" << m_hasQuantity
      << " pduHasFixedData:" << m_hasFixedData << " pduHasData:" << m_hasData
      << " pduHasErrorCode:" << m_hasErrorCode << " data:(";
    // The cast makes the stream print byte values as numbers instead of characters.
    for (size_t i = 0; i < m_data.size(); ++i)
        s << (i ? "," : "") << int(m_data[i]);
    s << ")";
    return s.str();
}

} // namespace Korvex
