// Zentora zoomable line chart: straight or smooth lines with optional point markers.
#include "Zentora/LineChartWithZoom.h"

#include <QPainter>
#include <QLineF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Zentora {

namespace {

// In painter units. The other shapes are scaled from it, so a change here resizes them all
// together.
const double kMarkerRadius = 3.5;

// The marker is centred on `at` and drawn with the painter's current pen and brush. The caller
// thus chooses between a filled shape (brush, no pen) and a hollow one (pen, no brush).
void drawMarker(QPainter& p, CLineChartWithZoom::Marker marker, const QPointF& at)
{
    const double r = kMarkerRadius;
    switch (marker) {
    case CLineChartWithZoom::Marker::Circle:
        p.drawEllipse(at, r, r);
        break;
    case CLineChartWithZoom::Marker::Square:
        p.drawRect(QRectF(at.x() - r * 0.85, at.y() - r * 0.85, r * 1.7, r * 1.7));
        // Narrower than the circle so that both look equally heavy: 5.95 a side covers about 35
        // square units, a circle of radius 3.5 about 38.
        break;
    case CLineChartWithZoom::Marker::Diamond:
        p.drawPolygon(QVector<QPointF>{at + QPointF(0, -r - 0.5), at + QPointF(r + 0.5, 0),
                                       at + QPointF(0, r + 0.5), at + QPointF(-r - 0.5, 0)});
        break;
    case CLineChartWithZoom::Marker::TriangleUp:
        p.drawPolygon(QVector<QPointF>{at + QPointF(0, -r - 0.5), at + QPointF(r + 0.5, r),
                                       at + QPointF(-r - 0.5, r)});
        break;
    case CLineChartWithZoom::Marker::TriangleDown:
        p.drawPolygon(QVector<QPointF>{at + QPointF(0, r + 0.5), at + QPointF(r + 0.5, -r),
                                       at + QPointF(-r - 0.5, -r)});
        break;
    }
}

} // namespace

CLineChartWithZoom::CLineChartWithZoom(QWidget* parent) : CXYChartBaseWithZoom(parent) {}

CLineChartWithZoom::~CLineChartWithZoom() = default;

bool CLineChartWithZoom::DrawY1Report()
{
    return true;
}

void CLineChartWithZoom::SetXItemsByStringList(const QStringList& labels)
{
    setCategories(labels);
}

int CLineChartWithZoom::AddLine(const QString& name)
{
    // The number returned below is the index in `series`, so the third line added gets 2.
    data().series.push_back(CChartData::Series{name, {}});
    return static_cast<int>(data().series.size()) - 1;
}

bool CLineChartWithZoom::AddLineData(int line, double value)
{
    if (line < 0 || line >= static_cast<int>(chartData().series.size()))
        return false;
    // A value's position is its category: the n-th value appended to a line is drawn at the n-th
    // label.
    data().series[static_cast<size_t>(line)].values.push_back(value);
    return true;
}

void CLineChartWithZoom::setParentWidget(QWidget* widget, const QPoint& chartPos)
{
    setInfoHost(widget, chartPos);
}

CLineChartWithZoom::Marker CLineChartWithZoom::markerOf(int series)
{
    // The remainder is taken twice because % keeps the sign in C++: -1 gives -1, then 4, a valid
    // marker. Series 7 gives 2, Diamond. The 5 must match the number of enumerators in Marker.
    return static_cast<Marker>(((series % 5) + 5) % 5);
}

// The segment into a partial category keeps its series' colour and width but is dashed, whatever
// pattern the series' own pen has.
QPen partialPen(QPen pen)
{
    pen.setStyle(Qt::CustomDashLine);
    // Dash lengths count in pen widths: with the series' pen of 2.0 this is 4 units drawn and 5
    // left open.
    pen.setDashPattern({2.0, 2.5});
    // A square cap would lengthen each dash by half the pen's width at both ends and shrink the
    // gap from 5 units to 3.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Fills the area between the low and high values for the categories from `first` up to, but not
// including, `end`. A NaN low value marks a category as unknown and breaks the band there.
void CLineChartWithZoom::paintBand(QPainter& p, int first, int end) const
{
    const CChartData& d = chartData();
    // A negative series number means that there is no band. The band also disappears when its
    // series is hidden.
    if (d.bandSeries < 0 || d.bandSeries >= seriesCount() || !isSeriesVisible(d.bandSeries))
        return;
    QColor fill = d.colorFor(d.bandSeries);
    fill.setAlpha(48);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // One polygon per run of known categories; a half-slot wide at a run's single category.
    const int last = std::min<int>(end, static_cast<int>(d.band.size()));
    int c = first;
    while (c < last) {
        while (c < last && std::isnan(d.band[static_cast<size_t>(c)].first))
            ++c;
        // The upper edge is collected left to right and the lower one right to left, so that
        // joined they go once round the outline without crossing. If only unknown categories were
        // left, both stay empty and nothing is drawn.
        QPolygonF upper, lower;
        for (; c < last && !std::isnan(d.band[static_cast<size_t>(c)].first); ++c) {
            const auto& [low, high] = d.band[static_cast<size_t>(c)];
            upper << QPointF(xOfCategory(c), yOfValue(high));
            lower.prepend(QPointF(xOfCategory(c), yOfValue(low)));
        }
        if (upper.size() == 1) {
            // A quarter slot to each side: a slot of 40 gives a block 20 wide. The extra unit at
            // the bottom keeps it visible when low and high are equal.
            const double half = slotWidth() / 4.0;
            p.drawRect(QRectF(QPointF(upper.front().x() - half, upper.front().y()),
                              QPointF(upper.front().x() + half, lower.front().y() + 1.0)));
        } else if (!upper.isEmpty()) {
            p.drawPolygon(upper + lower);
        }
    }
}

void CLineChartWithZoom::paintMarks(QPainter& p, int first, int end) const
{
    const CChartData& d = chartData();
    if (d.marks.empty())
        return;
    const QRect plot = plotRect();
    const double r = 5.0;
    for (const CChartData::Mark& mark : d.marks) {
        if (mark.category < first || mark.category >= end)
            continue;
        // Marks hang from the plot's top edge, not at the category's value. With r = 5 a triangle
        // is 10 wide and 8 high and starts 3 below the edge; it points up for a high mark and down
        // otherwise.
        const double x = xOfCategory(mark.category);
        const double top = plot.top() + 3.0;
        p.setPen(QPen(QColor(0x5f, 0x3b, 0x00), 1.0));
        p.setBrush(QColor(0xf2, 0xa9, 0x00));
        if (mark.high)
            p.drawPolygon(QVector<QPointF>{QPointF(x, top), QPointF(x + r, top + 1.6 * r),
                                           QPointF(x - r, top + 1.6 * r)});
        else
            p.drawPolygon(QVector<QPointF>{QPointF(x - r, top), QPointF(x + r, top),
                                           QPointF(x, top + 1.6 * r)});
    }
}

int CLineChartWithZoom::legendKeyWidth() const
{
    return 26;
}

void CLineChartWithZoom::paintLegendKey(QPainter& p, const QRect& key, int series, bool shown) const
{
    QColor colour = chartData().colorFor(series);
    if (!shown)
        colour.setAlpha(110);
    p.setRenderHint(QPainter::Antialiasing);
    const double y = key.center().y() + 0.5;
    p.setPen(QPen(colour, 2.0, chartData().lineStyleFor(series), Qt::FlatCap));
    // QRect::right() is the last pixel inside the rectangle, so one is added to reach the true
    // edge: a key 26 wide at 0 is drawn from 0 to 26.
    p.drawLine(QPointF(key.left(), y), QPointF(key.right() + 1, y));
    if (chartData().attribute(CChartData::PointMarkers)) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        drawMarker(p, markerOf(series), QPointF(key.center().x() + 0.5, y));
    }
}

void CLineChartWithZoom::paintSeries(QPainter& p) const
{
    const CChartData& d = chartData();
    const bool smooth = d.attribute(CChartData::SmoothLines);
    const bool markers = d.attribute(CChartData::PointMarkers);
    // One category more is taken on either side so that the lines run on past the visible ones.
    // With 10 to 14 visible, this covers 9 to 15. `end` may lie beyond the data, so each user of
    // it has to limit it.
    const int first = std::max(0, firstVisibleCategory() - 1);
    const int end = firstVisibleCategory() + visibleCategoryCount() + 1;
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn before the lines so that the translucent fill lies beneath them.
    paintBand(p, first, end);
    for (int s = 0; s < seriesCount(); ++s) {
        if (!isSeriesVisible(s))
            continue;
        const std::vector<double>& values = d.series[static_cast<size_t>(s)].values;
        QPolygonF points;
        // A series with fewer values simply ends early. Point i must stay category first + i,
        // since the checks for partial categories below count on it; leaving a point out here
        // would shift them.
        for (int c = first; c < std::min<int>(end, static_cast<int>(values.size())); ++c)
            points << QPointF(xOfCategory(c), yOfValue(values[static_cast<size_t>(c)]));
        if (points.isEmpty())
            continue;
        const QColor colour = d.colorFor(s);
        // Straight lines go as separate segments: one stroked polyline becomes a single outline
        // polygon across the plot, about six times slower to fill than its segments.
        const Qt::PenStyle style = d.lineStyleFor(s);
        // Segments drawn separately have no joins, so square caps close the notches where solid
        // ones meet. Patterned lines need flat caps, or their gaps would fill up.
        QPen pen(colour, 2.0, style, style == Qt::SolidLine ? Qt::SquareCap : Qt::FlatCap,
                 Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (smooth && points.size() > 2) {
            // Catmull-Rom through the points, its handles kept inside the plot's value range.
            QPainterPath path(points.front());
            // Pixel y grows downwards, so the largest value gives the smaller y and `top` is the
            // lower bound for the clamps below.
            const double top = yOfValue(chartData().yFixed ? d.yMax : valueScale().max);
            const double bottom = yOfValue(valueScale().min);
            for (int i = 0; i + 1 < points.size(); ++i) {
                // The first and last points stand in for their own missing neighbours.
                const QPointF p0 = points.at(std::max(0, i - 1));
                const QPointF p1 = points.at(i);
                const QPointF p2 = points.at(i + 1);
                const QPointF p3 = points.at(std::min(points.size() - 1, i + 2));
                // A sixth of the distance between the neighbours turns the Catmull-Rom tangent
                // into a Bézier handle. For values 0, 0, 100 the first piece's second handle would
                // fall to -16.7 and make the curve dip below zero; the clamp holds it at the
                // scale's minimum.
                QPointF c1 = p1 + (p2 - p0) / 6.0;
                QPointF c2 = p2 - (p3 - p1) / 6.0;
                c1.setY(std::clamp(c1.y(), top, bottom));
                c2.setY(std::clamp(c2.y(), top, bottom));
                path.cubicTo(c1, c2, p2);
            }
            p.drawPath(path);
        } else {
            QVector<QLineF> segments;
            segments.reserve(points.size());
            QVector<QLineF> partial;
            for (int i = 0; i + 1 < points.size(); ++i) {
                // A segment is dashed if either of its ends is partial, so a partial category in
                // the middle of a line dashes both segments that touch it.
                if (d.isPartial(first + i) || d.isPartial(first + i + 1))
                    partial.append(QLineF(points.at(i), points.at(i + 1)));
                else
                    segments.append(QLineF(points.at(i), points.at(i + 1)));
            }
            p.drawLines(segments);
            if (!partial.isEmpty()) {
                p.setPen(partialPen(pen));
                p.drawLines(partial);
            }
        }
        // Markers follow the line so that they lie on top of it. A series with a single point has
        // no segment and shows up through its marker alone.
        if (markers) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            for (int i = 0; i < points.size(); ++i) {
                if (d.isPartial(first + i)) {
                    // Hollow: the value is what that part of its stretch holds.
                    p.setPen(QPen(colour, 1.5));
                    p.setBrush(Qt::NoBrush);
                    drawMarker(p, markerOf(s), points.at(i));
                    // Back to the filled style for the next point, which may be a complete one.
                    p.setPen(Qt::NoPen);
                    p.setBrush(colour);
                } else {
                    drawMarker(p, markerOf(s), points.at(i));
                }
            }
        }
    }
    // Last, so that no series covers the marks.
    paintMarks(p, first, end);
}

} // namespace Zentora
