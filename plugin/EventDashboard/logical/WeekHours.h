// When in the week events happen: the device's counts by hour summed per local weekday and hour
// of the day, over the last four weeks of a period at most, and the requests that ask for them.
#pragma once

#include "EventDashboard/logical/NamedPeriod.h"
#include "EventDashboard/logical/SearchPlan.h"

#include "Trelvon/BARecordsFwd.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace EventDashboard {

// The longest stretch, in local days, that the weekday and hour counts are made of: four whole
// weeks, so that every weekday is counted as often as the others.
constexpr int kWeekHoursMaxDays = 28;

// The stretch whose hours are counted for a shown period: the period itself when it touches at
// most 28 local days, else its last 28 local days (from a local midnight to its end). Empty for
// an empty or invalid period.
TimeRange weekHoursRange(const TimeRange& shown);

// What to ask of `device` for a shown period: DeviceCannot or CapabilitiesUnknown without hour
// counts, else Asked with the requests (a count by time by hour, role WeekHours) appended to
// `out`, one per window the device accepts.
WeekHoursAsk addWeekHoursRequests(std::vector<PlannedRequest>& out, const TimeRange& shown,
                                  const DeviceCapabilities& device);

// One value per weekday and hour: [day][hour], day 0 Monday … 6 Sunday (Qt::DayOfWeek - 1).
using WeekHourGrid = std::array<std::array<int64_t, 24>, 7>;

// The counts by hour of one answer, summed per selected type, weekday and hour of the local day
// each hour starts in. A daylight saving day's hours fall into their own hours: the repeated
// hour is counted twice into its hour, the skipped one is absent.
class CWeekHourCounts
{
public:
    CWeekHourCounts() = default;
    // `keys` are the selected types; counts of other types are left out. Buckets whose time does
    // not read are counted in `unread` (when given) and left out.
    CWeekHourCounts(const Trelvon::BAResultByTime& hours, const std::vector<std::string>& keys,
                    size_t* unread = nullptr);
    // The same with the answer's keys told apart by `keyOf`: the index among `keyCount` types
    // that a device key counts for, or -1 (the dashboard's own rule of which keys count).
    CWeekHourCounts(const Trelvon::BAResultByTime& hours, size_t keyCount,
                    const std::function<int(const std::string& deviceKey)>& keyOf,
                    size_t* unread = nullptr);

    // Every selected type together.
    const WeekHourGrid& total() const { return m_total; }
    // One type (by its index in the keys given); all zero for an index out of range.
    WeekHourGrid ofKey(size_t key) const;
    bool isEmpty() const { return m_perKey.empty(); }

private:
    std::vector<WeekHourGrid> m_perKey;
    WeekHourGrid m_total{};
};

// The seven weekdays (Qt::DayOfWeek) in the order of a week that starts on `first` (the
// locale's first day of the week).
std::array<int, 7> weekdaysFrom(Qt::DayOfWeek first);

// The least and the most of a grid's values, and their sum.
struct WeekHourRange
{
    int64_t least = 0;
    int64_t most = 0;
    int64_t sum = 0;
};
WeekHourRange rangeOf(const WeekHourGrid& grid);

} // namespace EventDashboard
