// The site overview's table: one row per registered device, its columns computed when asked for
// from the SiteOverview value it holds.
#pragma once

#include "EventDashboard/logical/SiteOverview.h"
#include "EventDashboard/ui/DashboardModel.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QVector>

namespace EventDashboard {

class COverviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        DeviceColumn,
        StateColumn,
        TodayColumn,
        TotalColumn,
        TrendColumn,
        ByDayColumn,
        TopTypeColumn,
        ColumnCount
    };
    enum Role
    {
        // What the column sorts by: numbers as numbers, the state by its urgency.
        SortRole = Qt::UserRole + 1,
        // The period by day (QVector<qlonglong>), for the sparkline.
        PerDayRole,
        DeviceIdRole,
        // The row's figures are not those of the last round: drawn dimmed.
        DimRole
    };

    explicit COverviewModel(QObject* parent = nullptr);

    // The rows to show, their ages told against `now`. A refresh of the same devices in the same
    // order changes the cells only, so that a view keeps its selection and its sort.
    void setOverview(const SiteOverview& overview, const QDateTime& now = QDateTime::currentDateTime());
    const SiteOverview& overview() const { return m_overview; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The row of a device; -1 when it is not shown.
    int rowOf(const std::string& deviceId) const;

    // The state a row's words tell: the last round's failure for a row that keeps older figures
    // or is being asked again after it, else its own.
    static DeviceRowState shownState(const DeviceRow& row);
    // "Stale: figures of 14:05", "Cannot be reached", "Current, asking…"
    QString stateText(const DeviceRow& row) const;
    // The colour that goes with the state's words.
    static QColor stateColor(DeviceRowState state);
    // "7 days, 120 to 340 a day, last 210"; "No figures yet" without any.
    static QString sparklineText(const std::vector<std::int64_t>& perDay);
    // Everything the row says, for a screen reader reading the device's cell.
    QString rowDescription(const DeviceRow& row) const;
    // The trend as the dashboard words it, or "—" without figures.
    QString trendText(const DeviceRow& row) const;
    // The same without what it compares with, for the table's cell: "▲ 12 %", "new".
    QString shortTrendText(const DeviceRow& row) const;
    // The period's name as the Period column is titled ("Last week", "Last 7 days").
    QString periodTitle() const;
    // The period with its days, as the site total and a row's figures say it:
    // "Last week, 14–20 Dec"; a custom range by its days alone.
    QString periodText() const;
    // Whether the period's last day is today: its count is "today so far", else "last day".
    bool periodEndsToday() const;
    // "figures of 14:05" (today) or "figures of 23 Dec 14:05".
    QString ageText(const QDateTime& fetched) const;

private:
    QVariant displayData(const DeviceRow& row, int column) const;
    QVariant sortData(const DeviceRow& row, int column) const;

    SiteOverview m_overview;
    QDateTime m_now;
};

// The site's trend: the rows that answered for both periods, summed; unavailable when none did.
CountTrend siteTrend(const SiteOverview& overview);

} // namespace EventDashboard

Q_DECLARE_METATYPE(QVector<qlonglong>)
