#pragma once

#include "core/link/socketframe.h"

#include <string>
#include <vector>

class ByteStream;

namespace Korvex {

// An ASCII message of the SPA-bus protocol: a query (">1R998F2:XX\r") or an
// answer ("\n<1D:12.5/7:XX\r\n"). The checksum field is carried as text and
// neither computed nor checked.
class SpaFrame : public SocketFrame
{
public:
    enum Regime : int { Query = 0, Answer = 1 };
    enum MessageType : int { ReadMessage = 1, WriteMessage = 2, DataMessage = 3,
                             NMessage = 4, AMessage = 5 };
    // Data categories 1 .. 12: I O S V M C F T D L B A; 13 is "none yet".
    static constexpr int NoCategory = 13;

    explicit SpaFrame(int regime);
    ~SpaFrame() override;

    int readFromByteStream(ByteStream &stream) override;
    int writeToByteStream(ByteStream &stream) override;

    int regime() const { return m_regime; }
    int messageType() const { return m_messageType; }
    void setMessageType(int type) { m_messageType = type; }
    int dataCategory() const { return m_dataCategory; }
    void setDataCategory(int category) { m_dataCategory = category; }
    int slaveNumber() const { return m_slave; }
    void setSlaveNumber(int slave) { m_slave = slave; }
    int channelFrom() const { return m_channelFrom; }
    int channelTo() const { return m_channelTo; }
    // to = -1: a single channel.
    void setChannels(int from, int to = -1);
    int dataNumberFrom() const { return m_dataFrom; }
    int dataNumberTo() const { return m_dataTo; }
    void setDataNumbers(int from, int to = -1);
    const std::vector<std::string> &dataValues() const { return m_values; }
    void setDataValues(const std::vector<std::string> &values) { m_values = values; }
    const std::string &checksum() const { return m_checksum; }
    void setChecksum(const std::string &text) { m_checksum = text; }

    // Letter tables both ways; '?' for a value outside the table, 0 for a
    // letter outside it.
    static char messageTypeLetter(int type);
    static int messageTypeOf(char letter);
    static char categoryLetter(int category);
    static int categoryOf(char letter);

    std::string describe() const;

private:
    int m_messageType = 0;
    int m_dataCategory = NoCategory;
    int m_regime;
    int m_slave = 0;
    int m_channelFrom = 0;
    int m_channelTo = 0;
    int m_dataFrom = 0;
    int m_dataTo = 0;
    std::vector<std::string> m_values;
    std::string m_checksum = "XX";
};

} // namespace Korvex
