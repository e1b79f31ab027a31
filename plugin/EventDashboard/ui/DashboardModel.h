// What the dashboard shows, computed once from one search's results: every view, table, export
// and report reads it.
#pragma once

#include "EventDashboard/logical/SearchResults.h"
#include "EventDashboard/logical/SetupParameters.h"
#include "EventDashboard/logical/StatsPeriod.h"
#include "EventDashboard/logical/TimeBuckets.h"
#include "EventDashboard/logical/WeekHours.h"

#include "Trelvon/BARecordsFwd.h"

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
    int64_t iCount = 0;
    bool bClamped = false; // the device's answer was cut at its largest number
};

// The largest count a device's answer can express: a count read as this may have been cut.
constexpr int64_t kClampedCount = 2147483647;
inline bool reachesClamp(int64_t count)
{
    return count >= kClampedCount;
}
// A count as shown: "4,269", or "≥ 2,147,483,647" for one that was cut.
QString countText(int64_t count, bool clamped);

// The change of one count against the same stretch of the clock one period earlier.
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
    // "▲ 12 % vs the same time 7 days earlier", "▼ 3 % vs the same time 31 days earlier", "new",
    // "no change", "trend unavailable"
    QString text(int days) const;
    bool operator==(const CountTrend& other) const;
};

struct DashboardTypeRow
{
    std::string key;
    QString name;
    int64_t count = 0;
    CountTrend trend;
    bool clamped = false;
};

struct DashboardTaskRow
{
    std::string id;
    QString name;
    int64_t total = 0;
    std::string mostFrequentKey; // empty when every count is 0
    QString mostFrequentName;
    bool clamped = false;
};

// A day whose total lies far outside what the same weekday held in the four weeks before: low
// below a tenth of their median, high above twice the most of them and at least this many more.
constexpr int64_t kUnusualHighMargin = 10;
struct UsualRange
{
    bool known = false; // all four weeks were read and held events
    int64_t low = 0;    // the least and the most of the four
    int64_t high = 0;
    int64_t usual = 0; // their median
    enum class Mark
    {
        None,
        Low,
        High
    };
    Mark mark = Mark::None;
};

// What the figures are narrowed to: one event type (its key) or one task (its id).
struct DashboardFilter
{
    enum class Kind
    {
        None,
        Type,
        Task
    };
    Kind kind = Kind::None;
    std::string id;

    static DashboardFilter ofType(const std::string& key) { return {Kind::Type, key}; }
    static DashboardFilter ofTask(const std::string& taskId) { return {Kind::Task, taskId}; }
    bool isActive() const { return kind != Kind::None; }
    bool operator==(const DashboardFilter& other) const
    {
        return kind == other.kind && (kind == Kind::None || id == other.id);
    }
    bool operator!=(const DashboardFilter& other) const { return !(*this == other); }
};

class CDashboardModel
{
public:
    // The empty dashboard: the 15 default types, the 7 days up to `today`, nothing counted.
    static CDashboardModel empty(const QDate& today);

    // The empty dashboard of a stored period (7 or 31 days up to `today`).
    static CDashboardModel empty(const QDate& today, bool is7Days);

    // The figures of one search's results for `searchParam` (its EventTypes and Is7days): the
    // shown period's counts by time, type and task; the previous period's per-type counts give
    // the trend (absent when that request failed: every trend then says so); the four weeks
    // before give each day's usual range (absent: no day is marked). The period is the results'
    // plan's; without one the record's (StartTime, EndTime); without valid texts, the days up to
    // `today` ending at `fetchTime`.
    static CDashboardModel build(const SearchResults& results, const SetupParameters& searchParam,
                                 const QDate& today, const QDateTime& fetchTime);
    // The same from records of the caller's own (copied into a SearchResults).
    static CDashboardModel build(const Trelvon::BAResultByTime& byTime,
                                 const Trelvon::BAResultByEventType& byEventType,
                                 const Trelvon::BAResultByTask& byTask,
                                 const SetupParameters& searchParam, const QDate& today,
                                 const QDateTime& fetchTime,
                                 const Trelvon::BAResultByEventType* previousByEventType = nullptr,
                                 const Trelvon::BAResultByTime* usualByTime = nullptr);
    // Results of the shown period made of these records, plus the comparisons when given.
    static SearchResults resultsOf(const Trelvon::BAResultByTime& byTime,
                                   const Trelvon::BAResultByEventType& byEventType,
                                   const Trelvon::BAResultByTask& byTask,
                                   const Trelvon::BAResultByEventType* previousByEventType = nullptr,
                                   const Trelvon::BAResultByTime* usualByTime = nullptr);

    // The rule of an unusual day: `total` against the same weekday of the four weeks before.
    static UsualRange usualRange(int64_t total, const std::vector<int64_t>& fourWeeks);

    // Selected keys in catalogue order: the lines and the legend follow it.
    const std::vector<std::string>& keys() const { return m_keys; }
    QStringList keyNames() const;

    // False when the per-type result held no count: the bar chart then shows empty categories.
    bool hasTypeCounts() const { return m_bHasTypeCounts; }
    const std::vector<DashboardTypeRow>& typeRows() const { return m_typeRows; }
    int64_t total() const { return m_iTotal; }
    // Some count of the total reached the largest number the device's answer can express.
    bool totalClamped() const { return m_bTotalClamped; }
    // Any count shown anywhere was cut so.
    bool hasClampedCount() const { return m_bAnyClamped; }
    const CountTrend& totalTrend() const { return m_totalTrend; }
    // "vs the same time 7 days earlier": what every trend compares with.
    QString trendBasisText() const;
    // "1,182 events from 12 Dec 00:00 to 18 Dec 10:52": a previous count and its stretch.
    QString previousCountText(int64_t previous) const;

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
    bool isClampedDayCount(size_t key, int day) const;
    bool isClampedDayTotal(int day) const;

    // The figures by the plan's bucket when it is hours, weeks or months (a picked period): the
    // buckets, oldest first (partial ones marked), and one row per key of keys(), one value per
    // bucket. No buckets when the plan counts in days: days() are the figures then.
    TimeBucket bucket() const { return m_bucket; }
    const std::vector<PeriodBucket>& timeBuckets() const { return m_timeBuckets; }
    const std::vector<std::vector<int64_t>>& bucketGrid() const { return m_bucketGrid; }
    int64_t bucketTotal(size_t bucket) const;

    // The figures over time as the line chart, its table and the exports draw them: one point
    // per bucket of the plan (hours, weeks, months), or per day when it counts in days.
    TimeBucket pointBucket() const { return m_timeBuckets.empty() ? TimeBucket::Day : m_bucket; }
    int pointCount() const;
    // One row per key of keys(), one value per point.
    const std::vector<std::vector<int64_t>>& pointGrid() const;
    int64_t pointTotal(int point) const;
    bool isClampedPointCount(size_t key, int point) const;
    bool isClampedPointTotal(int point) const;
    // Each point's full name, for the hover display, tables and the reports' lines: "2026-12-16"
    // (days), "Thu 24 Dec 14:00" (hours; the repeated hour of a clock change with its offset),
    // "2026-W52 (21 Dec – 27 Dec)" (weeks), "December 2026" (months).
    QStringList pointNames() const;
    // What the time axis writes under each point: empty for days (the chart shortens their
    // dates itself); "14:00", with the date in place of midnight and on the first point
    // (hours); "W52", the year with the first week and week 1 (weeks); "Dec 2026" (months).
    QStringList pointAxisLabels() const;
    // The stretch of time a point holds within the period (a cut bucket only its part).
    TimeRange pointRange(int point) const;
    // A point the period holds only part of: today so far, the last bucket until now, a first
    // bucket cut by the period's start (a week begun before the 1st of the month).
    bool isPartialPoint(int point) const;
    // What a point's row notes (the day's note for days; "partial, so far (until 10:52)",
    // "partial, from 1 Dec 00:00" for a cut bucket); empty for a plain one.
    QString pointNote(int point) const;

    // The period the figures cover and the stretch the trend compares with (the plan's previous
    // period when the results had one).
    const CStatsPeriod& period() const { return m_period; }
    const CStatsPeriod& previousPeriod() const { return m_previous; }
    // The day that was not over when the figures were asked for (today's so far).
    bool isPartialDay(int day) const;
    // "so far (until 10:52)"
    QString partialText() const;
    // Per day of days(): the usual range and its mark; all unknown without the four weeks before.
    const std::vector<UsualRange>& usualRanges() const { return m_usual; }
    bool hasUsualRanges() const { return m_bHasUsual; }
    // What a day's row notes: "partial, so far (until 10:52)", "unusually high (usual 80–120)";
    // empty for a plain day.
    QString dayNote(int day) const;
    // "unusually low — the device may have been offline", "unusually high", or empty.
    static QString usualMarkText(UsualRange::Mark mark);

    const std::vector<DashboardTaskRow>& taskRows() const;
    // The same rows, shared: they never change once built (a table reads them as it paints).
    std::shared_ptr<const std::vector<DashboardTaskRow>> sharedTaskRows() const
    {
        return m_taskRows;
    }

    // Drill-down. The filter as it still applies to these figures: a type among keys(), a task
    // among the task rows; none otherwise (a new search dropped it).
    DashboardFilter kept(const DashboardFilter& filter) const;
    // The type's or the task's name; empty for none and for one that is not there.
    QString filterName(const DashboardFilter& filter) const;
    // The index of a key in keys(), -1 when it is not selected.
    int keyIndex(const std::string& key) const;
    // The tasks that counted events of `key`, each with that type's count as its total, most
    // first (equal counts in the tasks' order).
    std::vector<DashboardTaskRow> taskRowsOfType(const std::string& key) const;
    // One task's counts per type, in the order of typeRows() (no trend: none was asked for per
    // task); empty when no task has this id.
    std::vector<DashboardTypeRow> typeRowsOfTask(const std::string& taskId) const;

    // When in the week events happen: the counts by hour of the period's last four weeks at most
    // (weekHoursRange), summed per local weekday and hour of the day.
    enum class WeekHoursState
    {
        NotAsked,            // the search did not ask for them
        CapabilitiesUnknown, // it could not know whether the device counts hours
        DeviceCannot,        // the device does not count by hour
        Failed,              // asked, not answered (the rest of the figures stand)
        Answered
    };
    WeekHoursState weekHoursState() const { return m_eWeekHours; }
    // The stretch they cover (also when not answered): the period, or its last 28 local days.
    const TimeRange& weekHoursRange() const { return m_weekHoursRange; }
    // Of every selected type, or of the selected type `key` (the drill-down's); all zero when
    // not answered or for a key not selected.
    WeekHourGrid weekHourGrid(const std::string& key = std::string()) const;
    // Why there are no cells ("This device cannot count events by hour."), or that the cells of
    // `key` (as weekHourGrid) hold no event; empty when they hold some.
    QString weekHoursNote(const std::string& key = std::string()) const;
    // "Tuesday 14:00–15:00: 37 events": one cell in words (day as Qt::DayOfWeek).
    static QString weekHourText(int dayOfWeek, int hour, int64_t count);

    const QDateTime& fetchTime() const { return m_fetchTime; }
    const std::string& deviceId() const { return m_strDeviceId; }

private:
    // The bars, in the order shown: the reported selected types in descending key text, then the
    // selected types the device did not report, with 0, in catalogue order.
    static void buildTypeCounts(std::vector<EventTypeCount>& typeCounts,
                                const std::vector<std::string>& keys,
                                const Trelvon::EventCountMap& counts);
    static void sortTypeCounts(std::vector<EventTypeCount>& typeCounts);
    void buildWeekHours(const SearchResults& results);

    std::vector<std::string> m_keys;
    bool m_bHasTypeCounts = false;
    std::vector<DashboardTypeRow> m_typeRows;
    int64_t m_iTotal = 0;
    bool m_bTotalClamped = false;
    bool m_bAnyClamped = false;
    CountTrend m_totalTrend;
    CStatsPeriod m_period;
    CStatsPeriod m_previous;
    TimeBucket m_bucket = TimeBucket::Day;
    std::vector<PeriodBucket> m_timeBuckets;
    std::vector<std::vector<int64_t>> m_bucketGrid;
    std::vector<std::vector<char>> m_dayClamped;
    std::vector<UsualRange> m_usual;
    bool m_bHasUsual = false;
    std::vector<QDate> m_days;
    bool m_bIs7Days = true;
    bool m_bHasDayCounts = false;
    std::vector<std::vector<int64_t>> m_dayGrid;
    std::shared_ptr<const std::vector<DashboardTaskRow>> m_taskRows;
    // Every task's non-zero counts per selected type, task after task in the rows' order: one
    // block rather than a small vector per task.
    struct TaskTypeCount
    {
        uint32_t task = 0; // index into the task rows
        uint16_t key = 0;  // index into keys()
        bool clamped = false;
        int64_t count = 0;
    };
    std::shared_ptr<const std::vector<TaskTypeCount>> m_taskTypeCounts;
    WeekHoursState m_eWeekHours = WeekHoursState::NotAsked;
    TimeRange m_weekHoursRange;
    CWeekHourCounts m_weekHours;
    QDateTime m_fetchTime;
    std::string m_strDeviceId;
};

} // namespace EventDashboard
