// The dashboard's bar chart of event counts per event type, over the host's zoomable bar chart.
#pragma once

#include "Zentora/MultiBarChartWithZoom.h"

#include <QStringList>
#include <QVector>

#include <vector>

namespace EventDashboard {

class CEventDashboardMultiBarChart : public Zentora::CMultiBarChartWithZoom
{
    Q_OBJECT
public:
    explicit CEventDashboardMultiBarChart(QWidget* parent = nullptr);
    ~CEventDashboardMultiBarChart() override;

    static std::vector<int> GetDefaultColors();

    // Sets colours and value axis, adds the series that have a name and draws. maxValue is the
    // greatest value of the data set; 0 (or no series) fixes the axis at 0..100.
    void SetBarData(const QVector<QVector<double>>& series, const QStringList& names,
                    double maxValue);

private:
    void describe(const QVector<double>& counts);
};

} // namespace EventDashboard
