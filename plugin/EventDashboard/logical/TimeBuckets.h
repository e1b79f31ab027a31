// The buckets a period's events are counted in: local hours, local days, ISO weeks or calendar
// months, chosen from the period's length and what the device can count; and the device's answers
// placed on them (days rolled up into weeks or months).
#pragma once

#include "EventDashboard/logical/NamedPeriod.h"
#include "EventDashboard/logical/SearchPlan.h"

#include "Trelvon/BARecordsFwd.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace EventDashboard {

// The kinds of bucket are the plan's TimeBucket: Hour (local hours), Day (local days), Week (ISO
// weeks, Monday to Sunday, numbered in their ISO year) and Month (calendar months), named by
// timeSpanTypeOf ("hour", "day", "week", "month": the device's timeSpanType and the report's --by).
std::optional<TimeBucket> parseTimeBucket(std::string_view key);
// The kind as a bucket choice shows it, in the user's language ("By week").
QString bucketTitle(TimeBucket kind);

// The longest periods, in local days touched, that each kind is chosen for automatically.
constexpr int kHourBucketMaxDays = 2;
constexpr int kDayBucketMaxDays = 62;
constexpr int kWeekBucketMaxDays = 183; // about half a year, 27 weeks at most

// Whether the device counts in this kind itself (its capabilities' timeSpanTypes).
bool deviceCounts(TimeBucket kind, const std::vector<std::string>& timeSpanTypes);
// The kind chosen for `range`: hours for up to two days when the device counts hours, days for
// up to 62 days, weeks for up to 183, months beyond.
TimeBucket chooseBucket(const TimeRange& range, const std::vector<std::string>& timeSpanTypes);
// The kinds a user may switch to for `range`, finest first: hours up to two days where the device
// counts them, days up to a year, weeks beyond a week, months beyond a month. Holds chooseBucket's.
std::vector<TimeBucket> bucketChoices(const TimeRange& range,
                                      const std::vector<std::string>& timeSpanTypes);
// The pair a picker offers for `range`: by hour or by day up to two days (where the device
// counts hours), by day or by week up to 62 days, by week or by month beyond; each one also in
// bucketChoices. Fewer than two: nothing to choose.
std::vector<TimeBucket> offeredBuckets(const TimeRange& range,
                                       const std::vector<std::string>& timeSpanTypes);
// What to ask the device for: hours for hours, days for the rest (rolled up with placeOnBuckets).
TimeBucket requestedSpan(TimeBucket kind);

// One bucket of a period.
struct PeriodBucket
{
    QDateTime start; // the whole bucket, local: [start, end)
    QDateTime end;
    // The period holds only part of it (a week cut by the period's first day, today until now).
    bool partial = false;
    // For tables and CSV files: "2026-03-29T03:00:00+02:00" (hours), "2026-03-29" (days),
    // "2026-W13" (weeks), "2026-03" (months).
    std::string label;
};

// The buckets of `range`, oldest first, the first and the last cut by the range's ends (and so
// marked partial). Hours are the local hours the day has: 23 on the day a daylight saving time
// starts, 25 (the repeated hour twice, by its offset) on the day it ends. Empty for an empty or
// invalid range.
std::vector<PeriodBucket> bucketList(const TimeRange& range, TimeBucket kind);

// The device's time text of an instant, in local time with its offset (2024-03-05T00:00:00+08:00).
std::string localTimeText(const QDateTime& t);

// The device's buckets (hours or days) placed on `buckets`: one result per bucket, in order, each
// holding the sum of the answer's buckets whose time falls in it, its time the bucket's start as
// a time text and its span `kind`'s key. Answer buckets outside all of them, or whose time does
// not read, are counted in `outside` (when given) and left out.
Trelvon::BAResultByTime placeOnBuckets(const Trelvon::BAResultByTime& answer,
                                       const std::vector<PeriodBucket>& buckets, TimeBucket kind,
                                       size_t* outside = nullptr);

} // namespace EventDashboard
