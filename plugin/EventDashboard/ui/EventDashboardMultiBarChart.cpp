// The dashboard's bar chart: palette, fixed or automatic value axis, zero counts as slivers.
#include "EventDashboard/ui/EventDashboardMultiBarChart.h"

#include "EventDashboard/ui/ChartPalette.h"
#include "Zentora/ChartLayout.h"

#include <algorithm>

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
    // The one series is named after the first type; its values are the events of every type.
    SetValueTitle(tr("Events"));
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
    describe(series.isEmpty() || names.isEmpty() ? QVector<double>() : series.first());
}

// For a screen reader: "Events by type" and "15 types, most Region Exiting 3,253 of 18,466".
void CEventDashboardMultiBarChart::describe(const QVector<double>& counts)
{
    setAccessibleName(tr("EventsByTypeChart"));
    double total = 0.0;
    int most = -1;
    for (int i = 0; i < counts.size(); ++i) {
        total += std::max(0.0, counts.at(i));
        if (counts.at(i) > 0.0 && (most < 0 || counts.at(i) > counts.at(most)))
            most = i;
    }
    const QStringList types = categories();
    if (most < 0 || most >= types.size()) {
        setAccessibleDescription(tr("EventsByTypeChartEmpty").arg(types.size()));
        return;
    }
    setAccessibleDescription(tr("EventsByTypeChartSummary")
                                 .arg(types.size())
                                 .arg(types.at(most),
                                      Zentora::FormatCount(counts.at(most), locale()),
                                      Zentora::FormatCount(total, locale())));
}

} // namespace EventDashboard
