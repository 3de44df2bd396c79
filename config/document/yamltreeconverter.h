#pragma once

#include "config/yaml/yamlparsetree.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

class DataTree;

// Converts the parse tree of a YAML text straight into a DataTree: the tree
// that converting the parse tree's YamlNode form would give. It gives up
// (and the caller takes the YamlNode path) on a key that repeats in one map,
// as written or once trimmed and unescaped; the YamlNode conversion knows
// how such a map merges.
//
// Keys repeat from map to map in most documents, and so do many short
// values: their texts are made once and shared.
class YamlTreeConverter
{
public:
    // Converts into tree, which must be empty; false when it gave up (tree
    // is then in no useful state).
    static bool convert(const YamlParseTree &parseTree, DataTree &tree);

private:
    struct CachedText {
        std::string_view bytes;
        QString text;
        bool used = false;
    };
    static constexpr std::size_t kCacheSize = 256;
    // Values longer than this are seldom repeated.
    static constexpr std::size_t kShortValue = 16;

    explicit YamlTreeConverter(const YamlParseTree &parseTree);

    bool node(DataTree &out, std::uint32_t index, int depth);
    DataTree scalar(const YamlParseTree::Node &from);
    // The parsed text of bytes, made once while it stays in the cache.
    static const QString &cachedText(CachedText *cache, std::string_view bytes);

    const YamlParseTree &tree_;
    CachedText keys_[kCacheSize];
    CachedText values_[kCacheSize];
};
