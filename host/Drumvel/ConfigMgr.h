// The client's configuration manager: layout options read from <data root>/client.ini.
#pragma once

#include <cstdint>
#include <string>

namespace Drumvel {

// Reached as Vorlek::CSingleton<Drumvel::CConfigMgr>::Instance(); read once, when first used.
// client.ini (Qt INI format):
//     [Layout]
//     CompactLayout=1      ; 1: charts keep the chart kit's own margins (the desktop layout);
//                          ; anything else: the wide chart margins of a video-wall layout
// A missing file, key or a value that is not a number gives 1.
struct CConfigMgr
{
    int32_t iCompactLayout = 1;

    CConfigMgr(); // loads <data root>/client.ini
    // Reads another file (tests, or the client after --data-dir). false when the file does not
    // exist or cannot be parsed; the fields then keep their defaults.
    bool load(const std::string& iniPath);
};

} // namespace Drumvel
