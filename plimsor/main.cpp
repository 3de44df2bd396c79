#include "core/util/filereplacer.h"
#include "plimsor/plimsortool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    // A file may hold a million tags: keep the listing off the C stdio lock.
    std::ios::sync_with_stdio(false);
    FileReplacer replacer;
    PlimsorTool tool(std::cout, std::cerr, replacer);
    const int code = tool.run(std::vector<std::string>(argv + 1, argv + argc));
    std::cout.flush();
    return code;
}
