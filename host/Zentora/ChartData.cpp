// Zentora chart model: attributes, colours and the automatic value axis.
#include "Zentora/ChartData.h"

#include <algorithm>
#include <cmath>

namespace Zentora {

namespace {

// 1, 2, 5 or 10 times the power of ten of `raw`, whichever is nearest (classic nice numbers).
double niceStep(double raw)
{
    // The argument must be above zero, which AutoScale ensures by returning early for an empty
    // range. For 21 the power is 10 and the fraction 2.1, so the step is 20.
    const double exponent = std::floor(std::log10(raw));
    const double power = std::pow(10.0, exponent);
    const double fraction = raw / power;
    double nice = 10.0;
    if (fraction < 1.5)
        nice = 1.0;
    else if (fraction < 3.0)
        nice = 2.0;
    else if (fraction < 7.0)
        nice = 5.0;
    return nice * power;
}

int decimalsOf(double step)
{
    if (step >= 1.0)
        return 0;
    // A step of 0.05 gives 1.3 and so two decimals. The small subtraction keeps rounding noise at
    // an exact 0.1 or 0.01 from adding a digit.
    return std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

} // namespace

CChartData::AxisScale CChartData::AutoScale(double minValue, double maxValue, bool integerValues)
{
    AxisScale scale;
    scale.integer = integerValues;
    // A NaN, infinite or reversed range is treated as all zero and so ends in the empty axis
    // below.
    if (!std::isfinite(minValue) || !std::isfinite(maxValue) || maxValue < minValue) {
        minValue = 0.0;
        maxValue = 0.0;
    }
    const double low = std::min(0.0, minValue);
    double high = std::max(0.0, maxValue);
    if (high - low <= 0.0) {
        // Nothing to show yet: a calm empty axis rather than a degenerate one.
        scale.min = 0.0;
        scale.max = integerValues ? 5.0 : 1.0;
        scale.tickCount = 6;
        scale.decimals = integerValues ? 0 : 1;
        return scale;
    }
    // With counts from 0 to 100, high becomes 105, a fifth of it is 21 and the step 20; the
    // maximum is then 120 with 7 ticks.
    high += (high - low) * 0.05;
    double step = niceStep((high - low) / 5.0);
    // Counts up to 2 would get a step of 0.5; raising it to 1 gives an axis of 0 to 3.
    if (integerValues)
        step = std::max(step, 1.0);
    scale.min = low < 0.0 ? std::floor(low / step - 1e-9) * step : 0.0;
    scale.max = std::ceil(high / step - 1e-9) * step;
    if (scale.max <= scale.min)
        scale.max = scale.min + step;
    // Rounded, not truncated, since the quotient of two doubles may fall just short of a whole
    // number.
    scale.tickCount = static_cast<int>(std::lround((scale.max - scale.min) / step)) + 1;
    scale.decimals = integerValues ? 0 : decimalsOf(step);
    return scale;
}

bool CChartData::IsCountData(const std::vector<Series>& series)
{
    for (const Series& s : series) {
        for (double v : s.values) {
            if (!std::isfinite(v))
                return false;
            const bool whole = std::fabs(v - std::round(v)) < 1e-9;
            const bool sliver = v > 0.0 && v < 0.1;
            if (!whole && !sliver)
                return false;
        }
    }
    // Series without a single value also end here and pass as counts.
    return true;
}

std::vector<int> CChartData::DefaultColors()
{
    return {0x4C8DF6, 0xF5A640, 0x3CC48A, 0xE5596B, 0x9B7BF2, 0x40C4D8, 0xE8D35A, 0xA0A7B4};
}

bool CChartData::attribute(ChartAttribute attribute) const
{
    // The enum value is the array index itself, so slot 0 belongs to no attribute; numbers outside
    // the array read as off.
    const int i = static_cast<int>(attribute);
    return i >= 0 && i < 8 ? m_attributes[i] : false;
}

void CChartData::setAttribute(ChartAttribute attribute, bool on)
{
    const int i = static_cast<int>(attribute);
    if (i >= 0 && i < 8)
        m_attributes[i] = on;
}

QColor CChartData::colorFor(int seriesIndex) const
{
    const std::vector<int> palette = colors.empty() ? DefaultColors() : colors;
    const int n = static_cast<int>(palette.size());
    // The remainder of a negative index is negative in C++; adding n brings it back into range, so
    // -1 of 8 colours gives 7.
    const int i = ((seriesIndex % n) + n) % n;
    return QColor::fromRgb(static_cast<QRgb>(palette[static_cast<size_t>(i)] & 0xFFFFFF));
}

Qt::PenStyle CChartData::lineStyleFor(int seriesIndex) const
{
    if (lineStyles.empty())
        return Qt::SolidLine;
    const int n = static_cast<int>(lineStyles.size());
    return lineStyles[static_cast<size_t>(((seriesIndex % n) + n) % n)];
}

} // namespace Zentora
