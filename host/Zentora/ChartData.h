// Zentora chart model: what a zoomable chart holds (categories, series, colours, attributes, axis).
#pragma once

#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace Zentora {

/*
 * Chart attributes (SetChartAttribute(attribute, on)); the default is given in brackets.
 *
 *   1 Legend        [on]   The kit's own legend under the plot: entries as wide as their names,
 *                          wrapped into rows (a name wider than a row is elided, its tool tip
 *                          keeps it whole); a click hides or shows a series, a double-click shows
 *                          it alone, a second double-click shows all. Dashboards that draw their
 *                          own colour legend switch it off.
 *   2 PointMarkers  [off]  Markers on every point of a line, so that single days stand out and are
 *                          easy to hover; their shape (circle, square, diamond, two triangles)
 *                          follows the series, so that lines of close colours still differ.
 *                          Line charts only.
 *   3 Animation     [on]   Kept for owners that set it; the kit draws at once either way (a chart
 *                          redrawn on a timer must not flicker).
 *   4 HoverInfo     [off]  The information display: over a bar column, the full category name, the
 *                          series (when there are several), the count and its share of the series'
 *                          total; over a line chart, a crosshair on the day under the pointer and
 *                          every shown series' count for it, largest first. The arrow keys move
 *                          the same display (and announce it). deleteInfo() or leaving the chart
 *                          removes it.
 *   7 SmoothLines   [on]   Lines are drawn as splines. Off gives straight segments, which never
 *                          overshoot below zero between two counts. Line charts only.
 *
 * Numbers 5 and 6 are reserved; setting them is accepted and changes nothing.
 *
 * Colours: SetColors takes 0xRRGGBB values; series i (in the order they were added) takes colour
 * i mod n, n being the number of colours. With no colours set, DefaultColors() is used the same
 * way.
 *
 * Value axis: SetYAxisScale(min, max) fixes it until ClearData(). Otherwise AutoScale() picks it
 * from the data: minimum 0 (lower only for negative data), about 5% headroom above the greatest
 * value, a tick step of 1, 2 or 5 times a power of ten (the one nearest to a fifth of the range),
 * the maximum rounded up to a whole number of steps. When the data are counts (every value whole,
 * or a placeholder sliver between 0 and 0.1) the step is at least 1 and labels and hover values
 * are whole numbers; an all-zero or empty chart gets 0..5. Counts are written in the widget's
 * locale with its thousands separators; a short plot labels every second (third, ...) tick only.
 *
 * Categories that say what they are (line charts): partialCategories hold only part of their
 * stretch (today so far, a week cut by the period's first day): a segment that touches one is
 * dashed and its marker hollow, over whatever pen the series has. categoryNotes add a line of words to a category's hover display and to what the
 * keyboard announces. marks draw a small triangle under the plot's top edge (up: high, down:
 * low). A band (low, high per category; a NaN pair leaves a gap) is drawn faintly behind the
 * series bandSeries, in its colour, while that series is shown.
 *
 * Look: texts take the widget's font and its palette's WindowText (a style sheet's `font-size` and
 * `color`); the titleColor, gridColor and infoBackground properties (`qproperty-...` in a style
 * sheet) override what is derived from that colour. SetDimmed fades the drawing for figures that
 * are no longer current.
 */
class CChartData
{
public:
    enum ChartAttribute
    {
        Legend = 1,
        PointMarkers = 2,
        Animation = 3,
        HoverInfo = 4,
        Reserved5 = 5,
        Reserved6 = 6,
        SmoothLines = 7,
    };

    struct Series
    {
        QString name;
        std::vector<double> values;
    };

    struct AxisScale
    {
        double min = 0.0;
        double max = 5.0;
        int tickCount = 6;   // ticks including both ends
        bool integer = true; // labels without decimals
        int decimals = 0;    // label decimals when not integer
    };

    // The automatic value axis for data whose values lie in [minValue, maxValue].
    static AxisScale AutoScale(double minValue, double maxValue, bool integerValues);
    // True when every value is whole or a placeholder sliver (0 < v < 0.1).
    static bool IsCountData(const std::vector<Series>& series);
    // The kit's own palette, used when no colours were set.
    static std::vector<int> DefaultColors();

    bool attribute(ChartAttribute attribute) const;
    void setAttribute(ChartAttribute attribute, bool on);

    // Colour of the series at index (colour index mod n).
    QColor colorFor(int seriesIndex) const;
    // Line style of the series at index (style index mod n; solid when none was set).
    Qt::PenStyle lineStyleFor(int seriesIndex) const;

    QStringList categories;
    std::vector<Series> series;
    std::vector<int> colors;
    std::vector<Qt::PenStyle> lineStyles;
    bool yFixed = false;
    double yMin = 0.0;
    double yMax = 100.0;
    QString xTitle;
    QString yTitle;

    QSet<int> partialCategories;
    bool isPartial(int category) const { return partialCategories.contains(category); }
    // What the category axis writes under each category, when it differs from the category's
    // name (hours "14:00" whose name holds the date); empty: the names. The hover display, the
    // label's tool tip and the keyboard keep the names.
    QStringList axisLabels;
    int axisLabelAnchor = -1;
    QHash<int, QString> categoryNotes;
    struct Mark
    {
        int category = -1;
        bool high = false;
    };
    std::vector<Mark> marks;
    int bandSeries = -1;
    std::vector<std::pair<double, double>> band;

private:
    bool m_attributes[8] = {false, true, false, true, false, false, false, true};
};

} // namespace Zentora
