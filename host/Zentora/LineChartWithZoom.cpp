// Zentora zoomable line chart: straight or smooth lines with optional point markers.
#include "Zentora/LineChartWithZoom.h"

#include <QPainter>
#include <QLineF>
#include <QPainterPath>

#include <algorithm>

namespace Zentora {

namespace {

const double kMarkerRadius = 3.5;

void drawMarker(QPainter& p, CLineChartWithZoom::Marker marker, const QPointF& at)
{
    const double r = kMarkerRadius;
    switch (marker) {
    case CLineChartWithZoom::Marker::Circle:
        p.drawEllipse(at, r, r);
        break;
    case CLineChartWithZoom::Marker::Square:
        p.drawRect(QRectF(at.x() - r * 0.85, at.y() - r * 0.85, r * 1.7, r * 1.7));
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
    data().series.push_back(CChartData::Series{name, {}});
    return static_cast<int>(data().series.size()) - 1;
}

bool CLineChartWithZoom::AddLineData(int line, double value)
{
    if (line < 0 || line >= static_cast<int>(chartData().series.size()))
        return false;
    data().series[static_cast<size_t>(line)].values.push_back(value);
    return true;
}

void CLineChartWithZoom::setParentWidget(QWidget* widget, const QPoint& chartPos)
{
    setInfoHost(widget, chartPos);
}

CLineChartWithZoom::Marker CLineChartWithZoom::markerOf(int series)
{
    return static_cast<Marker>(((series % 5) + 5) % 5);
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
    const int first = std::max(0, firstVisibleCategory() - 1);
    const int end = firstVisibleCategory() + visibleCategoryCount() + 1;
    p.setRenderHint(QPainter::Antialiasing);
    for (int s = 0; s < seriesCount(); ++s) {
        if (!isSeriesVisible(s))
            continue;
        const std::vector<double>& values = d.series[static_cast<size_t>(s)].values;
        QPolygonF points;
        for (int c = first; c < std::min<int>(end, static_cast<int>(values.size())); ++c)
            points << QPointF(xOfCategory(c), yOfValue(values[static_cast<size_t>(c)]));
        if (points.isEmpty())
            continue;
        const QColor colour = d.colorFor(s);
        // Straight lines go as separate segments: one stroked polyline becomes a single outline
        // polygon across the plot, about six times slower to fill than its segments.
        const Qt::PenStyle style = d.lineStyleFor(s);
        QPen pen(colour, 2.0, style, style == Qt::SolidLine ? Qt::SquareCap : Qt::FlatCap,
                 Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (smooth && points.size() > 2) {
            // Catmull-Rom through the points, its handles kept inside the plot's value range.
            QPainterPath path(points.front());
            const double top = yOfValue(chartData().yFixed ? d.yMax : valueScale().max);
            const double bottom = yOfValue(valueScale().min);
            for (int i = 0; i + 1 < points.size(); ++i) {
                const QPointF p0 = points.at(std::max(0, i - 1));
                const QPointF p1 = points.at(i);
                const QPointF p2 = points.at(i + 1);
                const QPointF p3 = points.at(std::min(points.size() - 1, i + 2));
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
            for (int i = 0; i + 1 < points.size(); ++i)
                segments.append(QLineF(points.at(i), points.at(i + 1)));
            p.drawLines(segments);
        }
        if (markers) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            for (const QPointF& point : points)
                drawMarker(p, markerOf(s), point);
        }
    }
}

} // namespace Zentora
