/*
 * Keeps the levels given per context path and converts them from and to command-line arguments. A
 * parsed log option is stored in the map and the tree is refreshed from the top, during which each
 * context calls back into logOptionLevel; this works under one lock because logTreeMutex() is
 * recursive.
 */
#include "core/log/logoptions.h"

#include "core/log/logcontext.h"
#include "core/log/logtree.h"

#include <map>

namespace {

struct Options
{
    std::map<std::string, int32_t> levels;
    // Parallel lists: the value at an index belongs to the name at the same index.
    std::vector<std::string> otherNames;
    std::vector<std::string> otherValues;
};

// Guarded by logTreeMutex(); kept for the whole process like the tree.
Options &options()
{
    static Options *o = new Options;
    return *o;
}

const char kLogOptionStart[] = "--log-";

} // namespace

void setLogOptionLevel(int32_t level, const std::string &path, bool refresh)
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    options().levels[path] = level;
    if (refresh)
        LogContext::top()->refreshLevel();
}

// Leaves `level` unchanged when the path has no entry.
bool logOptionLevel(const std::string &path, int32_t &level)
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    const auto &levels = options().levels;
    const auto it = levels.find(path);
    if (it == levels.end())
        return false;
    level = it->second;
    return true;
}

void logOptionArguments(std::vector<std::string> &arguments)
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    for (const auto &entry : options().levels) {
        // Inverse of the parser's value[0] - '0': "link" at 6 becomes "--log-link=6".
        const char digit = static_cast<char>('0' + entry.second);
        if (entry.first.empty())
            arguments.push_back(std::string(1, digit));
        else
            arguments.push_back(kLogOptionStart + entry.first + "=" + digit);
    }
}

// Contexts keep their current levels until the next refresh; the collected other options stay.
void clearLogOptions()
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    options().levels.clear();
}

bool parseLogOption(const std::string &argument, bool collect)
{
    std::string key = argument;
    std::string value;
    const std::string::size_type equals = argument.find('=');
    if (equals != std::string::npos) {
        key = argument.substr(0, equals);
        value = argument.substr(equals + 1);
    }
    // Only the key is tested, so "5=x" also sets the top level to 5.
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '7') {
        setLogOptionLevel(key[0] - '0', std::string(), true);
        return false;
    }
    // sizeof counts the closing NUL, hence the - 1: six characters are compared, and a shorter key
    // never matches.
    if (key.compare(0, sizeof kLogOptionStart - 1, kLogOptionStart) != 0) {
        if (collect) {
            std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
            options().otherNames.push_back(key);
            options().otherValues.push_back(value);
        }
        return true;
    }
    // "--log-link=6" gives path "link" and level 6, while "--log-link=12" falls back to 4. A bare
    // "--log-" leaves an empty path, the top context's.
    const std::string path = key.substr(sizeof kLogOptionStart - 1);
    const int32_t level = value.size() == 1 ? value[0] - '0' : 4;
    setLogOptionLevel(level, path, true);
    return false;
}

std::vector<std::string> otherOptionNames()
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    return options().otherNames;
}

std::vector<std::string> otherOptionValues()
{
    std::lock_guard<std::recursive_mutex> lock(logTreeMutex());
    return options().otherValues;
}
