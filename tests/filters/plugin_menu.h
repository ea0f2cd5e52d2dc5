// The filters of one category as the suite's host (plugin.dll) lists them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plugin.h"
#include "qdtest.h"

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

// Copies a filter module of the build into `folder` with a settings file that names the
// suite's host as chosen already (row `hostRow` of the module's host table), so that its
// runs ask no host question.
inline bool CopyModuleWithHostChosen(const std::string& folder, const std::string& file, int hostRow)
{
    const std::string base = file.substr(0, file.rfind('.'));
    const std::string ini = "[Host]\r\nHostnum=" + std::to_string(hostRow) +
                            "\r\nHostsign=" + std::to_string(int32_t(PIFourCC("TORV"))) + "\r\n";
    return CopyFileA((qdtest::BinDir() + "\\" + file).c_str(), (folder + "\\" + file).c_str(), FALSE) &&
           qdtest::WriteFileBytes(folder + "\\" + base + ".INI", std::vector<uint8_t>(ini.begin(), ini.end()));
}

}  // namespace filtertest
