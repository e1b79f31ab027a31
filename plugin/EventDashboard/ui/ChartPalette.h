// The dashboard's fifteen chart colours (also the legend swatches) and their two-series order.
#pragma once

#include <utility>
#include <vector>

namespace EventDashboard {
namespace ChartPalette {

inline std::vector<int> colors()
{
    return {0x4390FA, 0xBAD7FF, 0xFAA643, 0xDCF56C, 0x00C020, 0xAE47FF, 0xD11F24, 0x9E9E9E,
            0xFFFF00, 0x6A5ACD, 0x78B0FF, 0xE0EDFF, 0xFCE188, 0xFAF4E8, 0x32F93A};
}

// With exactly two series the first two colours would be two blues; the orange goes second
// instead, and the sixth and seventh trade places as well.
inline std::vector<int> colorsForNames(int nameCount)
{
    std::vector<int> palette = colors();
    if (nameCount == 2) {
        std::swap(palette[1], palette[2]);
        std::swap(palette[5], palette[6]);
    }
    return palette;
}

} // namespace ChartPalette
} // namespace EventDashboard
