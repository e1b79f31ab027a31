// A picked period's requests, window by window.
#include "EventDashboard/logical/PeriodRequests.h"

#include "EventDashboard/logical/RequestWindows.h"
#include "EventDashboard/logical/WeekHours.h"

#include <algorithm>

namespace EventDashboard {

namespace {

// Appends to `out`, keeping what is there, so the order of the calls is the order of the requests.
// Three windows and two kinds give six requests: both kinds of window 0, then of window 1, then of
// window 2, each with windowCount 3. An empty range has no windows and adds nothing.
void addWindows(std::vector<PlannedRequest>& out, const TimeRange& range,
                const std::vector<RequestKind>& kinds, RequestRole role, TimeBucket span,
                int maxTimeRangeDays)
{
    const std::vector<TimeRange> windows = splitIntoWindows(range, maxTimeRangeDays);
    for (size_t w = 0; w < windows.size(); ++w) {
        // The texts name whole seconds and an inclusive end, while request.start and request.end
        // keep the window's exact, exclusive end: a window ending at midnight is sent as ending at
        // 23:59:59 the day before.
        const WindowTexts texts = windowTimeTexts(windows[w]);
        for (RequestKind kind : kinds) {
            PlannedRequest request;
            request.kind = kind;
            request.role = role;
            request.start = windows[w].start;
            request.end = windows[w].end;
            request.startText = texts.start;
            request.endText = texts.end;
            request.bucket = span;
            request.window = static_cast<int>(w);
            request.windowCount = static_cast<int>(windows.size());
            out.push_back(std::move(request));
        }
    }
}

} // namespace

PeriodPlan planPeriod(const PeriodPlanInput& input)
{
    PeriodPlan plan;
    plan.period = resolvePeriod(input.choice, input.now, input.locale);
    const TimeRange& shown = plan.period.current;
    const std::vector<std::string>& spans = input.device.timeSpanTypes;
    // The automatic bucket is set first and stays when the user's bucket is not among those
    // offered for this period and device, for instance one kept from a longer period.
    plan.bucket = chooseBucket(shown, spans);
    if (input.bucket) {
        const std::vector<TimeBucket> offered = bucketChoices(shown, spans);
        if (std::find(offered.begin(), offered.end(), *input.bucket) != offered.end())
            plan.bucket = *input.bucket;
    }
    // The plan returned here has its period and bucket, but no buckets and no requests, and
    // weekHours stays NotWanted.
    if (shown.isEmpty())
        return plan;
    plan.buckets = bucketList(shown, plan.bucket);

    std::vector<RequestKind> kinds = input.kinds;
    if (kinds.empty())
        for (const RequestKindEntry& entry : requestKinds())
            kinds.push_back(entry.kind);
    // What the device is asked to count in, which can be finer than plan.bucket: figures by week
    // are asked by day. The figures' own bucket stays in plan.bucket.
    const TimeBucket span = requestedSpan(plan.bucket);
    const int maxDays = input.device.maxTimeRangeDays;
    addWindows(plan.requests, shown, kinds, RequestRole::Shown, span, maxDays);
    const bool asksTypes =
        std::find(kinds.begin(), kinds.end(), RequestKind::CountByEventType) != kinds.end();
    // The trend compares counts per type, so it is asked only when the shown period asks for them
    // too. The previous period is split into windows of its own, numbered from 0 again.
    if (input.withTrend && asksTypes && !plan.period.previous.isEmpty())
        addWindows(plan.requests, plan.period.previous, {RequestKind::CountByEventType},
                   RequestRole::Previous, span, maxDays);
    const bool asksTime =
        std::find(kinds.begin(), kinds.end(), RequestKind::CountByTime) != kinds.end();
    // Has to stay the last addition, since plan.weekHours tells whether the requests end with
    // these counts.
    if (input.withWeekHours && asksTime)
        plan.weekHours = addWeekHoursRequests(plan.requests, shown, input.device);
    return plan;
}

std::string periodCacheKey(const PeriodChoice& choice, std::optional<TimeBucket> bucket)
{
    // Both additions can apply: "custom 2026-01-01 2026-03-31 by week". An automatic bucket adds
    // nothing, so it has a different key from the same bucket picked by the user.
    std::string key = periodKey(choice.name);
    if (choice.name == PeriodName::Custom)
        key += " " + choice.from.toString(Qt::ISODate).toStdString() + " " +
               choice.to.toString(Qt::ISODate).toStdString();
    if (bucket)
        key += std::string(" by ") + timeSpanTypeOf(*bucket);
    return key;
}

CSearchPlan searchPlanOf(const PeriodPlan& plan)
{
    const TimeRange& shown = plan.period.current;
    const TimeRange& previous = plan.period.previous;
    // Decided by the requests, not by period.previous: that range can be resolved although the
    // trend was not wanted, and the search then gets an empty CStatsPeriod to compare with.
    const bool comparesTypes =
        std::any_of(plan.requests.begin(), plan.requests.end(), [](const PlannedRequest& r) {
            return r.role == RequestRole::Previous;
        });
    CSearchPlan search =
        CSearchPlan::ofPeriod(plan.requests, CStatsPeriod::ofRange(shown.start, shown.end),
                              comparesTypes ? CStatsPeriod::ofRange(previous.start, previous.end)
                                            : CStatsPeriod(),
                              plan.bucket);
    search.setWeekHours(plan.weekHours);
    return search;
}

} // namespace EventDashboard
