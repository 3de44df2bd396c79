#pragma once

#include "harrowind/fixture/relayfiles.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <map>
#include <set>
#include <string>
#include <vector>

// A relay on loopback, on its own thread: answers file requests from its
// RelayFiles, SPA queries with a data answer and Modbus input-register
// reads. Faults can be switched on per file name.
class FakeRelay : public QThread
{
public:
    explicit FakeRelay(const RelayFiles &files, quint16 port = 7001);
    ~FakeRelay() override;

    // Starts and waits until it listens; false when it cannot.
    bool startListening();
    quint16 port() const { return m_port; }

    // Names never answered, and names answered with a text that lacks the
    // status's zero byte.
    std::set<std::string> silent;
    std::set<std::string> withoutStatus;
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

protected:
    void run() override;

private:
    std::vector<char> answerFor(const std::vector<char> &request, size_t &closeAfter);

    RelayFiles m_files;
    quint16 m_port;
    bool m_listening = false;
    QSemaphore m_ready;
    mutable QMutex m_mutex;
    std::vector<std::string> m_requests;
    std::string m_spaAnswer = "\n<1D:12.5/7:XX\r\n";
    size_t m_burstBytes = 0;
    int m_burstPauseMs = 0;
    std::map<std::string, size_t> m_closeAfter;
};
