// Zentora zoomable line chart: straight or spline lines with optional point markers.
#include "Zentora/LineChartWithZoom.h"

#include <QtCharts/QLineSeries>
#include <QtCharts/QSplineSeries>

using namespace QtCharts;

namespace Zentora {

CLineChartWithZoom::CLineChartWithZoom(QWidget* parent) : CXYChartBaseWithZoom(parent) {}

CLineChartWithZoom::~CLineChartWithZoom() = default;

bool CLineChartWithZoom::DrawY1Report()
{
    removeDrawnSeries();
    const CChartData& d = chartData();
    const bool smooth = d.attribute(CChartData::SmoothLines);
    const bool markers = d.attribute(CChartData::PointMarkers);
    for (size_t i = 0; i < d.series.size(); ++i) {
        const CChartData::Series& s = d.series[i];
        QXYSeries* line = smooth ? static_cast<QXYSeries*>(new QSplineSeries())
                                 : static_cast<QXYSeries*>(new QLineSeries());
        line->setName(s.name);
        QPen pen(d.colorFor(static_cast<int>(i)));
        pen.setWidthF(2.0);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        line->setPen(pen);
        line->setPointsVisible(markers);
        QVector<QPointF> points;
        points.reserve(static_cast<int>(s.values.size()));
        for (size_t x = 0; x < s.values.size(); ++x)
            points.append(QPointF(static_cast<double>(x), s.values[x]));
        line->replace(points);
        attachSeries(line);
    }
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
    if (line < 0 || line >= static_cast<int>(data().series.size()))
        return false;
    data().series[static_cast<size_t>(line)].values.push_back(value);
    return true;
}

void CLineChartWithZoom::setParentWidget(QWidget* widget, const QPoint& chartPos)
{
    setInfoHost(widget, chartPos);
}

} // namespace Zentora
