// Zentora zoomable grouped bar chart.
#include "Zentora/MultiBarChartWithZoom.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>

using namespace QtCharts;

namespace Zentora {

CMultiBarChartWithZoom::CMultiBarChartWithZoom(QWidget* parent) : CXYBarChartBaseWithZoom(parent) {}

CMultiBarChartWithZoom::~CMultiBarChartWithZoom() = default;

bool CMultiBarChartWithZoom::DrawY1Report()
{
    removeDrawnSeries();
    const CChartData& d = chartData();
    if (d.series.empty())
        return true;
    size_t count = static_cast<size_t>(d.categories.size());
    if (count == 0) {
        for (const CChartData::Series& s : d.series)
            count = std::max(count, s.values.size());
    }
    auto* bars = new QBarSeries();
    // A lone series gets slimmer bars; groups share a wider slot.
    bars->setBarWidth(d.series.size() == 1 ? 0.5 : 0.75);
    for (size_t i = 0; i < d.series.size(); ++i) {
        const CChartData::Series& s = d.series[i];
        auto* set = new QBarSet(s.name);
        const QColor colour = d.colorFor(static_cast<int>(i));
        set->setColor(colour);
        set->setBorderColor(colour);
        for (size_t c = 0; c < count; ++c)
            set->append(c < s.values.size() ? s.values[c] : 0.0);
        bars->append(set);
    }
    attachSeries(bars);
    return true;
}

bool CMultiBarChartWithZoom::AddBarItem(const QString& name, const std::vector<double>& values)
{
    if (values.empty())
        return false;
    data().series.push_back(CChartData::Series{name, values});
    return true;
}

} // namespace Zentora
