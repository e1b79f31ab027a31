// The dashboard's bar chart: palette, fixed or automatic value axis, zero counts as slivers.
#include "EventDashboard/ui/EventDashboardMultiBarChart.h"

#include "EventDashboard/ui/ChartPalette.h"

namespace EventDashboard {

namespace {
// A bar of height 0 would vanish; a sliver keeps the category visibly present (and hoverable).
const double kSliver = 0.05;
} // namespace

CEventDashboardMultiBarChart::CEventDashboardMultiBarChart(QWidget* parent)
    : Zentora::CMultiBarChartWithZoom(parent)
{
    SetChartAttribute(Zentora::CChartData::Legend, false);
    SetChartAttribute(Zentora::CChartData::Animation, false);
}

CEventDashboardMultiBarChart::~CEventDashboardMultiBarChart() = default;

std::vector<int> CEventDashboardMultiBarChart::GetDefaultColors()
{
    return ChartPalette::colors();
}

void CEventDashboardMultiBarChart::SetBarData(const QVector<QVector<double>>& series,
                                              const QStringList& names, double maxValue)
{
    SetColors(ChartPalette::colorsForNames(names.size()));
    if (series.isEmpty() || maxValue == 0.0)
        SetYAxisScale(0.0, 100.0);

    QVector<QVector<double>> shown = series;
    for (QVector<double>& values : shown) {
        for (double& value : values) {
            if (value <= 0.0)
                value = kSliver;
        }
    }
    for (int i = 0; i < shown.size() && i < names.size(); ++i)
        AddBarItem(names.at(i), std::vector<double>(shown.at(i).cbegin(), shown.at(i).cend()));
    DrawReport();
}

} // namespace EventDashboard
