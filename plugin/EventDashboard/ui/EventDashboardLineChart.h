// The dashboard's line chart of event counts per day, over the host's zoomable line chart.
#pragma once

#include "Zentora/LineChartWithZoom.h"

#include <QStringList>
#include <QVector>

#include <vector>

namespace EventDashboard {

class CEventDashboardLineChart : public Zentora::CLineChartWithZoom
{
    Q_OBJECT
public:
    explicit CEventDashboardLineChart(QWidget* parent = nullptr);
    ~CEventDashboardLineChart() override;

    static std::vector<int> GetDefaultColors();

    // Sets colours and value axis, adds one line per named series and draws; no series fixes the
    // axis at 0..100.
    void SetLineData(const QVector<QVector<double>>& series, const QStringList& names);

private:
    void describe(const QVector<QVector<double>>& series, int named);
};

} // namespace EventDashboard
