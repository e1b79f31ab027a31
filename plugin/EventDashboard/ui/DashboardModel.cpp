// What the dashboard shows, computed once from one search's results.
#include "EventDashboard/ui/DashboardModel.h"

#include "EventDashboard/catalogue/EventTypeCatalogue.h"

#include "Trelvon/BARecords.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace EventDashboard {

namespace {

// CountTrend's texts are looked up in the translation context named here. The context is part of
// the key Qt uses to find a translation, so changing the string makes these texts fall back to the
// source wording.
QString tr(const char* text)
{
    return QCoreApplication::translate("EventDashboard::CountTrend", text);
}

QString nameOfKey(const std::string& key)
{
    return getEventTypeName(QString::fromUtf8(key.c_str()));
}

// A bucket's date: its time text up to the first 'T' (the whole text without one).
std::string dateOfTime(const std::string& time)
{
    // "2024-03-05T00:00:00" gives "2024-03-05". Without a 'T', find returns npos, and substr takes
    // that as "to the end".
    return time.substr(0, time.find('T'));
}

} // namespace

QString countText(int64_t count, bool clamped)
{
    // The number is grouped as the default locale writes it, so this text is for display. A cut
    // count is a lower bound, hence the "at least" sign in front of it.
    const QString number = QLocale().toString(static_cast<qlonglong>(count));
    return clamped ? QStringLiteral("\u2265 ") + number : number;
}

// An empty `previous` means there was nothing to compare with, which is different from a previous
// count of 0. The first leaves the trend as default-constructed, the second gives New or NoChange.
CountTrend CountTrend::of(int64_t current, std::optional<int64_t> previous)
{
    CountTrend trend;
    if (!previous)
        return trend;
    trend.previous = *previous;
    // Equality is tested before the zero case, so 0 after 0 reads as no change and not as new.
    if (current == *previous) {
        trend.kind = Kind::NoChange;
    } else if (*previous <= 0) {
        // Nothing can be a percentage of zero, so 5 after 0 is New. This branch also keeps the
        // division below from dividing by 0.
        trend.kind = Kind::New;
    } else {
        trend.kind = current > *previous ? Kind::Up : Kind::Down;
        // The percentage carries no sign; the direction is in `kind`. 150 after 100 gives Up with
        // 50, and 1001 after 1000 gives 0.1, which rounds to 0 and is raised to 1. 20000 after 1
        // would be 1999900 and is cut to 1000000.
        const double change = std::fabs(static_cast<double>(current - *previous)) * 100.0 /
                              static_cast<double>(*previous);
        // A change too small to round to 1 % still reads as one, never as "0 %".
        trend.percent = std::max(1, static_cast<int>(std::min(std::lround(change), 1000000L)));
    }
    return trend;
}

QString CountTrend::text(int days) const
{
    // The kinds without a percentage return from the switch; Up and Down leave it and share one
    // sentence that differs only in the arrow.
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
    // All three values go into one arg call, which fills the places in a single pass. `days` is
    // the length of the compared period, so a 7-day view reads "▲ 50 % vs the same time 7 days
    // earlier".
    return tr("%1 %2 % vs the same time %3 days earlier")
        .arg(arrow, QLocale().toString(percent), QLocale().toString(days));
}

bool CountTrend::operator==(const CountTrend& other) const
{
    // The previous count takes part, so two trends of 50 % that start from different counts are
    // not equal.
    return kind == other.kind && previous == other.previous && percent == other.percent;
}

CDashboardModel CDashboardModel::empty(const QDate& today)
{
    return empty(today, true);
}

// A model to show before there is a search result: the default event types with zero rows, and
// grids of zeros in their full size, so code that reads by key and day finds the same shape as
// after build. No task rows are set, which taskRows answers with an empty list.
CDashboardModel CDashboardModel::empty(const QDate& today, bool is7Days)
{
    CDashboardModel model;
    model.m_keys = getEventTypeList(defaultEventTypeList());
    for (const std::string& key : model.m_keys)
        model.m_typeRows.push_back(DashboardTypeRow{key, nameOfKey(key), 0, CountTrend(), false});
    model.m_bIs7Days = is7Days;
    // The last second of the day as the end makes the whole of `today` belong to the period.
    model.m_period = CStatsPeriod::endingAt(QDateTime(today, QTime(23, 59, 59)), is7Days);
    model.m_previous = model.m_period.previous();
    model.m_days = model.m_period.dayList();
    // The grids are indexed [key][day], keys in the order of m_keys and days in the order of
    // m_days. m_dayClamped has the same shape and m_usual has one entry per day.
    model.m_dayGrid.assign(model.m_keys.size(), std::vector<int64_t>(model.m_days.size(), 0));
    model.m_dayClamped.assign(model.m_keys.size(), std::vector<char>(model.m_days.size(), 0));
    model.m_usual.assign(model.m_days.size(), UsualRange());
    return model;
}

const std::vector<DashboardTaskRow>& CDashboardModel::taskRows() const
{
    // The function returns a reference, so the empty list must outlive the call; a static one
    // does.
    static const std::vector<DashboardTaskRow> none;
    return m_taskRows ? *m_taskRows : none;
}

namespace {

// The selected key that a reported key counts for ("attendedBaggage" for row 8), or empty.
std::string countedKey(const std::string& key, const std::vector<std::string>& keys)
{
    // A key outside the selection gives an empty string, which callers take as "does not count".
    // The selection is asked with the key as reported, before it is turned into the key of its
    // row.
    if (!isSelectedEventType(key, keys))
        return std::string();
    return resultKeyOfRow(key);
}

// A bucket's counts per selected key, the second forms added to their row (64-bit, so that two
// cut counts do not wrap); `clamped` gets the keys whose count was cut.
std::map<std::string, int64_t> countsOfSelection(const Trelvon::EventCountMap& counts,
                                                 const std::vector<std::string>& keys,
                                                 std::map<std::string, bool>* clamped = nullptr)
{
    // A reported key with count 0 still gets an entry, so a missing entry means the type was not
    // reported at all. buildTypeCounts relies on this to tell the two apart.
    std::map<std::string, int64_t> out;
    for (const auto& [key, count] : counts) {
        const std::string counted = countedKey(key, keys);
        if (counted.empty())
            continue;
        out[counted] += count;
        // The limit is tested on each reported count and not on the sum, because two uncut counts
        // can add up to a large figure that is still exact. Only cut keys are entered in the map,
        // so callers test for presence with count().
        if (clamped && reachesClamp(count))
            (*clamped)[counted] = true;
    }
    return out;
}

// countsOfSelection for the many lists of one answer (a task's): the lists report the same types
// in the same order, so which selected key each entry counts for, and the order of those keys,
// is worked out once per key list instead of once per list (with 100 000 tasks, two maps per task
// were most of the model's time).
class CSelectionOfLists
{
public:
    // The key list is kept by reference and must outlive this object. It must also stay unchanged,
    // since the cached key indexes point into it.
    explicit CSelectionOfLists(const std::vector<std::string>& keys) : m_keys(keys) {}

    // The counts of `counts` (a task's) per selected key, in the order of those keys
    // (countsOfSelection's map order); empty when no entry counts.
    void read(const Trelvon::BATaskCounts& counts)
    {
        // The slots are worked out again only when the keys differ from those of the list before.
        // Lists with alternating keys still give right results, just without the saving.
        if (!sameKeysAsLast(counts))
            prepare(counts);
        // The arrays are reused from list to list, so they have to be cleared here, or one task's
        // counts would run into the next.
        std::fill(sums.begin(), sums.end(), int64_t{0});
        std::fill(clamped.begin(), clamped.end(), char{0});
        size_t i = 0;
        for (const auto& entry : counts) {
            // The running index `i` pairs each entry with its slot by position, which holds only
            // while the list has the same keys in the same order as the one prepare saw. It must
            // advance for skipped entries too.
            const int slot = m_slotOfEntry[i++];
            if (slot < 0)
                continue;
            // Several entries can share a slot, so the counts are added and not assigned.
            sums[static_cast<size_t>(slot)] += entry.second;
            if (reachesClamp(entry.second))
                clamped[static_cast<size_t>(slot)] = 1;
        }
    }
    const std::string& key(size_t slot) const { return selected[slot]; }
    // The slot's key's place in the key list.
    int keyIndex(size_t slot)
    {
        // The search runs once per slot: -2 means not looked up yet, while -1 is a cached answer
        // for a key that is not in the list.
        if (m_keyIndex[slot] < -1) {
            const auto it = std::find(m_keys.begin(), m_keys.end(), selected[slot]);
            m_keyIndex[slot] = it == m_keys.end() ? -1 : static_cast<int>(it - m_keys.begin());
        }
        return m_keyIndex[slot];
    }
    const QString& name(size_t slot)
    {
        // A null QString marks a name not made yet, so the name lookup is left out for types that
        // are never a task's most frequent one.
        if (m_names[slot].isNull())
            m_names[slot] = nameOfKey(selected[slot]);
        return m_names[slot];
    }

    // `selected`, `sums` and `clamped` are parallel, with one element per slot. They describe the
    // list read last and are overwritten by the next read.
    std::vector<std::string> selected; // the selected keys the list counts for, in byte order
    std::vector<int64_t> sums;
    std::vector<char> clamped;

private:
    // The lists of one answer share their key table: the same keys are the same key indexes.
    bool sameKeysAsLast(const Trelvon::BATaskCounts& counts) const
    {
        // m_prepared keeps the very first list from being compared with a default-constructed
        // m_last, which stands for no list at all.
        return m_prepared && counts.sameKeysAs(m_last);
    }
    // Works in two passes: first the counted key of each entry, then the sorted distinct keys and
    // each entry's place among them. Entries counting for "b", nothing, "a" and "b" give
    // `selected` = a, b and the slots 1, -1, 0, 1.
    void prepare(const Trelvon::BATaskCounts& counts)
    {
        m_prepared = true;
        m_last = counts;
        std::vector<std::string> ofEntry;
        for (const auto& entry : counts)
            ofEntry.push_back(countedKey(std::string(entry.first), m_keys));
        selected.clear();
        for (const std::string& c : ofEntry)
            if (!c.empty())
                selected.push_back(c);
        // std::unique removes only neighbouring duplicates, and lower_bound below needs sorted
        // input, so the sort has to come first. It also gives the slot order that decides ties in
        // build.
        std::sort(selected.begin(), selected.end());
        selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
        m_slotOfEntry.clear();
        // Each non-empty key is certain to be in `selected`, so lower_bound returns its exact
        // place and no further check is needed.
        for (const std::string& c : ofEntry)
            m_slotOfEntry.push_back(
                c.empty() ? -1
                          : static_cast<int>(std::lower_bound(selected.begin(), selected.end(), c) -
                                             selected.begin()));
        // The caches belong to the slots just made, so names and indexes from the previous key
        // list must be dropped along with the sums.
        sums.assign(selected.size(), 0);
        clamped.assign(selected.size(), 0);
        m_names.assign(selected.size(), QString());
        m_keyIndex.assign(selected.size(), -2);
    }

    const std::vector<std::string>& m_keys;
    bool m_prepared = false;
    Trelvon::BATaskCounts m_last; // the list the slots were worked out for
    std::vector<int> m_slotOfEntry; // per entry of the list: its slot, -1 when it does not count
    std::vector<QString> m_names;   // per slot, made when first shown
    std::vector<int> m_keyIndex;    // per slot, found when first asked; -2: not yet
};

int64_t totalOf(const Trelvon::EventCountMap& counts, const std::vector<std::string>& keys)
{
    int64_t sum = 0;
    for (const auto& [key, count] : countsOfSelection(counts, keys))
        sum += count;
    return sum;
}

} // namespace

// Compares a day's total with the same weekday in the four weeks before. With 10, 20, 30 and 40
// the range is 10 to 40 and the usual value 25, the mean of the two middle ones, so one extreme
// week does not shift it.
UsualRange CDashboardModel::usualRange(int64_t total, const std::vector<int64_t>& fourWeeks)
{
    UsualRange range;
    // Fewer weeks than expected give a default range. build passes a short list on purpose when a
    // day's earlier weeks were not all read.
    if (fourWeeks.size() != static_cast<size_t>(CStatsPeriod::kUsualWeeks))
        return range;
    std::vector<int64_t> sorted = fourWeeks;
    std::sort(sorted.begin(), sorted.end());
    range.low = sorted.front();
    range.high = sorted.back();
    range.usual = (sorted[1] + sorted[2]) / 2;
    // Four weeks without events say nothing about what is usual (a new device, a new type).
    range.known = range.usual > 0;
    if (!range.known)
        return range;
    // Low means under a tenth of the usual value, multiplied out so that integer division loses
    // nothing: with a usual value of 25, a total of 2 is marked (20 < 25) and 3 is not. High needs
    // both more than twice the highest week and a lead of at least kUnusualHighMargin over it.
    if (total * 10 < range.usual)
        range.mark = UsualRange::Mark::Low;
    else if (total > 2 * range.high && total - range.high >= kUnusualHighMargin)
        range.mark = UsualRange::Mark::High;
    return range;
}

// Puts separately held answers into the form that the other build overload reads. An optional
// answer passed as null is not entered, so build finds none and leaves the trend or the unusual
// days out.
SearchResults CDashboardModel::resultsOf(const Trelvon::BAResultByTime& byTime,
                                         const Trelvon::BAResultByEventType& byEventType,
                                         const Trelvon::BAResultByTask& byTask,
                                         const Trelvon::BAResultByEventType* previousByEventType,
                                         const Trelvon::BAResultByTime* usualByTime)
{
    SearchResults results;
    results.setAnswered(RequestKind::CountByTime, RequestRole::Shown, byTime);
    results.setAnswered(RequestKind::CountByEventType, RequestRole::Shown, byEventType);
    results.setAnswered(RequestKind::CountByTask, RequestRole::Shown, byTask);
    if (previousByEventType)
        results.setAnswered(RequestKind::CountByEventType, RequestRole::Previous,
                            *previousByEventType);
    if (usualByTime)
        results.setAnswered(RequestKind::CountByTime, RequestRole::Usual, *usualByTime);
    return results;
}

CDashboardModel CDashboardModel::build(const Trelvon::BAResultByTime& byTime,
                                       const Trelvon::BAResultByEventType& byEventType,
                                       const Trelvon::BAResultByTask& byTask,
                                       const SetupParameters& searchParam, const QDate& today,
                                       const QDateTime& fetchTime,
                                       const Trelvon::BAResultByEventType* previousByEventType,
                                       const Trelvon::BAResultByTime* usualByTime)
{
    return build(resultsOf(byTime, byEventType, byTask, previousByEventType, usualByTime),
                 searchParam, today, fetchTime);
}

CDashboardModel CDashboardModel::build(const SearchResults& results,
                                       const SetupParameters& searchParam, const QDate& today,
                                       const QDateTime& fetchTime)
{
    static const Trelvon::BAResultByTime kNoBuckets;
    static const Trelvon::BAResultByEventType kNoTypes;
    static const Trelvon::BAResultByTask kNoTasks;
    const auto* pByTime = results.find<Trelvon::BAResultByTime>(RequestKind::CountByTime);
    const auto* pByEventType =
        results.find<Trelvon::BAResultByEventType>(RequestKind::CountByEventType);
    const auto* pByTask = results.find<Trelvon::BAResultByTask>(RequestKind::CountByTask);
    const Trelvon::BAResultByTime& byTime = pByTime ? *pByTime : kNoBuckets;
    const Trelvon::BAResultByEventType& byEventType = pByEventType ? *pByEventType : kNoTypes;
    const Trelvon::BAResultByTask& byTask = pByTask ? *pByTask : kNoTasks;
    // These two stay pointers, because here absence has a meaning of its own: no previous answer
    // means no trend, which is not the same as a previous count of zero.
    const Trelvon::BAResultByEventType* previousByEventType =
        results.find<Trelvon::BAResultByEventType>(RequestKind::CountByEventType,
                                                   RequestRole::Previous);
    const Trelvon::BAResultByTime* usualByTime =
        results.find<Trelvon::BAResultByTime>(RequestKind::CountByTime, RequestRole::Usual);

    CDashboardModel model;
    model.m_keys = getEventTypeList(searchParam.EventTypes);
    model.m_bIs7Days = searchParam.Is7days;
    model.m_fetchTime = fetchTime;
    model.m_strDeviceId = searchParam.ID;
    // The period comes from the first source that gives a valid one: the results, then the
    // search's start and end texts, then a period ending today.
    model.m_period = results.period().isValid()
                         ? results.period()
                         : CStatsPeriod::ofTimeTexts(searchParam.StartTime, searchParam.EndTime,
                                                     searchParam.Is7days);
    if (!model.m_period.isValid())
        model.m_period = CStatsPeriod::endingAt(
            fetchTime.isValid() && fetchTime.date() == today ? fetchTime
                                                             : QDateTime(today, QTime(23, 59, 59)),
            searchParam.Is7days);
    // The trend's stretch as it was asked for (a picked period's own); the same rule otherwise.
    const PlannedRequest* asked =
        results.plan().find(RequestKind::CountByEventType, RequestRole::Previous);
    // The later assignments take precedence: a valid previous period in the plan replaces the one
    // read from the request's texts, and the period's own rule fills in only when neither is
    // valid.
    model.m_previous = asked ? CStatsPeriod::ofTimeTexts(asked->startText, asked->endText,
                                                         searchParam.Is7days)
                             : CStatsPeriod();
    if (results.plan().previousPeriod().isValid())
        model.m_previous = results.plan().previousPeriod();
    if (!model.m_previous.isValid())
        model.m_previous = model.m_period.previous();
    // A reference into the model itself, used by the selection helper as well, so m_keys must not
    // change from here on.
    const std::vector<std::string>& keys = model.m_keys;

    // Per type. With no per-type count at all the bars are the selected types, empty.
    model.m_bHasTypeCounts = !byEventType.mapEventCount.empty();
    std::vector<EventTypeCount> typeCounts;
    // Reported types are sorted by buildTypeCounts; the empty bars of the other branch stay in the
    // order of the selection.
    if (model.m_bHasTypeCounts) {
        buildTypeCounts(typeCounts, keys, byEventType.mapEventCount);
    } else {
        for (const std::string& key : keys)
            typeCounts.push_back(EventTypeCount{key, 0, false});
    }
    // Both stay empty without a previous answer. With one, the total starts at 0, so an answer
    // that counts nothing selected makes the trend New or NoChange and not unavailable.
    std::optional<std::map<std::string, int64_t>> previousCounts;
    std::optional<int64_t> previousTotal;
    if (previousByEventType) {
        previousCounts = countsOfSelection(previousByEventType->mapEventCount, keys);
        previousTotal = 0;
        for (const auto& [key, count] : *previousCounts)
            *previousTotal += count;
    }
    for (const EventTypeCount& typeCount : typeCounts) {
        std::optional<int64_t> previous;
        if (previousCounts) {
            const auto it = previousCounts->find(typeCount.strEventType);
            // A type missing from an existing previous answer had no events then, so it is
            // compared with 0.
            previous = it == previousCounts->end() ? 0 : it->second;
        }
        model.m_typeRows.push_back(DashboardTypeRow{
            typeCount.strEventType, nameOfKey(typeCount.strEventType), typeCount.iCount,
            CountTrend::of(typeCount.iCount, previous), typeCount.bClamped});
        // The total is the sum of the shown rows, so it always agrees with the bars. One cut row
        // makes the total a lower bound too.
        model.m_iTotal += typeCount.iCount;
        model.m_bTotalClamped = model.m_bTotalClamped || typeCount.bClamped;
    }
    model.m_bAnyClamped = model.m_bTotalClamped;
    model.m_totalTrend = CountTrend::of(model.m_iTotal, previousTotal);

    // Hours asked for a picked period are placed on its buckets, and summed into its days for
    // the figures by day; days asked are rolled up into its weeks or months.
    model.m_bucket = results.plan().bucket();
    const TimeRange range{model.m_period.start(), model.m_period.end()};
    Trelvon::BAResultByTime hoursAsDays;
    const Trelvon::BAResultByTime* dayAnswer = &byTime;
    // m_timeBuckets is filled only for a bucket other than a day and only if the answer has
    // entries. Otherwise it stays empty, and the point methods take that as the sign to work on
    // days.
    if (model.m_bucket != TimeBucket::Day && !byTime.vecTimeResult.empty()) {
        model.m_timeBuckets = bucketList(range, model.m_bucket);
        const Trelvon::BAResultByTime placed =
            placeOnBuckets(byTime, model.m_timeBuckets, model.m_bucket);
        model.m_bucketGrid.assign(keys.size(),
                                  std::vector<int64_t>(model.m_timeBuckets.size(), 0));
        // `b` indexes both the placed answer and the columns of m_bucketGrid, so the placed
        // buckets must correspond one to one with m_timeBuckets, in the same order.
        for (size_t b = 0; b < placed.vecTimeResult.size(); ++b) {
            const std::map<std::string, int64_t> counts =
                countsOfSelection(placed.vecTimeResult[b].mapEventCount, keys);
            for (size_t k = 0; k < keys.size(); ++k) {
                const auto it = counts.find(keys[k]);
                if (it != counts.end())
                    model.m_bucketGrid[k][b] = it->second;
            }
        }
        // Weeks and months are built from an answer by day, which the code below can read as it
        // is. Only hours need summing into days first.
        if (model.m_bucket == TimeBucket::Hour) {
            hoursAsDays = placeOnBuckets(byTime, bucketList(range, TimeBucket::Day), TimeBucket::Day);
            // `hoursAsDays` is declared outside this block because `dayAnswer` and the bucket
            // pointers below point into it until the grids are filled.
            dayAnswer = &hoursAsDays;
        }
    }

    // Per day: each day's value comes from the first bucket of that date in the device's order;
    // buckets of dates outside the period are not shown.
    model.m_days = model.m_period.dayList();
    model.m_bHasDayCounts = !dayAnswer->vecTimeResult.empty();
    // One pointer per shown day into the answer's buckets; null means the device gave no bucket
    // for that day, and its column stays at zero.
    std::vector<const Trelvon::BAResultEventType*> bucketOfDay(model.m_days.size(), nullptr);
    if (model.m_bHasDayCounts) {
        std::map<std::string, size_t> dayOfLabel;
        for (size_t i = 0; i < model.m_days.size(); ++i)
            dayOfLabel.emplace(model.m_days[i].toString(QStringLiteral("yyyy-MM-dd")).toStdString(),
                               i);
        for (const Trelvon::BAResultEventType& bucket : dayAnswer->vecTimeResult) {
            // The day is found by its date text and not by position, so missing, extra or
            // unordered buckets do not shift the counts to other days. The pointer test keeps the
            // first bucket where a date occurs twice.
            const auto it = dayOfLabel.find(dateOfTime(bucket.strTime));
            if (it != dayOfLabel.end() && !bucketOfDay[it->second])
                bucketOfDay[it->second] = &bucket;
        }
    }
    // The grids get their full size even without day counts, so later reads by key and day stay
    // within bounds.
    model.m_dayGrid.assign(keys.size(), std::vector<int64_t>(model.m_days.size(), 0));
    model.m_dayClamped.assign(keys.size(), std::vector<char>(model.m_days.size(), 0));
    for (size_t d = 0; d < bucketOfDay.size(); ++d) {
        if (!bucketOfDay[d])
            continue;
        // A new map for each day, so that a cut count marks only the day it belongs to.
        std::map<std::string, bool> clamped;
        const std::map<std::string, int64_t> counts =
            countsOfSelection(bucketOfDay[d]->mapEventCount, keys, &clamped);
        for (size_t k = 0; k < keys.size(); ++k) {
            const auto it = counts.find(keys[k]);
            if (it != counts.end())
                model.m_dayGrid[k][d] = it->second;
            if (clamped.count(keys[k])) {
                model.m_dayClamped[k][d] = 1;
                model.m_bAnyClamped = true;
            }
        }
    }

    // Unusual days: each whole day against the same weekday of the four weeks before, read from
    // this answer and the one of the four weeks before the first day. Today's so far is no day
    // yet to judge.
    model.m_usual.assign(model.m_days.size(), UsualRange());
    if (usualByTime && model.m_bHasDayCounts) {
        model.m_bHasUsual = true;
        // Totals by date from both answers. emplace keeps the first value for a date, so the order
        // of the addBuckets calls decides which answer wins where they overlap: the shown one.
        std::map<QDate, int64_t> totalOfDay;
        auto addBuckets = [&](const Trelvon::BAResultByTime& result) {
            for (const Trelvon::BAResultEventType& bucket : result.vecTimeResult) {
                const QDate date = QDate::fromString(
                    QString::fromStdString(dateOfTime(bucket.strTime)), Qt::ISODate);
                if (date.isValid())
                    totalOfDay.emplace(date, totalOf(bucket.mapEventCount, keys));
            }
        };
        // The shown answer is needed here as well, because in a longer period a day's earlier
        // weeks can lie inside it: for the day at index 10, one week back is index 3, while two
        // weeks back is before the first day.
        addBuckets(byTime);
        addBuckets(*usualByTime);
        const QDate firstRead = model.m_period.usualStart().date();
        for (size_t d = 0; d < model.m_days.size(); ++d) {
            if (model.isPartialDay(static_cast<int>(d)))
                continue;
            std::vector<int64_t> weeks;
            for (int w = 1; w <= CStatsPeriod::kUsualWeeks; ++w) {
                const QDate earlier = model.m_days[d].addDays(-7 * w);
                // Before the first date read, a missing bucket says nothing about the number of
                // events. Leaving the loop makes the list too short, and usualRange then returns
                // an unknown range instead of counting zeros.
                if (earlier < firstRead)
                    break;
                const auto it = totalOfDay.find(earlier);
                // A day the device answered no bucket for held no events.
                weeks.push_back(it == totalOfDay.end() ? 0 : it->second);
            }
            model.m_usual[d] = usualRange(model.dayTotal(static_cast<int>(d)), weeks);
        }
    }

    // Per task: only the selected types count; a task left with no count gets no row. Among
    // equal counts the most frequent type is the first in key order; all zero names none.
    auto taskRows = std::make_shared<std::vector<DashboardTaskRow>>();
    taskRows->reserve(byTask.vecTaskResult.size());
    auto taskTypeCounts = std::make_shared<std::vector<TaskTypeCount>>();
    CSelectionOfLists selection(keys);
    for (const Trelvon::BAResultTaskRef task : byTask.vecTaskResult) {
        // read replaces the contents of `selection`, so all that a row needs from it has to be
        // taken before the next task.
        selection.read(task.mapEventCount);
        if (selection.selected.empty())
            continue;
        DashboardTaskRow row;
        int64_t maxCount = 0;
        // One past the last slot stands for "none". It remains when all counts are 0, and the
        // check further down then leaves the most frequent type empty.
        size_t mostFrequent = selection.selected.size();
        for (size_t slot = 0; slot < selection.selected.size(); ++slot) {
            const int64_t count = selection.sums[slot];
            row.total += count;
            // The strict comparison keeps the earlier slot on a tie: the sums 0, 4, 4 choose slot
            // 1.
            if (count > maxCount) {
                maxCount = count;
                mostFrequent = slot;
            }
            row.clamped = row.clamped || selection.clamped[slot];
            const int key = selection.keyIndex(slot);
            // The row is added only at the end of the loop, so the current size is the index it
            // will get. Entries are thus appended in ascending task order, which the binary search
            // in typeRowsOfTask depends on. Zero counts are left out.
            if (count > 0 && key >= 0)
                taskTypeCounts->push_back(TaskTypeCount{static_cast<uint32_t>(taskRows->size()),
                                                        static_cast<uint16_t>(key),
                                                        selection.clamped[slot] != 0, count});
        }
        model.m_bAnyClamped = model.m_bAnyClamped || row.clamped;
        row.id.assign(task.strTaskID.data(), task.strTaskID.size());
        // The name up to a NUL, as the device's text was (a NUL in it was replaced anyway).
        row.name = QString::fromUtf8(task.strTaskName.data(),
                                     static_cast<int>(std::min(task.strTaskName.find('\0'),
                                                               task.strTaskName.size())));
        if (mostFrequent < selection.selected.size()) {
            row.mostFrequentKey = selection.key(mostFrequent);
            row.mostFrequentName = selection.name(mostFrequent);
        }
        taskRows->push_back(std::move(row));
    }
    model.m_taskRows = std::move(taskRows);
    model.m_taskTypeCounts = std::move(taskTypeCounts);
    // Comes last because it reads m_period and m_keys, which must have their final values.
    model.buildWeekHours(results);
    return model;
}

// Decides between three cases in order: an answer is there, the request has an outcome but no
// answer, or there is no outcome and the plan gives the reason. The range is set in each case, so
// it can be shown even without counts.
void CDashboardModel::buildWeekHours(const SearchResults& results)
{
    m_weekHoursRange = EventDashboard::weekHoursRange(TimeRange{m_period.start(), m_period.end()});
    const RequestOutcome* asked = results.outcome(RequestKind::CountByTime, RequestRole::WeekHours);
    const auto* hours = results.find<Trelvon::BAResultByTime>(RequestKind::CountByTime,
                                                              RequestRole::WeekHours);
    if (hours) {
        m_eWeekHours = WeekHoursState::Answered;
        const std::vector<std::string>& keys = m_keys;
        // Turns a reported key into its index in m_keys, where second forms get the index of their
        // row. -1 stands for a key that does not count.
        m_weekHours = CWeekHourCounts(*hours, keys.size(), [&keys](const std::string& key) {
            const std::string counted = countedKey(key, keys);
            const auto it = std::find(keys.begin(), keys.end(), counted);
            return counted.empty() || it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
        });
        return;
    }
    // An outcome without an answer to go with it means the request was made and brought nothing,
    // so it is shown as a failure and the plan's reason no longer matters.
    if (asked) {
        m_eWeekHours = WeekHoursState::Failed;
        return;
    }
    switch (results.plan().weekHours()) {
    case WeekHoursAsk::CapabilitiesUnknown:
        m_eWeekHours = WeekHoursState::CapabilitiesUnknown;
        break;
    case WeekHoursAsk::DeviceCannot:
        m_eWeekHours = WeekHoursState::DeviceCannot;
        break;
    case WeekHoursAsk::NotWanted:
    // Asked according to the plan but without any outcome is treated like not asked, and
    // weekHoursNote then shows no text.
    case WeekHoursAsk::Asked:
        m_eWeekHours = WeekHoursState::NotAsked;
        break;
    }
}

// Explains why the hour grid is missing or blank, and is empty when there is nothing to explain.
// Only the answered state depends on `key`; the other texts concern the device or the request as a
// whole.
QString CDashboardModel::weekHoursNote(const std::string& key) const
{
    switch (m_eWeekHours) {
    case WeekHoursState::NotAsked:
        return QString();
    case WeekHoursState::CapabilitiesUnknown:
        return QCoreApplication::translate(
            "EventDashboard::CDashboardModel",
            "Whether this device counts events by hour is not known yet.");
    case WeekHoursState::DeviceCannot:
        return QCoreApplication::translate("EventDashboard::CDashboardModel",
                                           "This device cannot count events by hour.");
    case WeekHoursState::Failed:
        return QCoreApplication::translate(
            "EventDashboard::CDashboardModel",
            "The counts by hour could not be read; the other figures are current.");
    case WeekHoursState::Answered:
        break;
    }
    // A grid without a single event looks like missing data, so it gets a note of its own. An
    // empty `key` asks about all types together.
    return rangeOf(weekHourGrid(key)).sum == 0
               ? QCoreApplication::translate("EventDashboard::CDashboardModel",
                                             "No events in this stretch.")
               : QString();
}

QString CDashboardModel::weekHourText(int dayOfWeek, int hour, int64_t count)
{
    // Pads to two digits, so 9 gives "09:00". The end of the last hour is written "24:00", since
    // the hour is not wrapped.
    const auto clock = [](int h) { return QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')); };
    const QString day = QLocale().dayName(dayOfWeek, QLocale::LongFormat);
    const QString text =
        count == 1 ? QCoreApplication::translate("EventDashboard::CDashboardModel",
                                                 "%1 %2–%3: 1 event")
                   : QCoreApplication::translate("EventDashboard::CDashboardModel",
                                                 "%1 %2–%3: %4 events")
                         .arg(QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3"),
                              countText(count, false));
    return text.arg(day, clock(hour), clock(hour + 1));
}

// An empty key stands for all types together, while a key outside the selection gives an empty
// grid.
WeekHourGrid CDashboardModel::weekHourGrid(const std::string& key) const
{
    if (key.empty())
        return m_weekHours.total();
    const int index = keyIndex(key);
    return index < 0 ? WeekHourGrid{} : m_weekHours.ofKey(static_cast<size_t>(index));
}

// The index is also the row in the day and bucket grids and the key number in TaskTypeCount. -1
// means the key is not selected, so callers must test it before converting to an unsigned type.
int CDashboardModel::keyIndex(const std::string& key) const
{
    const auto it = std::find(m_keys.begin(), m_keys.end(), key);
    return it == m_keys.end() ? -1 : static_cast<int>(it - m_keys.begin());
}

// Checks a filter against this model's figures: it is returned unchanged if its type or task is
// present, otherwise a default filter comes back. This lets a filter carry over to a new result
// without pointing at something no longer shown.
DashboardFilter CDashboardModel::kept(const DashboardFilter& filter) const
{
    switch (filter.kind) {
    case DashboardFilter::Kind::Type:
        return keyIndex(filter.id) >= 0 ? filter : DashboardFilter();
    case DashboardFilter::Kind::Task:
        for (const DashboardTaskRow& row : taskRows())
            if (row.id == filter.id)
                return filter;
        return DashboardFilter();
    case DashboardFilter::Kind::None:
        break;
    }
    return DashboardFilter();
}

// The name is empty for no filter and for a type or task this model does not have, the same cases
// in which kept drops the filter.
QString CDashboardModel::filterName(const DashboardFilter& filter) const
{
    if (filter.kind == DashboardFilter::Kind::Type)
        return keyIndex(filter.id) >= 0 ? nameOfKey(filter.id) : QString();
    if (filter.kind == DashboardFilter::Kind::Task)
        for (const DashboardTaskRow& row : taskRows())
            if (row.id == filter.id)
                return row.name;
    return QString();
}

// Gives the tasks that had events of one type, largest count first. Tasks with a count of 0 are
// absent, because build stores no entry for them.
std::vector<DashboardTaskRow> CDashboardModel::taskRowsOfType(const std::string& key) const
{
    std::vector<DashboardTaskRow> rows;
    const int k = keyIndex(key);
    if (k < 0 || !m_taskTypeCounts)
        return rows;
    const std::vector<DashboardTaskRow>& all = taskRows();
    for (const TaskTypeCount& entry : *m_taskTypeCounts) {
        if (entry.key != k)
            continue;
        // The row is copied from the full list, and its total and cut mark are replaced by those
        // of this type. The most frequent type still describes the task as a whole.
        DashboardTaskRow row = all[entry.task];
        row.total = entry.count;
        row.clamped = entry.clamped;
        rows.push_back(std::move(row));
    }
    // A stable sort keeps tasks with equal counts in the order of the device's answer, so the list
    // does not change between calls.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DashboardTaskRow& a, const DashboardTaskRow& b) {
                         return a.total > b.total;
                     });
    return rows;
}

// Gives a row for each shown type, in the order of the type rows and with 0 where the task had
// none, so the bars keep their places when a task is chosen. An unknown task gives no rows at all.
// The trend stays at its default, as nothing here compares the task with an earlier period.
std::vector<DashboardTypeRow> CDashboardModel::typeRowsOfTask(const std::string& taskId) const
{
    std::vector<DashboardTypeRow> rows;
    const std::vector<DashboardTaskRow>& all = taskRows();
    const auto task = std::find_if(all.begin(), all.end(),
                                   [&](const DashboardTaskRow& row) { return row.id == taskId; });
    if (task == all.end())
        return rows;
    const auto index = static_cast<uint32_t>(task - all.begin());
    for (const DashboardTypeRow& type : m_typeRows) {
        DashboardTypeRow row;
        row.key = type.key;
        row.name = type.name;
        rows.push_back(std::move(row));
    }
    if (!m_taskTypeCounts)
        return rows;
    // The entries are in ascending task order, so the task's own form one run: the search finds
    // its start and the loop stops at the first entry of another task.
    const auto first = std::lower_bound(
        m_taskTypeCounts->begin(), m_taskTypeCounts->end(), index,
        [](const TaskTypeCount& entry, uint32_t i) { return entry.task < i; });
    for (auto it = first; it != m_taskTypeCounts->end() && it->task == index; ++it)
        for (DashboardTypeRow& row : rows)
            if (row.key == m_keys[it->key]) {
                row.count = it->count;
                row.clamped = it->clamped;
            }
    return rows;
}

// Replaces the contents of `typeCounts` with one entry per type: first those the device reported,
// sorted, then the rest of the selection with 0 in its own order. A type reported with count 0
// belongs to the first group.
void CDashboardModel::buildTypeCounts(std::vector<EventTypeCount>& typeCounts,
                                      const std::vector<std::string>& keys,
                                      const Trelvon::EventCountMap& counts)
{
    typeCounts.clear();
    std::map<std::string, bool> clamped;
    std::vector<std::string> reported;
    for (const auto& [key, count] : countsOfSelection(counts, keys, &clamped)) {
        typeCounts.push_back(EventTypeCount{key, count, clamped.count(key) != 0});
        reported.push_back(key);
    }
    // The sort must run before the unreported types are added, or they would be mixed in among the
    // others.
    if (!typeCounts.empty())
        sortTypeCounts(typeCounts);

    // Selected types that the device did not report still get their (empty) bar, after the others.
    for (const std::string& key : keys) {
        if (std::find(reported.begin(), reported.end(), key) == reported.end())
            typeCounts.push_back(EventTypeCount{key, 0, false});
    }
}

// Sorts by key in descending byte order, so a, b, c becomes c, b, a. The count decides only
// between entries with the same key, which buildTypeCounts does not produce because its entries
// come from a map.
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

// The names follow the order of m_keys and so match the rows of the grids. The type rows can be in
// a different order.
QStringList CDashboardModel::keyNames() const
{
    QStringList names;
    for (const std::string& key : m_keys)
        names << nameOfKey(key);
    return names;
}

// The same ISO form in which build matches buckets to days, independent of the locale.
QStringList CDashboardModel::dayLabels() const
{
    QStringList labels;
    for (const QDate& day : m_days)
        labels << day.toString(QStringLiteral("yyyy-MM-dd"));
    return labels;
}

// Any index outside the grid answers false, so callers can ask without checking first. The sign is
// tested before the conversion, which would turn -1 into a huge index.
bool CDashboardModel::isClampedDayCount(size_t key, int day) const
{
    return key < m_dayClamped.size() && day >= 0 &&
           static_cast<size_t>(day) < m_dayClamped[key].size() &&
           m_dayClamped[key][static_cast<size_t>(day)] != 0;
}

// A sum with one cut part is itself only a lower bound, so a single cut type is enough.
bool CDashboardModel::isClampedDayTotal(int day) const
{
    for (size_t k = 0; k < m_dayClamped.size(); ++k)
        if (isClampedDayCount(k, day))
            return true;
    return false;
}

bool CDashboardModel::isPartialDay(int day) const
{
    // Only the last day can still be running. The test for `day` >= 0 matters when there are no
    // days: dayCount() - 1 is then -1 and would match a `day` of -1.
    return day == dayCount() - 1 && day >= 0 && m_period.lastDayIsPartial();
}

QString CDashboardModel::partialText() const
{
    return QCoreApplication::translate("EventDashboard::CDashboardModel", "so far (until %1)")
        .arg(QLocale().toString(m_period.end().time(), QStringLiteral("HH:mm")));
}

QString CDashboardModel::usualMarkText(UsualRange::Mark mark)
{
    switch (mark) {
    case UsualRange::Mark::Low:
        return QCoreApplication::translate("EventDashboard::CDashboardModel", "unusually low — the device may have been offline");
    case UsualRange::Mark::High:
        return QCoreApplication::translate("EventDashboard::CDashboardModel", "unusually high");
    case UsualRange::Mark::None:
        break;
    }
    return QString();
}

// Collects what is special about a day, and is empty for an ordinary one. build leaves the usual
// range of a partial day at its default, as such a day is not compared.
QString CDashboardModel::dayNote(int day) const
{
    QStringList notes;
    if (isPartialDay(day))
        notes << QCoreApplication::translate("EventDashboard::CDashboardModel", "partial, %1")
                     .arg(partialText());
    // The list of usual ranges is checked by its own size and not by the number of days, since it
    // is read by index here.
    if (day >= 0 && static_cast<size_t>(day) < m_usual.size() &&
        m_usual[static_cast<size_t>(day)].mark != UsualRange::Mark::None) {
        const UsualRange& range = m_usual[static_cast<size_t>(day)];
        notes << QCoreApplication::translate("EventDashboard::CDashboardModel", "%1 (usual %2–%3)")
                     .arg(usualMarkText(range.mark),
                          QLocale().toString(static_cast<qlonglong>(range.low)),
                          QLocale().toString(static_cast<qlonglong>(range.high)));
    }
    return notes.join(QStringLiteral("; "));
}

QString CDashboardModel::trendBasisText() const
{
    return QCoreApplication::translate("EventDashboard::CDashboardModel", "vs the same time %1 days earlier").arg(QLocale().toString(dayCount()));
}

// The times are those of m_previous, the stretch the trend compares with, so a reader can see what
// the earlier count covers.
QString CDashboardModel::previousCountText(int64_t previous) const
{
    const CStatsPeriod& before = m_previous;
    const QString format = QStringLiteral("d MMM HH:mm");
    return QCoreApplication::translate("EventDashboard::CDashboardModel", "%1 events from %2 to %3")
        .arg(QLocale().toString(static_cast<qlonglong>(previous)),
             QLocale().toString(before.start(), format), QLocale().toString(before.end(), format));
}

// Adds one column of the bucket grid over all types. An index past the end, or an empty grid,
// gives 0.
int64_t CDashboardModel::bucketTotal(size_t bucket) const
{
    int64_t total = 0;
    for (const std::vector<int64_t>& row : m_bucketGrid)
        if (bucket < row.size())
            total += row[bucket];
    return total;
}

// A point is one place on the time axis: a time bucket if there are any, otherwise a day. The
// other point methods choose by the same test, so an index below this count means the same place
// in each of them.
int CDashboardModel::pointCount() const
{
    return m_timeBuckets.empty() ? dayCount() : static_cast<int>(m_timeBuckets.size());
}

// Returns the model's own grid by reference, so the result is valid only as long as the model is.
const std::vector<std::vector<int64_t>>& CDashboardModel::pointGrid() const
{
    return m_timeBuckets.empty() ? m_dayGrid : m_bucketGrid;
}

int64_t CDashboardModel::pointTotal(int point) const
{
    if (m_timeBuckets.empty())
        return dayTotal(point);
    // A negative point is caught before the conversion to an unsigned index; bucketTotal itself
    // handles one that is too large.
    return point < 0 ? 0 : bucketTotal(static_cast<size_t>(point));
}

bool CDashboardModel::isClampedPointCount(size_t key, int point) const
{
    // A bucket sums the device's buckets, each of which may have been cut.
    if (!m_timeBuckets.empty())
        return point >= 0 && key < m_bucketGrid.size() &&
               static_cast<size_t>(point) < m_bucketGrid[key].size() &&
               reachesClamp(m_bucketGrid[key][static_cast<size_t>(point)]);
    // Days have marks recorded from the single reported counts, which are more exact than testing
    // a sum.
    return isClampedDayCount(key, point);
}

bool CDashboardModel::isClampedPointTotal(int point) const
{
    for (size_t k = 0; k < pointGrid().size(); ++k)
        if (isClampedPointCount(k, point))
            return true;
    return false;
}

namespace {

QString weekName(const PeriodBucket& b, const QLocale& locale)
{
    const QString format = QStringLiteral("d MMM");
    // A bucket's end is exclusive, so the last day shown is one day earlier: a week from 4 Mar to
    // 11 Mar reads "4 Mar – 10 Mar".
    return QStringLiteral("%1 (%2 – %3)")
        .arg(QString::fromStdString(b.label), locale.toString(b.start.date(), format),
             locale.toString(b.end.date().addDays(-1), format));
}

// The local hours that occur twice in the list (the repeated hour of a clock change).
std::vector<bool> repeatedHours(const std::vector<PeriodBucket>& buckets)
{
    std::vector<bool> repeated(buckets.size(), false);
    // When the clock goes back, the two equal hours follow each other directly, so comparing
    // neighbours is enough. The date is compared too, as the same hour of two days is no repeat.
    // Both members of the pair are marked.
    for (size_t i = 1; i < buckets.size(); ++i) {
        const QDateTime a = buckets[i - 1].start.toLocalTime();
        const QDateTime b = buckets[i].start.toLocalTime();
        if (a.date() == b.date() && a.time().hour() == b.time().hour())
            repeated[i - 1] = repeated[i] = true;
    }
    return repeated;
}

QString offsetText(const QDateTime& t)
{
    const int minutes = t.offsetFromUtc() / 60;
    // The sign is written separately, so hours and minutes are taken from the absolute value. -210
    // minutes gives "UTC-03:30"; dividing the negative number would put a second sign on the
    // minutes.
    const int magnitude = std::abs(minutes);
    return QStringLiteral("UTC%1%2:%3")
        .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QStringList CDashboardModel::pointNames() const
{
    if (m_timeBuckets.empty())
        return dayLabels();
    const QLocale locale;
    QStringList names;
    names.reserve(static_cast<int>(m_timeBuckets.size()));
    // Filled for hours only and left empty otherwise, so it may be read only in the Hour case
    // below.
    const std::vector<bool> repeated =
        m_bucket == TimeBucket::Hour ? repeatedHours(m_timeBuckets) : std::vector<bool>();
    for (size_t i = 0; i < m_timeBuckets.size(); ++i) {
        const PeriodBucket& b = m_timeBuckets[i];
        switch (m_bucket) {
        case TimeBucket::Hour: {
            const QDateTime start = b.start.toLocalTime();
            QString name = locale.toString(start, QStringLiteral("ddd d MMM HH:mm"));
            // Without the offset the two runs of a repeated hour would have the same name.
            if (repeated[i])
                name += QStringLiteral(" (") + offsetText(start) + QLatin1Char(')');
            names << name;
            break;
        }
        case TimeBucket::Week:
            names << weekName(b, locale);
            break;
        case TimeBucket::Month:
            names << locale.toString(b.start.date(), QStringLiteral("MMMM yyyy"));
            break;
        case TimeBucket::Day:
            names << QString::fromStdString(b.label);
            break;
        }
    }
    return names;
}

// Short labels for the axis, where pointNames gives the full ones. For days the list is empty and
// not the day labels, so the caller has to handle that case itself.
QStringList CDashboardModel::pointAxisLabels() const
{
    QStringList labels;
    if (m_timeBuckets.empty())
        return labels;
    const QLocale locale;
    labels.reserve(static_cast<int>(m_timeBuckets.size()));
    // 0 is no real year, so the first week gets its full label.
    int lastYear = 0;
    for (size_t i = 0; i < m_timeBuckets.size(); ++i) {
        const PeriodBucket& b = m_timeBuckets[i];
        switch (m_bucket) {
        case TimeBucket::Hour: {
            const QDateTime start = b.start.toLocalTime();
            // A day's first hour (00:00, or 01:00 where the clock skips midnight) names its day.
            const bool dayStarts = i == 0 || m_timeBuckets[i - 1].start.toLocalTime().date() !=
                                                 start.date();
            labels << (dayStarts ? locale.toString(start.date(), QStringLiteral("d MMM"))
                                 : locale.toString(start.time(), QStringLiteral("HH:mm")));
            break;
        }
        case TimeBucket::Week: {
            int year = 0;
            // The year comes from weekNumber and not from the date, because an ISO week around New
            // Year can belong to the other year. A full label appears where this year changes, and
            // weeks in between read like "W07".
            const int week = b.start.date().weekNumber(&year);
            const QString shortLabel = QStringLiteral("W%1").arg(week, 2, 10, QLatin1Char('0'));
            labels << (year != lastYear ? QString::fromStdString(b.label) : shortLabel);
            lastYear = year;
            break;
        }
        case TimeBucket::Month:
            labels << locale.toString(b.start.date(), QStringLiteral("MMM yyyy"));
            break;
        case TimeBucket::Day:
            labels << QString::fromStdString(b.label);
            break;
        }
    }
    return labels;
}

// Gives the stretch of time behind a point, cut to the period, so a first week that began before
// the period starts with the period. A point outside the list gives a default range.
TimeRange CDashboardModel::pointRange(int point) const
{
    if (point < 0 || point >= pointCount())
        return TimeRange();
    TimeRange range;
    if (m_timeBuckets.empty()) {
        const QDate day = m_days[static_cast<size_t>(point)];
        // The end is the start of the next day and not 24 hours later, because a day with a clock
        // change has 23 or 25 hours.
        range = TimeRange{localDayStart(day), localDayStart(day.addDays(1))};
    } else {
        const PeriodBucket& b = m_timeBuckets[static_cast<size_t>(point)];
        range = TimeRange{b.start, b.end};
    }
    if (m_period.start().isValid() && range.start < m_period.start())
        range.start = m_period.start();
    if (m_period.end().isValid() && range.end > m_period.end())
        range.end = m_period.end();
    return range;
}

bool CDashboardModel::isPartialPoint(int point) const
{
    if (m_timeBuckets.empty())
        return isPartialDay(point);
    // For buckets the mark was set when the list was made, and it can be at either end of the
    // period. Among days only the last one can be partial.
    return point >= 0 && static_cast<size_t>(point) < m_timeBuckets.size() &&
           m_timeBuckets[static_cast<size_t>(point)].partial;
}

QString CDashboardModel::pointNote(int point) const
{
    if (m_timeBuckets.empty())
        return dayNote(point);
    // This also guards the index below: a point outside the list is never partial.
    if (!isPartialPoint(point))
        return QString();
    const PeriodBucket& b = m_timeBuckets[static_cast<size_t>(point)];
    // The end of the period is tested first, so a bucket cut at both ends is described by its end.
    // While the last day is still running the note names the time, otherwise the last day covered.
    if (b.end > m_period.end() && m_period.lastDayIsPartial())
        return QCoreApplication::translate("EventDashboard::CDashboardModel", "partial, %1")
            .arg(partialText());
    if (b.end > m_period.end())
        return QCoreApplication::translate("EventDashboard::CDashboardModel", "partial, to %1")
            .arg(QLocale().toString(m_period.end().addSecs(-1).date(), QStringLiteral("d MMM")));
    // The bucket is partial but does not reach past the end, so it is the start of the period that
    // cuts it.
    return QCoreApplication::translate("EventDashboard::CDashboardModel", "partial, from %1")
        .arg(QLocale().toString(m_period.start(), QStringLiteral("d MMM HH:mm")));
}

// Adds one day over all types. A day outside the grid gives 0, which looks the same as a day
// without events, so callers that need the difference must check the index themselves.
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
