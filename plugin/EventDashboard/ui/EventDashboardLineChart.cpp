// The dashboard's line chart: palette, straight lines with point markers, 0..100 when empty.
#include "EventDashboard/ui/EventDashboardLineChart.h"

#include "EventDashboard/ui/ChartPalette.h"
#include "Zentora/ChartLayout.h"

#include <algorithm>

namespace EventDashboard {

CEventDashboardLineChart::CEventDashboardLineChart(QWidget* parent)
    : Zentora::CLineChartWithZoom(parent)
{
    // The chart's own legend stays off because CEventDashboardLegend shows the entries as labels
    // of the form.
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
    // Colours and styles are sized by the names, not the series, and are set before any line is
    // added; this replaces the default palette from the constructor.
    SetColors(ChartPalette::colorsForNames(names.size()));
    SetLineStyles(ChartPalette::lineStylesForNames(names.size()));
    if (series.isEmpty()) {
        SetYAxisScale(0.0, 100.0);
    } else {
        // Series and names are paired by position and the shorter list decides: three series with
        // two names give two lines, and a name without a series gives none.
        for (int i = 0; i < series.size() && i < names.size(); ++i) {
            AddLine(names.at(i));
            // The line is addressed by its position; AddLine's own answer is not relied on.
            for (double value : series.at(i))
                AddLineData(i, value);
        }
    }
    DrawReport();
    // Comes last and reads the categories and their notes as they are now, so the caller has to
    // set those before calling SetLineData.
    describe(series, names.size());
}

// For a screen reader: "Events per day" and "31 days, 15 types, busiest 2026-12-16 with 812".
void CEventDashboardLineChart::describe(const QVector<QVector<double>>& series, int named)
{
    switch (m_bucket) {
    case TimeBucket::Day:
        setAccessibleName(tr("EventsPerDayChart"));
        break;
    case TimeBucket::Hour:
        setAccessibleName(tr("Events per hour"));
        break;
    case TimeBucket::Week:
        setAccessibleName(tr("Events per week"));
        break;
    case TimeBucket::Month:
        setAccessibleName(tr("Events per month"));
        break;
    }
    // One total per category, whatever the bucket is; the name says day, but with TimeBucket::Hour
    // each element is an hour.
    QVector<double> perDay(categories().size(), 0.0);
    for (int s = 0; s < series.size() && s < named; ++s) {
        // Values beyond the last category are left out, and a negative value counts as 0, so 3, -1
        // and 4 on one day add up to 7.
        for (int d = 0; d < series.at(s).size() && d < perDay.size(); ++d)
            perDay[d] += std::max(0.0, series.at(s).at(d));
    }
    // The points that say what they are (partial ones, unusual days) follow the summary.
    QStringList notes;
    for (int c = 0; c < categories().size(); ++c) {
        const QString note = chartData().categoryNotes.value(c);
        if (!note.isEmpty())
            notes << categories().at(c) + QStringLiteral(": ") + note;
    }
    const QString noted =
        notes.isEmpty() ? QString() : QStringLiteral(" ") + notes.join(QStringLiteral("; ")) + '.';
    // On a tie this is the earliest point, since max_element returns the first of equal values.
    // Without categories it is cend(), which must be tested before it is dereferenced.
    const auto busiest = std::max_element(perDay.cbegin(), perDay.cend());
    if (busiest == perDay.cend() || *busiest <= 0.0) {
        const QString empty = m_bucket == TimeBucket::Hour   ? tr("%1 hours, no events")
                              : m_bucket == TimeBucket::Week  ? tr("%1 weeks, no events")
                              : m_bucket == TimeBucket::Month ? tr("%1 months, no events")
                                                              : tr("EventsPerDayChartEmpty");
        setAccessibleDescription(empty.arg(perDay.size()) + noted);
        return;
    }
    const QString summary =
        m_bucket == TimeBucket::Hour    ? tr("%1 hours, %2 types, busiest hour %3 with %4")
        : m_bucket == TimeBucket::Week  ? tr("%1 weeks, %2 types, busiest week %3 with %4")
        : m_bucket == TimeBucket::Month ? tr("%1 months, %2 types, busiest month %3 with %4")
                                        : tr("EventsPerDayChartSummary");
    // The single arg() calls fill %1 and %2, then the two-string arg() fills %3 and %4 in one
    // pass, so a percent sign in a category name is not taken for a placeholder. A translation has
    // to keep the four numbers in these roles.
    setAccessibleDescription(summary.arg(perDay.size())
                                 .arg(std::min<int>(named, series.size()))
                                 .arg(categories().at(static_cast<int>(busiest - perDay.cbegin())),
                                      Zentora::FormatCount(*busiest, locale())) +
                             noted);
}

} // namespace EventDashboard
