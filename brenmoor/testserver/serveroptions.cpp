/*
 * Turns the command line into the fields of ServerOptions, reading it as pairs of a name and a
 * value, with "--help" as the one argument that stands alone. Parsing stops at the first problem,
 * and main() acts on the result before it starts the ORB.
 */
#include "brenmoor/testserver/serveroptions.h"

#include <cstdlib>

namespace {

// "TagSync" and "SCADAServer" are not listed because main() registers them in every mode.
const std::set<std::string> knownServices = {"TagSyncV2", "KorvexTool", "OPCClient", "MessageServer"};

// Digits only and at most five of them, so atoi cannot overflow; "99999" gets that far and fails
// the range check. 0 passes, and main() then leaves the port out of the end point.
bool parsePort(const std::string &text, int &port)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::atoi(text.c_str());
    return port <= 65535;
}

} // namespace

const char *ServerOptions::usage()
{
    return "usage: korvex_corba_test_server [--address A] [--port N] [--mode v2|v1]\n"
           "       [--role master|slave] [--services S,...] [--version TEXT]\n"
           "       [--callbacks bidir|connect]\n"
           "services: TagSyncV2, KorvexTool, OPCClient, MessageServer\n"
           "commands on standard input: tags, message, nomessages, slave, master,\n"
           "hang OP, release OP, counts, exit (end of input exits too)\n";
}

// Returns 0 when all was read, 1 for help and 2 with `error` set. Fields set before a failure keep
// their new values.
int ServerOptions::parse(int argc, char **argv, std::string &error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help")
            return 1;
        // Tested before the name is looked at, so an unknown last argument ends up here too.
        if (i + 1 >= argc) {
            error = "missing value or unknown argument: " + arg;
            return 2;
        }
        const std::string value = argv[++i];
        if (arg == "--address") {
            address = value;
        } else if (arg == "--port") {
            if (!parsePort(value, port)) {
                error = "bad port: " + value;
                return 2;
            }
        } else if (arg == "--mode") {
            if (value != "v1" && value != "v2") {
                error = "bad mode: " + value;
                return 2;
            }
            v1 = value == "v1";
        } else if (arg == "--role") {
            if (value != "master" && value != "slave") {
                error = "bad role: " + value;
                return 2;
            }
            slave = value == "slave";
        } else if (arg == "--services") {
            std::size_t start = 0;
            // With <=, the empty piece after a trailing comma is visited and skipped. After the
            // last name, start is value.size() + 1 and the loop ends.
            while (start <= value.size()) {
                std::size_t end = value.find(',', start);
                if (end == std::string::npos)
                    end = value.size();
                const std::string name = value.substr(start, end - start);
                if (!name.empty()) {
                    if (!knownServices.count(name)) {
                        error = "unknown service: " + name;
                        return 2;
                    }
                    services.insert(name);
                }
                start = end + 1;
            }
        } else if (arg == "--version") {
            version = value;
        } else if (arg == "--callbacks") {
            if (value != "bidir" && value != "connect") {
                error = "bad callbacks: " + value;
                return 2;
            }
            callbacksConnect = value == "connect";
        } else {
            error = "unknown argument: " + arg;
            return 2;
        }
    }
    return 0;
}
