// The dashboard's fifteen chart colours (also the legend swatches) and their two-series order.
#pragma once

#include <QColor>
#include <Qt>

#include <algorithm>
#include <cmath>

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
template <typename T> std::vector<T> inTwoNameOrder(std::vector<T> palette, int nameCount)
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
    return {solid, solid, solid, solid, solid,       solid, solid, solid,
            dash,  dash,  dash,  dash,  Qt::DotLine, solid, dash};
}

inline std::vector<Qt::PenStyle> lineStylesForNames(int nameCount)
{
    return inTwoNameOrder(lineStyles(), nameCount);
}

// WCAG contrast of two colours (1 to 21).
inline double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The palette for paper: each colour darkened (same hue and saturation, less lightness) until it
// stands at least 3 : 1 against white; colours that already do stay as they are.
inline std::vector<int> printColors(const std::vector<int>& screen = colors())
{
    std::vector<int> paper;
    paper.reserve(screen.size());
    for (int rgb : screen) {
        QColor colour = QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFF));
        const double hue = colour.hslHueF();
        const double saturation = colour.hslSaturationF();
        double lightness = colour.lightnessF();
        while (contrastRatio(colour, Qt::white) < 3.05 && lightness > 0.0) {
            lightness = std::max(0.0, lightness - 0.005);
            colour = QColor::fromHslF(hue, saturation, lightness);
        }
        paper.push_back(static_cast<int>(colour.rgb() & 0xFFFFFF));
    }
    return paper;
}

// The heat map's single-hue ramp, fewest events first, in the first colour's blue: on the dark
// card it rises from near the card's own colour to a light blue; on paper from a pale blue to a
// dark one. Each step differs from the next in lightness, so that it reads without colour.
inline std::vector<int> heatRamp()
{
    return {0x213552, 0x244C82, 0x2F68B8, 0x4390FA, 0xA6CBFF};
}

inline std::vector<int> heatRampForPaper()
{
    return {0xE6F0FE, 0xB5D1FB, 0x78A9F3, 0x3A78D6, 0x1B468F};
}

} // namespace ChartPalette
} // namespace EventDashboard
