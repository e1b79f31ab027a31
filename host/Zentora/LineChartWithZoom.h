// Zentora zoomable line chart: one line per series over text categories (e.g. dates).
#pragma once

#include "Zentora/XYChartBaseWithZoom.h"

namespace Zentora {

class CLineChartWithZoom : public CXYChartBaseWithZoom
{
    Q_OBJECT
public:
    explicit CLineChartWithZoom(QWidget* parent = nullptr);
    ~CLineChartWithZoom() override;

    bool DrawY1Report() override;

    // The category labels, left to right.
    void SetXItemsByStringList(const QStringList& labels);
    // Adds an empty line; returns its 0-based number.
    int AddLine(const QString& name);
    // Appends a value to the line with that number; false (and nothing added) for an unknown line.
    bool AddLineData(int line, double value);
    // The hover display is shown inside `widget` (e.g. the dashboard, so that it may extend over
    // the chart's edge); `chartPos` is this chart's position in it, used when the widget is not an
    // ancestor of the chart (for an ancestor the live position is used).
    void setParentWidget(QWidget* widget, const QPoint& chartPos);

    // The point marker of a series: lines whose colours are close still differ in shape.
    enum class Marker
    {
        Circle,
        Square,
        Diamond,
        TriangleUp,
        TriangleDown,
    };
    static Marker markerOf(int series);

protected:
    void paintSeries(QPainter& painter) const override;
    // A short piece of the line, with its pattern and its marker.
    int legendKeyWidth() const override;
    void paintLegendKey(QPainter& painter, const QRect& key, int series, bool shown) const override;

private:
    void paintBand(QPainter& painter, int first, int end) const;
    void paintMarks(QPainter& painter, int first, int end) const;
};

} // namespace Zentora
