#pragma once

#include <memory>
#include <string>

#include "core/net/abstractchannel.h"
#include "core/net/memoryregistry.h"

namespace Korvex {

// One end of an in-process connection, met by name through the memory
// registry. A client end connects when it is made or opened while a
// listener holds the name; without one it is not connected and moves
// nothing. A server end is made by the listener for one client's
// connection. Closing either end (or destroying it) breaks the line for the
// other, which then reads a failure, as over TCP.
class ChannelMemory : public AbstractChannel
{
public:
    ChannelMemory(LogContext *log, const std::string &name, bool serverSide = false);
    // The server end of an accepted connection.
    ChannelMemory(LogContext *log, const std::string &name,
                  std::shared_ptr<MemoryRegistry::Connection> connection);
    ~ChannelMemory() override;

    bool Open() override;
    bool Close() override;
    bool WaitForData(TimeStamp timeout) override;
    bool WaitForDataOrWake(TimeStamp timeout, const WakeSignal &wake) override;
    bool InputWaiting() override;
    uint32_t ReadRaw(void *destination, uint32_t maximum, bool &failed) override;
    int32_t WriteRaw(const void *bytes, uint32_t length) override;

    const std::string &name() const { return m_name; }
    bool isServerSide() const { return m_serverSide; }

protected:
    bool readRawReturnsAtOnce() const override { return m_connection != nullptr; }

private:
    // Bytes there or the line closed; lowers the signal first, so that a
    // write after the look raises it again for the wait that follows.
    bool readyToRead();
    WakeSignal &readable() const;

    std::string m_name;
    bool m_serverSide;
    std::shared_ptr<MemoryRegistry::Connection> m_connection;
};

} // namespace Korvex
