#pragma once

#include <set>
#include <string>

// The test server's command line:
//   --address A   listen address (default 127.0.0.1)
//   --port N      listen port; 0 (default) lets the system choose, the
//                 server reports the port it got
//   --mode v2|v1  locator form (default v2)
//   --role master|slave
//   --services S  comma-separated optional services: TagSyncV2,
//                 KorvexTool, OPCClient, MessageServer
//   --version T   the V2 locator's KorvexVersion text
//   --callbacks bidir|connect
//                 bidir (default): callbacks travel over the client's own
//                 connection; connect: the server refuses bidirectional
//                 GIOP and opens connections of its own to the addresses
//                 in the client's callback references
struct ServerOptions
{
    std::string address = "127.0.0.1";
    int port = 0;
    bool v1 = false;
    bool slave = false;
    std::set<std::string> services;
    std::string version = "test";
    bool callbacksConnect = false;

    bool has(const std::string &service) const { return services.count(service) != 0; }

    // 0 parsed, 1 help asked for, 2 bad argument (error names it).
    int parse(int argc, char **argv, std::string &error);
    static const char *usage();
};
