#pragma once

#include "config/yaml/yamlnode.h"

#include <memory>
#include <string>

namespace boost::interprocess {
class file_mapping;
class mapped_region;
} // namespace boost::interprocess

// One read configuration: the file's read-only mapping, the view of the
// whole file and the tree whose text scalars are slices of that view. The
// three live and die together; node objects share the tree, so no node
// outlives the text it points into.
class ConfigTree
{
public:
    // The tree of an object that has read nothing: a null top node.
    static std::shared_ptr<const ConfigTree> empty();
    // Maps the file and parses it. Throws what the mapping throws
    // (boost::interprocess::interprocess_exception for a file that cannot
    // be opened or mapped) and std::bad_alloc.
    static std::shared_ptr<const ConfigTree> readFile(const std::string &path);
    // Parses length bytes into top, reading nothing past them (a 0 byte
    // ends the text early). A file's view has no terminator of its own.
    static void parseView(const char *bytes, std::size_t length, YamlNode &top);

    const YamlNode &top() const { return top_; }

    ConfigTree();
    ~ConfigTree();
    ConfigTree(const ConfigTree &) = delete;
    ConfigTree &operator=(const ConfigTree &) = delete;

private:
    std::shared_ptr<boost::interprocess::file_mapping> mapping_;
    std::shared_ptr<boost::interprocess::mapped_region> view_;
    YamlNode top_;
};
