/*
 * Checks that a client survives the death of the service process it talks to. startPeer launches
 * the peer and reads its port from the first output line, callAdd sends one addition, and Answers
 * gathers the replies under a lock. The test kills the first peer, starts a second on the same
 * port and expects the same client to link up again without a new connectTcp.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include <memory>
#include <mutex>

#include "core/rpc/rpcserviceclient.h"
#include "core/tests/eventually.h"

namespace {

// Starts the peer process; its port, or 0 when it did not come up.
uint16_t startPeer(QProcess &process, uint16_t port)
{
    process.start(QString::fromUtf8(KORVEX_RPC_PEER), {QString::number(port)});
    if (!process.waitForStarted(10000))
        return 0;
    // waitForReadyRead takes in the process output without an event loop; a line may arrive in
    // pieces, so canReadLine decides.
    if (!eventually([&] { return process.canReadLine() || (process.waitForReadyRead(10), process.canReadLine()); }))
        return 0;
    const QByteArray line = process.readLine().trimmed();
    return line.startsWith("PORT ") ? static_cast<uint16_t>(line.mid(5).toUInt()) : 0;
}

struct Answers
{
    std::mutex lock;
    std::vector<std::vector<ScriptVariant>> all;
    size_t count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return all.size();
    }
};

bool callAdd(RpcServiceClient &client, Answers &answers, int32_t a, int32_t b)
{
    ScriptVariant x, y;
    x.setValue(a);
    y.setValue(b);
    client.beginCall("math");
    client.addCall("add", {x, y}, [&answers](std::vector<ScriptVariant> &values) {
        std::lock_guard<std::mutex> guard(answers.lock);
        answers.all.push_back(values);
    });
    return client.send();
}

} // namespace

TEST(RpcProcess, ServiceKilledAndRestarted)
{
    QProcess first;
    const uint16_t port = startPeer(first, 0);
    ASSERT_NE(port, 0);
    RpcServiceClient client;
    client.reconnectPause = TimeStamp(0.02);
    client.connectTcp("127.0.0.1", port);
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }));
    Answers answers;
    ASSERT_TRUE(callAdd(client, answers, 2, 3));
    ASSERT_TRUE(eventually([&] { return answers.count() == 1; }));
    EXPECT_EQ(answers.all[0].at(0).toInt32(), 5);

    first.kill();
    first.waitForFinished(10000);
    ASSERT_TRUE(eventually([&] { return !client.isConnected(); }));

    QProcess second;
    // The client knows only the old port, so the second peer has to get exactly that one.
    ASSERT_EQ(startPeer(second, port), port);
    ASSERT_TRUE(eventually([&] { return client.isConnected(); }, 20000));
    // A link may drop again before the send, so a refused request is built anew; only an accepted
    // one may add an answer.
    ASSERT_TRUE(eventually([&] { return callAdd(client, answers, 4, 5); }));
    ASSERT_TRUE(eventually([&] { return answers.count() == 2; }));
    EXPECT_EQ(answers.all[1].at(0).toInt32(), 9);
    second.kill();
    second.waitForFinished(10000);
}
