// Counts by weekday and hour of the day.
#include "EventDashboard/logical/WeekHours.h"

#include "EventDashboard/logical/RequestWindows.h"
#include "EventDashboard/logical/StatsPeriod.h"
#include "EventDashboard/logical/TimeBuckets.h"

#include "Trelvon/BARecords.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace EventDashboard {

TimeRange weekHoursRange(const TimeRange& shown)
{
    if (shown.isEmpty())
        return TimeRange();
    // A short period keeps its own start, even in the middle of a day; only a longer one is moved
    // to a local midnight.
    if (shown.dayCount() <= kWeekHoursMaxDays)
        return shown;
    // The end counts as exclusive, so one millisecond is taken off to find the last day. An end at
    // 29 March 00:00 gives 28 March, and 27 days back from that starts the stretch at 1 March
    // 00:00.
    const QDate lastDay = shown.end.addMSecs(-1).toLocalTime().date();
    return TimeRange{localDayStart(lastDay.addDays(1 - kWeekHoursMaxDays)), shown.end};
}

WeekHoursAsk addWeekHoursRequests(std::vector<PlannedRequest>& out, const TimeRange& shown,
                                  const DeviceCapabilities& device)
{
    // Tested before the time span types are read, so an unknown device is not reported as one that
    // cannot count by hour. Each early return leaves `out` untouched.
    if (!device.known)
        return WeekHoursAsk::CapabilitiesUnknown;
    if (!deviceCounts(TimeBucket::Hour, device.timeSpanTypes))
        return WeekHoursAsk::DeviceCannot;
    const TimeRange range = weekHoursRange(shown);
    const std::vector<TimeRange> windows = splitIntoWindows(range, device.maxTimeRangeDays);
    if (windows.empty())
        return WeekHoursAsk::NotWanted;
    for (size_t w = 0; w < windows.size(); ++w) {
        const WindowTexts texts = windowTimeTexts(windows[w]);
        PlannedRequest request;
        request.kind = RequestKind::CountByTime;
        request.role = RequestRole::WeekHours;
        request.start = windows[w].start;
        request.end = windows[w].end;
        request.startText = texts.start;
        request.endText = texts.end;
        request.bucket = TimeBucket::Hour;
        request.window = static_cast<int>(w);
        request.windowCount = static_cast<int>(windows.size());
        out.push_back(std::move(request));
    }
    return WeekHoursAsk::Asked;
}

// A type listed twice in `keys` collects its counts at its first index, and the later index stays
// zero.
CWeekHourCounts::CWeekHourCounts(const Trelvon::BAResultByTime& hours,
                                 const std::vector<std::string>& keys, size_t* unread)
    : CWeekHourCounts(hours, keys.size(),
                      [&keys](const std::string& key) {
                          const auto it = std::find(keys.begin(), keys.end(), key);
                          return it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
                      },
                      unread)
{
}

// `keyOf` must give the same index for the same key throughout, since its results are reused from
// one hour to the next.
CWeekHourCounts::CWeekHourCounts(const Trelvon::BAResultByTime& hours, size_t keyCount,
                                 const std::function<int(const std::string&)>& keyOf,
                                 size_t* unread)
{
    // Sized by the types, not by the answer: with one type and no hours, isEmpty() is false and
    // the grids are all zero.
    m_perKey.assign(keyCount, WeekHourGrid{});
    // The answer's hours report the same types in the same order: which key each entry counts
    // for is worked out again only when the list differs from the last one.
    std::vector<std::string> lastKeys;
    std::vector<int> keyOfEntry;
    size_t missed = 0;
    for (const Trelvon::BAResultEventType& bucket : hours.vecTimeResult) {
        // The hour as the local clock shows it: the device labels it with its offset, so the
        // two hours 02:00 of the night the clocks go back are two instants, both at 02:00 here.
        const QDateTime at =
            QDateTime::fromString(QString::fromStdString(bucket.strTime), Qt::ISODate)
                .toLocalTime();
        // An invalid date has weekday 0, which would become a huge index below, so the hour is
        // dropped first.
        if (!at.isValid()) {
            ++missed;
            continue;
        }
        // Equal sizes are required first, which keeps lastKeys[i] within bounds in the loop.
        bool same = lastKeys.size() == bucket.mapEventCount.size();
        size_t i = 0;
        for (auto it = bucket.mapEventCount.begin(); same && it != bucket.mapEventCount.end();
             ++it, ++i)
            same = lastKeys[i] == it->first;
        if (!same) {
            lastKeys.clear();
            keyOfEntry.clear();
            for (const auto& [key, count] : bucket.mapEventCount) {
                lastKeys.push_back(key);
                keyOfEntry.push_back(keyOf(key));
            }
        }
        const size_t day = static_cast<size_t>(at.date().dayOfWeek() - 1);
        const size_t hour = static_cast<size_t>(at.time().hour());
        i = 0;
        for (const auto& [key, count] : bucket.mapEventCount) {
            // The position advances before any skip, so indexes stay in step with the map's
            // entries.
            const int k = keyOfEntry[i++];
            // Skipped entries miss the total too, so the total remains the sum of the per-type
            // grids. Several device keys may share one index and add up there.
            if (k < 0 || static_cast<size_t>(k) >= keyCount || count <= 0)
                continue;
            m_perKey[static_cast<size_t>(k)][day][hour] += count;
            m_total[day][hour] += count;
        }
    }
    if (unread)
        *unread = missed;
}

WeekHourGrid CWeekHourCounts::ofKey(size_t key) const
{
    return key < m_perKey.size() ? m_perKey[key] : WeekHourGrid{};
}

std::array<int, 7> weekdaysFrom(Qt::DayOfWeek first)
{
    std::array<int, 7> days{};
    // A value outside Monday to Sunday falls back to Monday.
    const int start = first >= Qt::Monday && first <= Qt::Sunday ? first : Qt::Monday;
    // Starting on Sunday (7): (7 - 1 + 0) % 7 + 1 = 7, then 7 % 7 + 1 = 1, Monday.
    for (int i = 0; i < 7; ++i)
        days[static_cast<size_t>(i)] = (start - 1 + i) % 7 + 1;
    return days;
}

WeekHourRange rangeOf(const WeekHourGrid& grid)
{
    WeekHourRange r;
    // The opposite extremes make the first cell replace both; an all-zero grid ends with zeros
    // throughout.
    r.least = std::numeric_limits<int64_t>::max();
    r.most = std::numeric_limits<int64_t>::min();
    for (const auto& day : grid)
        for (int64_t v : day) {
            r.least = std::min(r.least, v);
            r.most = std::max(r.most, v);
            r.sum += v;
        }
    return r;
}

} // namespace EventDashboard
