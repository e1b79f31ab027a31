// What the dashboard shows, computed once from one search's results.
#include "EventDashboard/ui/DashboardModel.h"

#include "EventDashboard/ui/EventTypeCatalogue.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

namespace EventDashboard {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("EventDashboard::CountTrend", text);
}

QString nameOfKey(const std::string& key)
{
    return getEventTypeName(QString::fromUtf8(key.c_str()));
}

std::vector<QDate> periodDays(const QDate& today, bool is7Days)
{
    const int count = is7Days ? 7 : 31;
    std::vector<QDate> days;
    days.reserve(count);
    for (int i = count - 1; i >= 0; --i)
        days.push_back(today.addDays(-i));
    return days;
}

// A bucket's date: its time text up to the first 'T' (the whole text without one).
std::string dateOfTime(const std::string& time)
{
    return time.substr(0, time.find('T'));
}

} // namespace

void previousPeriod(const QDateTime& start, const QDateTime& end, QDateTime& previousStart,
                    QDateTime& previousEnd)
{
    // Same duration, not the same number of calendar days: a week that is only partly through its
    // last day is compared with a period just as long, not with seven whole days.
    const qint64 seconds = start.secsTo(end);
    previousEnd = start.addSecs(-1);
    previousStart = previousEnd.addSecs(-seconds);
}

CountTrend CountTrend::of(int64_t current, std::optional<int64_t> previous)
{
    CountTrend trend;
    if (!previous)
        return trend;
    trend.previous = *previous;
    if (current == *previous) {
        trend.kind = Kind::NoChange;
    } else if (*previous <= 0) {
        trend.kind = Kind::New;
    } else {
        trend.kind = current > *previous ? Kind::Up : Kind::Down;
        const double change = std::fabs(static_cast<double>(current - *previous)) * 100.0 /
                              static_cast<double>(*previous);
        // A change too small to round to 1 % still reads as one, never as "0 %".
        trend.percent = std::max(1, static_cast<int>(std::min(std::lround(change), 1000000L)));
    }
    return trend;
}

QString CountTrend::text(int days) const
{
    switch (kind) {
    case Kind::Unavailable:
        return tr("trend unavailable");
    case Kind::NoChange:
        return tr("no change");
    case Kind::New:
        return tr("new");
    case Kind::Up:
    case Kind::Down:
        break;
    }
    const QString arrow = kind == Kind::Up ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC");
    return tr("%1 %2 % vs previous %3 days")
        .arg(arrow, QLocale().toString(percent), QLocale().toString(days));
}

bool CountTrend::operator==(const CountTrend& other) const
{
    return kind == other.kind && previous == other.previous && percent == other.percent;
}

CDashboardModel CDashboardModel::empty(const QDate& today)
{
    CDashboardModel model;
    model.m_keys = getEventTypeList(defaultEventTypeList());
    for (const std::string& key : model.m_keys)
        model.m_typeRows.push_back(DashboardTypeRow{key, nameOfKey(key), 0, CountTrend()});
    model.m_days = periodDays(today, true);
    model.m_dayGrid.assign(model.m_keys.size(), std::vector<int64_t>(model.m_days.size(), 0));
    return model;
}

const std::vector<DashboardTaskRow>& CDashboardModel::taskRows() const
{
    static const std::vector<DashboardTaskRow> none;
    return m_taskRows ? *m_taskRows : none;
}

CDashboardModel CDashboardModel::build(const Trelvon::BAResultByTime& byTime,
                                       const Trelvon::BAResultByEventType& byEventType,
                                       const Trelvon::BAResultByTask& byTask,
                                       const SetupParameters& searchParam, const QDate& today,
                                       const QDateTime& fetchTime,
                                       const Trelvon::BAResultByEventType* previousByEventType)
{
    CDashboardModel model;
    model.m_keys = getEventTypeList(searchParam.EventTypes);
    model.m_bIs7Days = searchParam.Is7days;
    model.m_fetchTime = fetchTime;
    model.m_strDeviceId = searchParam.ID;
    const std::vector<std::string>& keys = model.m_keys;

    // Per type. With no per-type count at all the bars are the selected types, empty.
    model.m_bHasTypeCounts = !byEventType.mapEventCount.empty();
    std::vector<EventTypeCount> typeCounts;
    if (model.m_bHasTypeCounts) {
        buildTypeCounts(typeCounts, keys, byEventType.mapEventCount);
    } else {
        for (const std::string& key : keys)
            typeCounts.push_back(EventTypeCount{key, 0});
    }
    std::optional<int64_t> previousTotal;
    if (previousByEventType) {
        previousTotal = 0;
        for (const auto& [key, count] : previousByEventType->mapEventCount) {
            if (isSelectedEventType(key, keys))
                *previousTotal += count;
        }
    }
    for (const EventTypeCount& typeCount : typeCounts) {
        std::optional<int64_t> previous;
        if (previousByEventType) {
            const auto it = previousByEventType->mapEventCount.find(typeCount.strEventType);
            previous = it == previousByEventType->mapEventCount.end() ? 0 : it->second;
        }
        model.m_typeRows.push_back(
            DashboardTypeRow{typeCount.strEventType, nameOfKey(typeCount.strEventType),
                             typeCount.iCount, CountTrend::of(typeCount.iCount, previous)});
        model.m_iTotal += typeCount.iCount;
    }
    model.m_totalTrend = CountTrend::of(model.m_iTotal, previousTotal);

    // Per day: each day's value comes from the first bucket of that date in the device's order;
    // buckets of dates outside the period are not shown.
    model.m_days = periodDays(today, model.m_bIs7Days);
    model.m_bHasDayCounts = !byTime.vecTimeResult.empty();
    std::vector<const Trelvon::BAResultEventType*> bucketOfDay(model.m_days.size(), nullptr);
    if (model.m_bHasDayCounts) {
        std::map<std::string, size_t> dayOfLabel;
        for (size_t i = 0; i < model.m_days.size(); ++i)
            dayOfLabel.emplace(model.m_days[i].toString(QStringLiteral("yyyy-MM-dd")).toStdString(),
                               i);
        for (const Trelvon::BAResultEventType& bucket : byTime.vecTimeResult) {
            const auto it = dayOfLabel.find(dateOfTime(bucket.strTime));
            if (it != dayOfLabel.end() && !bucketOfDay[it->second])
                bucketOfDay[it->second] = &bucket;
        }
    }
    model.m_dayGrid.assign(keys.size(), std::vector<int64_t>(model.m_days.size(), 0));
    for (size_t k = 0; k < keys.size(); ++k) {
        for (size_t d = 0; d < bucketOfDay.size(); ++d) {
            if (!bucketOfDay[d])
                continue;
            const auto it = bucketOfDay[d]->mapEventCount.find(keys[k]);
            if (it != bucketOfDay[d]->mapEventCount.end())
                model.m_dayGrid[k][d] = it->second;
        }
    }

    // Per task: only the selected types count; a task left with no count gets no row. Among
    // equal counts the most frequent type is the first in key order; all zero names none.
    auto taskRows = std::make_shared<std::vector<DashboardTaskRow>>();
    taskRows->reserve(byTask.vecTaskResult.size());
    for (const Trelvon::BAResultTask& task : byTask.vecTaskResult) {
        DashboardTaskRow row;
        bool counted = false;
        int32_t maxCount = 0;
        for (const auto& [key, count] : task.mapEventCount) {
            if (!isSelectedEventType(key, keys))
                continue;
            counted = true;
            row.total += count;
            if (count > maxCount) {
                maxCount = count;
                row.mostFrequentKey = key;
            }
        }
        if (!counted)
            continue;
        row.id = task.strTaskID;
        row.name = QString::fromUtf8(task.strTaskName.c_str());
        if (!row.mostFrequentKey.empty())
            row.mostFrequentName = nameOfKey(row.mostFrequentKey);
        taskRows->push_back(std::move(row));
    }
    model.m_taskRows = std::move(taskRows);
    return model;
}

void CDashboardModel::buildTypeCounts(std::vector<EventTypeCount>& typeCounts,
                                      const std::vector<std::string>& keys,
                                      const Trelvon::EventCountMap& counts)
{
    typeCounts.clear();
    std::vector<std::string> reported;
    for (const auto& [key, count] : counts) {
        if (isSelectedEventType(key, keys)) {
            typeCounts.push_back(EventTypeCount{key, count});
            reported.push_back(key);
        }
    }
    if (!typeCounts.empty())
        sortTypeCounts(typeCounts);

    // Selected types that the device did not report still get their (empty) bar, after the others.
    if (typeCounts.size() < keys.size()) {
        for (const std::string& key : keys) {
            if (!isSelectedEventType(key, reported))
                typeCounts.push_back(EventTypeCount{key, 0});
        }
    }
}

void CDashboardModel::sortTypeCounts(std::vector<EventTypeCount>& typeCounts)
{
    std::stable_sort(typeCounts.begin(), typeCounts.end(),
                     [](const EventTypeCount& a, const EventTypeCount& b) {
                         const int cmp = a.strEventType.compare(b.strEventType);
                         if (cmp != 0)
                             return cmp > 0;
                         return a.iCount > b.iCount;
                     });
}

QStringList CDashboardModel::keyNames() const
{
    QStringList names;
    for (const std::string& key : m_keys)
        names << nameOfKey(key);
    return names;
}

QStringList CDashboardModel::dayLabels() const
{
    QStringList labels;
    for (const QDate& day : m_days)
        labels << day.toString(QStringLiteral("yyyy-MM-dd"));
    return labels;
}

int64_t CDashboardModel::dayTotal(int day) const
{
    int64_t sum = 0;
    for (const std::vector<int64_t>& row : m_dayGrid) {
        if (day >= 0 && static_cast<size_t>(day) < row.size())
            sum += row[static_cast<size_t>(day)];
    }
    return sum;
}

} // namespace EventDashboard
