#pragma once

#include "apps/repository/networkclient.h"
#include "apps/repository/tests/clienttestsupport.h"
#include "apps/repository/testserver/repositorytestserver.h"
#include "apps/tarvelin/tabledescriptions.h"

#include <QAbstractEventDispatcher>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A repository on loopback that answers a row save with the id, as the
// administrators' repository does, and a client signed in to it.
class TarvelinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        server.saveAnswersId = true;
        client = std::make_unique<NetworkClient>(QString::fromStdString(server.baseUrl()));
        client->setLogin(QStringLiteral("user@example.com"), QStringLiteral("secret"));
    }

    // Every request the client posted has completed.
    bool settle()
    {
        return waitUntil([this] { return client->pendingCount() == 0; });
    }

    // The requests of one act, in order.
    std::vector<RepositoryTestServer::Request> requestsOf(const std::string &act, bool saves = false) const
    {
        std::vector<RepositoryTestServer::Request> found;
        for (const auto &request : server.requests()) {
            if (request.field("act") != act)
                continue;
            if (saves && (request.has("list") || request.has("delete")))
                continue;
            found.push_back(request);
        }
        return found;
    }

    RepositoryTestServer server;
    std::unique_ptr<NetworkClient> client;
    TableDescriptions tables;
};

// The model's timers have all stopped (none fires again and again).
inline bool timersStop(QObject *object)
{
    return waitUntil([object] {
        return QAbstractEventDispatcher::instance()->registeredTimers(object).isEmpty();
    });
}
