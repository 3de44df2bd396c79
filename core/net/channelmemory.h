#pragma once

#include <string>

#include "core/net/abstractchannel.h"

namespace Korvex {

// One end of an in-process pipe, paired with the other end by name through
// the memory registry. Connected from construction on; Open and Close change
// nothing. A client end may exist before its listener: its operations answer
// false or 0 until the name is registered, and again after it is gone.
class ChannelMemory : public AbstractChannel
{
public:
    ChannelMemory(LogContext *log, const std::string &name, bool serverSide = false);
    ~ChannelMemory() override;

    bool Open() override;
    bool Close() override;
    bool WaitForData(TimeStamp timeout) override;
    uint32_t ReadRaw(void *destination, uint32_t maximum, bool &failed) override;
    int32_t WriteRaw(const void *bytes, uint32_t length) override;

    const std::string &name() const { return m_name; }
    bool isServerSide() const { return m_serverSide; }

private:
    std::string m_name;
    bool m_serverSide;
};

} // namespace Korvex
