// Helpers shared by the message library tests: printing and parsing cJSON trees.
#pragma once

#include <cjson/cJSON.h>

#include <memory>
#include <string>
#include <vector>

namespace jsontest {

struct CJsonDeleter
{
    void operator()(cJSON* node) const { cJSON_Delete(node); }
};
using Tree = std::unique_ptr<cJSON, CJsonDeleter>;

inline Tree parse(const std::string& text)
{
    return Tree(cJSON_Parse(text.c_str()));
}

// Unformatted text of a tree, which it releases; "<null>" for a null tree.
inline std::string print(cJSON* node)
{
    if (node == nullptr)
        return "<null>";
    char* printed = cJSON_PrintUnformatted(node);
    std::string text = printed != nullptr ? printed : "<print failed>";
    cJSON_free(printed);
    cJSON_Delete(node);
    return text;
}

template <class T> std::string written(const T& structure)
{
    return print(structure.toJSON());
}

// Names of the direct children, in order.
inline std::vector<std::string> keysOf(cJSON* node)
{
    std::vector<std::string> keys;
    if (node != nullptr)
        for (cJSON* child = node->child; child; child = child->next)
            keys.push_back(child->string != nullptr ? child->string : "");
    cJSON_Delete(node);
    return keys;
}

} // namespace jsontest
