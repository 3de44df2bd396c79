#pragma once

#include <string>

#include "core/net/abstractlistener.h"

namespace Korvex {

// Listens on a name of the memory registry and yields one server-side
// channel per client that opened the name, for as long as it lives. While
// another listener holds the name this one does not start: startListening
// answers false and nextChannel null, until the other is gone.
class ListenerMemory : public AbstractListener
{
public:
    ListenerMemory(LogContext *log, const std::string &name);
    ~ListenerMemory() override;

    AbstractChannel *nextChannel() override;
    bool startListening() override;

    const std::string &name() const { return m_name; }

private:
    bool m_registered = false;
    bool m_failureLogged = false; // a refused name is logged once, not at every poll
    std::string m_name;
};

} // namespace Korvex
