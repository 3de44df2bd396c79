// The loopback tag server in a process of its own, for tests that load the
// module: the module brings its own copy of the protocol schema, which one
// process may register only once. Driven by lines on stdin:
//   push <unique> <type code> <quality> <microseconds> <value...>
//   writes <n>   waits for n tag writes, then lists every written tag as
//                "<unique> <type code> <value>" and a closing "end"
//   quit
// It first prints "port <n>" (0 when it cannot listen).

#include "orlanthe/tests/testtagserver.h"

#include <iostream>
#include <sstream>
#include <string>

namespace proto = korvex::scadaserver::proto;

int main()
{
    TestTagServer server;
    std::cout << "port " << server.start("127.0.0.1") << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "push") {
            int unique = 0, type = 0, quality = 0;
            long long stamp = 0;
            std::string value;
            in >> unique >> type >> quality >> stamp;
            std::getline(in >> std::ws, value);
            proto::TagsUpdate update;
            proto::TagValue *tag = update.add_tags();
            tag->set_unique(unique);
            tag->set_type(static_cast<proto::TagValueType>(type));
            tag->set_quality(quality);
            tag->set_timestamp_us(stamp);
            tag->set_value(value);
            server.pushUpdate(update);
            std::cout << "ok" << std::endl;
        } else if (command == "writes") {
            std::size_t count = 0;
            in >> count;
            server.waitUntil([&] { return server.setTagsRequests().size() >= count; });
            for (const proto::SetTagsRequest &request : server.setTagsRequests())
                for (const proto::TagValue &tag : request.tags())
                    std::cout << tag.unique() << ' ' << int(tag.type()) << ' ' << tag.value() << '\n';
            std::cout << "end" << std::endl;
        } else if (command == "quit") {
            break;
        }
    }
    server.stop();
    return 0;
}
