#pragma once

#include "core/io/bytestream.h"
#include "core/link/socketframe.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>


namespace Korvex {

// A Modbus application frame in RTU (with CRC), TCP (with the 7-byte header)
// or bare framing (station and PDU only). The function code fixes which
// fields the PDU carries; a frame is a request or an answer for good.
class ModbusFrame : public SocketFrame
{
public:
    enum Protocol : int { Bare = 0, Rtu = 1, Tcp = 2 };
    enum Regime : int { Request = 0, Answer = 1 };
    enum AddressType : int { Coils = 1, DiscreteInputs = 2, HoldingRegisters = 3,
                             InputRegisters = 4, OtherAddress = 5 };
    enum SizeType : int { Bits = 1, Words = 2, OtherSize = 3 };
    enum QueryType : int { Read = 1, Write = 2, OtherQuery = 3 };

    ModbusFrame(uint8_t function, int protocol, int regime);
    ~ModbusFrame() override;
    ModbusFrame(const ModbusFrame &other);
    ModbusFrame &operator=(const ModbusFrame &other);

    int readFromByteStream(ByteStream &stream) override;
    int writeToByteStream(ByteStream &stream) override;

    // Stores the code and recomputes the layout; address and quantity
    // become 0.
    void setFunction(uint8_t code);
    uint8_t function() const { return m_function; }

    uint8_t station() const { return m_station; }
    void setStation(uint8_t station) { m_station = station; }
    uint8_t errorCode() const { return m_errorCode; }
    // Also marks the frame as an exception answer (bit 7 of the function).
    void setErrorCode(uint8_t code);
    uint16_t address() const { return m_address; }
    void setAddress(uint16_t address) { m_address = address; }
    uint16_t quantity() const { return m_quantity; }
    // Sizes the data to the quantity when the frame carries data.
    void setQuantity(uint16_t quantity);
    // Quantity from address to end inclusive; false when more than the limit
    // of the frame's size type.
    bool setEndAddress(uint16_t end, int wordLimit, int bitLimit);
    uint16_t transactionNumber() const { return m_transaction; }
    void setTransactionNumber(uint16_t n) { m_transaction = n; }

    int addressType() const { return m_addressType; }
    int sizeType() const { return m_sizeType; }
    int queryType() const { return m_queryType; }
    int protocol() const { return m_protocol; }
    int regime() const { return m_regime; }
    bool hasAddress() const { return m_hasAddress; }
    bool hasQuantity() const { return m_hasQuantity; }
    bool hasFixedData() const { return m_hasFixedData; }
    bool hasData() const { return m_hasData; }
    bool hasErrorCode() const { return m_hasErrorCode; }

    int dataSize() const { return int(m_data.size()); }
    const std::vector<uint8_t> &data() const { return m_data; }
    void setData(const std::vector<uint8_t> &data) { m_data = data; }
    // The bytes at offset, or null when length is 0 or they do not all exist.
    const uint8_t *dataBytes(int offset, int length) const;
    // Bit n is bit n % 8 of byte n / 8. False when that byte does not exist.
    bool getBit(int n, bool &value) const;
    bool setBit(int n, bool value);

    int pduSize() const;
    int frameSize() const;

    // A stream over the data, byte-order mode 3 unless set anew; valid until
    // the data changes or the next call.
    ByteStream &dataReader(int mode = 3);

    // Modbus CRC-16: reflected polynomial 0xA001, start 0xFFFF.
    static uint16_t crc16(const uint8_t *bytes, size_t length);

    // The frame's fields for diagnostic output.
    std::string describe() const;

private:
    uint8_t m_station = 0;
    uint8_t m_function = 0;
    uint8_t m_errorCode = 0;
    uint16_t m_address = 0;
    uint16_t m_quantity = 0;
    uint16_t m_transaction = 0;
    int m_addressType = OtherAddress;
    int m_sizeType = OtherSize;
    int m_queryType = OtherQuery;
    int m_protocol;
    int m_regime;
    std::vector<uint8_t> m_data;
    bool m_hasAddress = false;
    bool m_hasQuantity = false;
    bool m_hasFixedData = false;
    bool m_hasData = false;
    bool m_hasErrorCode = false;
    // The stream handed out by dataReader(); a copied frame starts without.
    struct DataReader
    {
        DataReader() = default;
        DataReader(const DataReader &) {}
        DataReader &operator=(const DataReader &)
        {
            stream.reset();
            buffer.reset();
            return *this;
        }
        std::unique_ptr<ByteBuffer> buffer;
        std::unique_ptr<ByteStream> stream; // declared last: goes first
    };
    DataReader m_reader;
};

} // namespace Korvex
