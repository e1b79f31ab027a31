// The requests of one search for a picked period: the period resolved, its buckets, and its
// windows' requests in the plan's own form (PlannedRequest), ready for CSearchPlan::ofRequests.
#pragma once

#include "EventDashboard/logical/NamedPeriod.h"
#include "EventDashboard/logical/RequestKinds.h"
#include "EventDashboard/logical/SearchPlan.h"
#include "EventDashboard/logical/TimeBuckets.h"

#include <QDateTime>
#include <QLocale>

#include <optional>
#include <string>
#include <vector>

namespace EventDashboard {

struct PeriodPlanInput
{
    PeriodChoice choice;
    QDateTime now;
    QLocale locale; // whose first day of the week starts "this week" and "last week"
    DeviceCapabilities device;
    // The kinds asked for the shown period, in this order; empty: every kind of the dashboard.
    std::vector<RequestKind> kinds;
    bool withTrend = true; // the previous period's counts per type
    // The period's last four weeks by hour, when the device counts hours.
    bool withWeekHours = true;
    // The user's bucket; used where bucketChoices offers it for the period, else chosen.
    std::optional<TimeBucket> bucket;
};

struct PeriodPlan
{
    ResolvedPeriod period;
    TimeBucket bucket = TimeBucket::Day; // what the figures are counted in
    std::vector<PeriodBucket> buckets;   // of period.current, in local time
    // Each window of the shown period with every kind asked (window-major, oldest first), then
    // the previous period's counts per type in its own windows, then the last four weeks by hour. A count by time asks for hours
    // when the figures are in hours, else for days (rolled up with placeOnBuckets).
    std::vector<PlannedRequest> requests;
    // Whether `requests` end with the counts by hour of the week, and why not.
    WeekHoursAsk weekHours = WeekHoursAsk::NotWanted;
};

// Nothing to ask (no requests) for an invalid choice or an empty period.
PeriodPlan planPeriod(const PeriodPlanInput& input);

// The name a picked period's figures are kept under in the result cache: its key, with its days
// for a custom range ("custom 2026-01-01 2026-03-31") and the user's bucket when there is one
// ("last-90-days by week").
std::string periodCacheKey(const PeriodChoice& choice,
                           std::optional<TimeBucket> bucket = std::nullopt);

// The search plan of a picked period: its window requests, the period shown and compared with,
// and its bucket. runPlan merges the windows' answers into one per kind and role.
CSearchPlan searchPlanOf(const PeriodPlan& plan);

} // namespace EventDashboard
