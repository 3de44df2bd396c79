#pragma once

#include <QTcpServer>

#include <deque>
#include <mutex>

namespace Korvex {

// A listening socket that makes no sockets itself: it queues the native
// handles of incoming connections, oldest first, for accepted channels to
// take on their own threads. It never accepts through an event loop; the
// service thread polls it with waitForNewConnection.
class CustomListener : public QTcpServer
{
public:
    CustomListener();
    ~CustomListener() override;

    // listen() that also switches off event-loop accepting, so the thread
    // that created the listener may run an event loop without racing the
    // polling thread.
    bool listenOn(const QHostAddress &address, quint16 port);

    bool hasPendingConnections() const override;
    // The oldest waiting handle, or -1.
    qintptr nextHandle();
    int pendingCount() const;

protected:
    void incomingConnection(qintptr handle) override;

private:
    mutable std::mutex m_lock;
    std::deque<qintptr> m_handles;
};

} // namespace Korvex
