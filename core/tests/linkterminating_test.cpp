#include <gtest/gtest.h>

#include "core/net/listenermemory.h"
#include "core/tests/linktesthandlers.h"
#include "core/util/terminating.h"

using namespace Korvex;

// The terminating flag is process-wide and never clears, so this test has a
// binary of its own.
TEST(LinkTerminating, WorkerThreadsLeaveTheirLoops)
{
    SocketFrameHandlerSettings settings;
    useFullProtocol(settings);
    ListenerMemory listener(nullptr, "terminating");
    ValueHandler client(&settings);
    client.connectMemory("terminating");
    ValueHandler server(&settings);
    server.setChannel(listener.nextChannel());
    server.start();
    client.start();
    client.queueFrame(new Value32Frame(1), false, true);
    ASSERT_TRUE(eventually([&] { return server.count() == 1; }));
    markTerminating();
    EXPECT_TRUE(eventually([&] { return server.threadFinished() && client.threadFinished(); }));
    EXPECT_FALSE(client.isActive());
}
