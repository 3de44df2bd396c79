#pragma once

#include "harrowind/fixture/relayfiles.h"

#include <QtGlobal>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// A relay on loopback, on its own thread: answers file requests from its
// RelayFiles, SPA queries with a data answer and Modbus input-register
// reads. Faults can be switched on per file name.
//
// Plain sockets, std::thread and std::mutex only: the thread sanitizer sees
// every hand-over between the test and the relay (Qt's futex-based locks it
// cannot see).
class FakeRelay
{
public:
    explicit FakeRelay(const RelayFiles &files, quint16 port = 7001);
    ~FakeRelay();

    FakeRelay(const FakeRelay &) = delete;
    FakeRelay &operator=(const FakeRelay &) = delete;

    // Listens on 127.0.0.1 (port 0: any free port), then starts serving;
    // false when it cannot listen.
    bool startListening();
    quint16 port() const { return m_port; }
    // Stops serving and stops listening; the port is free again.
    void stop();

    // Names never answered, and names answered with a text that lacks the
    // status's zero byte. Set them before the requests they change are sent.
    void setSilent(const std::string &name);
    void setWithoutStatus(const std::string &name);
    void clearWithoutStatus();
    static constexpr const char *Garbled = "Error: file busy";
    // Replaces a file's bytes (e.g. a short config).
    void setFile(const std::string &name, const std::vector<char> &bytes);
    void setSpaAnswer(const std::string &answer);
    // Every answer goes out in bursts of `bytes`, `pauseMs` apart, as a relay
    // that pauses mid-answer sends it (0: at once).
    void setBursts(size_t bytes, int pauseMs);
    // The answer for name stops after `bytes` and the relay closes the
    // connection.
    void setCloseAfter(const std::string &name, size_t bytes);

    std::vector<std::string> requests() const;

private:
    void run();
    std::vector<char> answerFor(const std::vector<char> &request, size_t &closeAfter);

    RelayFiles m_files;
    quint16 m_port;
    int m_listener = -1;
    int m_wake[2] = {-1, -1}; // written once to stop the thread
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::string m_spaAnswer = "\n<1D:12.5/7:XX\r\n";
    size_t m_burstBytes = 0;
    int m_burstPauseMs = 0;
    std::map<std::string, size_t> m_closeAfter;
    std::set<std::string> m_silent;
    std::set<std::string> m_withoutStatus;
};
