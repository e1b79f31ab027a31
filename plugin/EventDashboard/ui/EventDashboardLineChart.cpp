// The dashboard's line chart: palette, straight lines with point markers, 0..100 when empty.
#include "EventDashboard/ui/EventDashboardLineChart.h"

#include "EventDashboard/ui/ChartPalette.h"

namespace EventDashboard {

CEventDashboardLineChart::CEventDashboardLineChart(QWidget* parent)
    : Zentora::CLineChartWithZoom(parent)
{
    SetChartAttribute(Zentora::CChartData::Legend, false);
    SetChartAttribute(Zentora::CChartData::Animation, false);
    SetChartAttribute(Zentora::CChartData::PointMarkers, true);
    SetChartAttribute(Zentora::CChartData::SmoothLines, false);
    SetColors(GetDefaultColors());
}

CEventDashboardLineChart::~CEventDashboardLineChart() = default;

std::vector<int> CEventDashboardLineChart::GetDefaultColors()
{
    return ChartPalette::colors();
}

void CEventDashboardLineChart::SetLineData(const QVector<QVector<double>>& series,
                                           const QStringList& names)
{
    SetColors(ChartPalette::colorsForNames(names.size()));
    if (series.isEmpty()) {
        SetYAxisScale(0.0, 100.0);
    } else {
        for (int i = 0; i < series.size() && i < names.size(); ++i) {
            AddLine(names.at(i));
            // The line is addressed by its position; AddLine's own answer is not relied on.
            for (double value : series.at(i))
                AddLineData(i, value);
        }
    }
    DrawReport();
}

} // namespace EventDashboard
