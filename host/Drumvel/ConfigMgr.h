// The client's configuration manager: layout options read from <data root>/client.ini.
#pragma once

#include <cstdint>
#include <string>

namespace Drumvel {

// Reached as Vorlek::CSingleton<Drumvel::CConfigMgr>::Instance(); read once, when first used.
// client.ini (Qt INI format):
//     [Layout]
//     CompactLayout=1      ; 1: charts keep the chart kit's own margins; anything else: the view's
// A missing file or key gives 0.
struct CConfigMgr {
    int32_t iCompactLayout = 0;

    CConfigMgr();                                   // loads <data root>/client.ini
    // Reads another file (tests, or the client after --data-dir). false when the file does not exist
    // or cannot be parsed; the fields then keep their defaults.
    bool load(const std::string& iniPath);
};

} // namespace Drumvel
