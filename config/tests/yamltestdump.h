#pragma once

#include "config/yaml/yamlnode.h"

#include <string>

// A compact text of a parse tree for golden comparisons: ~ null, T and F,
// I<n>, D<x>, "text" (the raw slice), [items], {key: value} in key order
// (a repeated key appears at every occurrence).
inline std::string dumpYaml(const YamlNode &node)
{
    std::string out;
    switch (node.kind()) {
    case YamlNode::List: {
        out += '[';
        bool first = true;
        for (const YamlNode &item : node.items()) {
            if (!first)
                out += ", ";
            first = false;
            out += dumpYaml(item);
        }
        out += ']';
        return out;
    }
    case YamlNode::Map: {
        out += '{';
        bool first = true;
        for (std::string_view key : node.keyOrder()) {
            if (!first)
                out += ", ";
            first = false;
            out += std::string(key) + ": " + dumpYaml(node.child(key));
        }
        out += '}';
        return out;
    }
    default:
        break;
    }
    switch (node.marker()) {
    case 'Z':
        return "~";
    case 'T':
        return "T";
    case 'F':
        return "F";
    case 'I':
        return "I" + std::to_string(node.integer());
    case 'D': {
        std::string text = std::to_string(node.floating());
        return "D" + text;
    }
    case 'S':
        return "\"" + std::string(node.text()) + "\"";
    default:
        return "?";
    }
}
