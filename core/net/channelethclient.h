#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/net/abstractchannel.h"

namespace Korvex {

class ListenerEth;

// The TCP transport. In client mode it connects to one of a list of host and
// port pairs and moves to the next pair with SwitchChannel. In accept mode it
// is handed out by a ListenerEth and its Open takes the listener's next
// waiting connection. Every call blocks for at most its time-out; no event
// loop is needed, and the socket is made on the thread that opens it.
class ChannelEthClient : public AbstractChannel
{
public:
    // Time-outs in milliseconds; `optionFlag` sets flag 0x10.
    ChannelEthClient(LogContext *log, const std::string &host, uint16_t port,
                     int32_t connectTimeoutMs = 1000, int32_t readTimeoutMs = 1000,
                     int32_t writeTimeoutMs = 1000, int32_t speed = 9600,
                     bool optionFlag = false, bool closeOnReadError = true);
    ~ChannelEthClient() override;

    bool Open() override;
    bool Close() override;
    void SwitchChannel() override;
    std::string Description() const override;
    bool WaitForData(TimeStamp timeout) override;
    bool WaitForDataOrWake(TimeStamp timeout, const WakeSignal &wake) override;
    uint32_t ReadRaw(void *destination, uint32_t maximum, bool &failed) override;
    int32_t WriteRaw(const void *bytes, uint32_t length) override;


    void AddAddress(const std::string &host, uint16_t port);
    void ClearAddresses();
    void Fail();
    void SetAcceptMode(ListenerEth *listener);
    std::string PeerText() const;
    // Why the last Open failed ("host not found", "connection refused",
    // "timed out" or the socket's own text); empty after a success.
    std::string ErrorText() const;

    void SetConnectTimeout(TimeStamp t);
    TimeStamp ConnectTimeout() const;

protected:
    bool readRawReturnsAtOnce() const override;

private:
    friend class ListenerEth;
    // Called by the listener's doAccept on this channel's thread.
    void setPeerText(const std::string &text);
    bool attachHandle(intptr_t handle);

    struct Private;
    std::unique_ptr<Private> d;
    bool m_closeOnReadError;
};

} // namespace Korvex
