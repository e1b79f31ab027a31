// The dashboard's fifteen chart colours (also the legend swatches) and their two-series order.
#pragma once

#include <Qt>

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
template <typename T>
std::vector<T> inTwoNameOrder(std::vector<T> palette, int nameCount)
{
    if (nameCount == 2) {
        std::swap(palette[1], palette[2]);
        std::swap(palette[5], palette[6]);
    }
    return palette;
}

inline std::vector<int> colorsForNames(int nameCount)
{
    return inTwoNameOrder(colors(), nameCount);
}

// The line pattern of each colour. Pairs of colours that look alike (CIEDE2000 below 15: the light
// blues 1/11, 2/11, 2/12 and 12/14, the yellows and light greens 4/9, 4/13 and 9/13, the greens
// 5/15, the violets 6/10) never share a pattern, so that the lines stay apart where the colours do
// not; the first eight colours are drawn solid.
inline std::vector<Qt::PenStyle> lineStyles()
{
    const Qt::PenStyle solid = Qt::SolidLine;
    const Qt::PenStyle dash = Qt::DashLine;
    return {solid, solid, solid, solid, solid, solid,        solid, solid,
            dash,  dash,  dash,  dash,  Qt::DotLine, solid, dash};
}

inline std::vector<Qt::PenStyle> lineStylesForNames(int nameCount)
{
    return inTwoNameOrder(lineStyles(), nameCount);
}

} // namespace ChartPalette
} // namespace EventDashboard
