// Which peers may call the callback servants, for servers on this host and
// elsewhere.
#include "brenmoor/serveraddresses.h"
#include "brenmoor/tests/lanhost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Rules = std::vector<std::string>;

struct PeerCase
{
    const char *name;
    std::vector<std::string> server;
    Rules rules;
};

void PrintTo(const PeerCase &c, std::ostream *out)
{
    *out << c.name;
}

class CallbackPeerRules : public ::testing::TestWithParam<PeerCase>
{
};

TEST_P(CallbackPeerRules, AdmitTheServerFromEveryAddressItCanCallFrom)
{
    EXPECT_EQ(Korvex::callbackPeerRules(GetParam().server), GetParam().rules);
}

// A server elsewhere calls from its own addresses only; one on this host
// from any of ours. 198.51.100.0/24 is a documentation network, never ours.
INSTANTIATE_TEST_SUITE_P(
    Servers, CallbackPeerRules,
    ::testing::Values(PeerCase{"Loopback", {"127.0.0.1"}, {"127.0.0.1 tcp,bidir", "localhost tcp,bidir"}},
                      PeerCase{"OtherLoopback", {"127.0.0.3"}, {"127.0.0.3 tcp,bidir", "localhost tcp,bidir"}},
                      PeerCase{"Elsewhere", {"198.51.100.7"}, {"198.51.100.7 tcp,bidir"}},
                      PeerCase{"ElsewhereTwoAddresses",
                               {"198.51.100.7", "198.51.100.8"},
                               {"198.51.100.7 tcp,bidir", "198.51.100.8 tcp,bidir"}}),
    [](const ::testing::TestParamInfo<PeerCase> &info) { return std::string(info.param.name); });

TEST(CallbackPeerRulesOnALanHost, ServerAtOurOwnLanAddressIsOnThisHost)
{
    std::string why;
    if (!LanHost::ready(&why))
        GTEST_SKIP() << "no private network namespace with a LAN address: " << why;
    EXPECT_EQ(Korvex::callbackPeerRules({LanHost::lanAddress}),
              (Rules{std::string(LanHost::lanAddress) + " tcp,bidir", "localhost tcp,bidir"}));
    // Its neighbour on the LAN is another host.
    EXPECT_EQ(Korvex::callbackPeerRules({"10.9.9.10"}), Rules{"10.9.9.10 tcp,bidir"});
}

TEST(ServerAddresses, AnAddressStaysAndANameResolves)
{
    EXPECT_EQ(Korvex::serverAddresses("127.0.0.5"), std::vector<std::string>{"127.0.0.5"});
    const std::vector<std::string> local = Korvex::serverAddresses("localhost");
    EXPECT_NE(std::find(local.begin(), local.end(), "127.0.0.1"), local.end());
}

} // namespace
