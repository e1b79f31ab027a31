// What the device tree model lists: grouping, required abilities and limits.
#pragma once

#include <cstdint>
#include <vector>

namespace Pelgast {

// Ability numbers a device can be asked for.
enum DeviceAbility : int32_t
{
    kAbilityAnalysisResult = 4, // answers the analysis result capability query (event statistics)
};

struct VideoDeviceNodeParam
{
    // true: one group row per site ("All devices" for devices without one), devices beneath;
    // false: devices directly at the top level.
    bool showSiteGroups = false;
    // Abilities every listed device must have once filterByAbility() ran; unknown numbers are
    // ignored.
    std::vector<int32_t> abilities;
    // true: group rows without a device are left out.
    bool hideEmptyGroups = false;
    // Time-out of each ability query in milliseconds; 0: 3000.
    int32_t abilityTimeOutMs = 0;
    // At most this many devices are listed; 0: no limit.
    int32_t maxDevices = 0;
};

} // namespace Pelgast
