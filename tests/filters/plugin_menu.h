// The filters of one category as the suite's host (plugin.dll) lists them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plugin.h"

namespace filtertest {

// (name, id) of every filter of the category, in the host's order.
inline std::vector<std::pair<std::string, int>> PluginsOfCategory(const std::string& wanted)
{
    std::vector<std::pair<std::string, int>> out;
    for (PIPOSITION c = PIGetFirstPluginCatgPosition(); c;) {
        int index = -1;
        const char* name = PIGetNextPluginCatg(&c, &index);
        if (!name || wanted != name)
            continue;
        PIPOSITION p = PIGetFirstPluginPosition();
        int id = -1;
        while (const char* n = PIGetNextPluginName(&p, index, &id))
            out.emplace_back(n, id);
    }
    return out;
}

}  // namespace filtertest
