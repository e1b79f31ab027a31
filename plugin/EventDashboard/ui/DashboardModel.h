// What the dashboard shows, computed once from one search's results: every view, table, export
// and report reads it.
#pragma once

#include "EventDashboard/logical/SetupParameters.h"

#include "Trelvon/BARecords.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace EventDashboard {

// One bar of the per-event-type chart.
struct EventTypeCount
{
    std::string strEventType;
    int iCount = 0;
};

// The change of one count against the period of the same length just before.
struct CountTrend
{
    enum class Kind
    {
        Unavailable, // the previous period could not be read
        NoChange,
        New, // nothing in the previous period, something now
        Up,
        Down
    };
    Kind kind = Kind::Unavailable;
    int64_t previous = 0;
    int percent = 0; // rounded magnitude of the change, at least 1 when there is one

    static CountTrend of(int64_t current, std::optional<int64_t> previous);
    // "▲ 12 % vs previous 7 days", "▼ 3 % vs previous 31 days", "new", "no change",
    // "trend unavailable"
    QString text(int days) const;
    bool operator==(const CountTrend& other) const;
};

struct DashboardTypeRow
{
    std::string key;
    QString name;
    int64_t count = 0;
    CountTrend trend;
};

struct DashboardTaskRow
{
    std::string id;
    QString name;
    int64_t total = 0;
    std::string mostFrequentKey; // empty when every count is 0
    QString mostFrequentName;
};

// The period of the same duration that ends one second before `start`: the trend compares the
// shown period with it.
void previousPeriod(const QDateTime& start, const QDateTime& end, QDateTime& previousStart,
                    QDateTime& previousEnd);

class CDashboardModel
{
public:
    // The empty dashboard: the 15 default types, the 7 days up to `today`, nothing counted.
    static CDashboardModel empty(const QDate& today);

    // `previousByEventType` is the per-type result of the period of the same length just before
    // the shown one; absent when that request failed (every trend then says so).
    static CDashboardModel build(const Trelvon::BAResultByTime& byTime,
                                 const Trelvon::BAResultByEventType& byEventType,
                                 const Trelvon::BAResultByTask& byTask,
                                 const SetupParameters& searchParam, const QDate& today,
                                 const QDateTime& fetchTime,
                                 const Trelvon::BAResultByEventType* previousByEventType = nullptr);

    // Selected keys in catalogue order: the lines and the legend follow it.
    const std::vector<std::string>& keys() const { return m_keys; }
    QStringList keyNames() const;

    // False when the per-type result held no count: the bar chart then shows empty categories.
    bool hasTypeCounts() const { return m_bHasTypeCounts; }
    const std::vector<DashboardTypeRow>& typeRows() const { return m_typeRows; }
    int64_t total() const { return m_iTotal; }
    const CountTrend& totalTrend() const { return m_totalTrend; }

    // The days of the period, oldest first, ending today.
    const std::vector<QDate>& days() const { return m_days; }
    QStringList dayLabels() const; // "yyyy-MM-dd"
    bool is7Days() const { return m_bIs7Days; }
    int dayCount() const { return static_cast<int>(m_days.size()); }
    // False when the per-day result held no bucket: the line chart then shows no lines.
    bool hasDayCounts() const { return m_bHasDayCounts; }
    // One row per key of keys(), one value per day of days().
    const std::vector<std::vector<int64_t>>& dayGrid() const { return m_dayGrid; }
    int64_t dayTotal(int day) const;

    const std::vector<DashboardTaskRow>& taskRows() const;
    // The same rows, shared: they never change once built (a table reads them as it paints).
    std::shared_ptr<const std::vector<DashboardTaskRow>> sharedTaskRows() const
    {
        return m_taskRows;
    }

    const QDateTime& fetchTime() const { return m_fetchTime; }
    const std::string& deviceId() const { return m_strDeviceId; }

private:
    // The bars, in the order shown: the reported selected types in descending key text, then the
    // selected types the device did not report, with 0, in catalogue order.
    static void buildTypeCounts(std::vector<EventTypeCount>& typeCounts,
                                const std::vector<std::string>& keys,
                                const Trelvon::EventCountMap& counts);
    static void sortTypeCounts(std::vector<EventTypeCount>& typeCounts);

    std::vector<std::string> m_keys;
    bool m_bHasTypeCounts = false;
    std::vector<DashboardTypeRow> m_typeRows;
    int64_t m_iTotal = 0;
    CountTrend m_totalTrend;
    std::vector<QDate> m_days;
    bool m_bIs7Days = true;
    bool m_bHasDayCounts = false;
    std::vector<std::vector<int64_t>> m_dayGrid;
    std::shared_ptr<const std::vector<DashboardTaskRow>> m_taskRows;
    QDateTime m_fetchTime;
    std::string m_strDeviceId;
};

} // namespace EventDashboard
