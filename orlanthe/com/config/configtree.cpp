/*
 * Builds a configuration tree by parsing a file directly in its read-only mapping, with the
 * mapping and its view stored in the same object as the nodes.
 */
#include "orlanthe/com/config/configtree.h"

#include <boost/interprocess/file_mapping.hpp>
#include <boost/interprocess/mapped_region.hpp>

namespace ipc = boost::interprocess;

ConfigTree::ConfigTree() = default;
ConfigTree::~ConfigTree() = default;

std::shared_ptr<const ConfigTree> ConfigTree::empty()
{
    return std::make_shared<const ConfigTree>();
}

std::shared_ptr<const ConfigTree> ConfigTree::readFile(const std::string &path)
{
    auto tree = std::make_shared<ConfigTree>();
    tree->mapping_ = std::make_shared<ipc::file_mapping>(path.c_str(), ipc::read_only);
    // Without an offset or size the region covers the whole file, so get_size() below is the bound
    // for the parse.
    tree->view_ = std::make_shared<ipc::mapped_region>(*tree->mapping_, ipc::read_only);
    parseView(static_cast<const char *>(tree->view_->get_address()), tree->view_->get_size(), tree->top_);
    return tree;
}

void ConfigTree::parseView(const char *bytes, std::size_t length, YamlNode &top)
{
    top.parseText(bytes, length);
}
