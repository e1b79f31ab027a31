// The dashboard's line chart of event counts per day (or hour, week, month), over the host's zoomable line chart.
#pragma once

#include "EventDashboard/logical/SearchPlan.h"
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
    // What one point stands for, in what a screen reader is told ("31 days", "24 hours"); days
    // until set. Takes effect at the next SetLineData.
    void SetPointBucket(TimeBucket bucket) { m_bucket = bucket; }
    TimeBucket pointBucket() const { return m_bucket; }

private:
    TimeBucket m_bucket = TimeBucket::Day;
    void describe(const QVector<QVector<double>>& series, int named);
};

} // namespace EventDashboard
