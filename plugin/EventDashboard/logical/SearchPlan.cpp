// The requests of one search and the periods they ask for.
#include "EventDashboard/logical/SearchPlan.h"

#include "EventDashboard/logical/TimeText.h"
#include "EventDashboard/logical/WeekHours.h"

#include <algorithm>
#include <utility>

namespace EventDashboard {

// Turns the settings of one search into the list of requests to send, together with the period
// they cover. CSearchPlan::make queues the shown period's requests first, then those for the
// trend, the usual range and the hours of the week, so what the figures depend on leads the list.
// ofRequests and ofPeriod wrap requests built by the caller instead. A plan whose week hours stand
// at CapabilitiesUnknown can be completed later through addWeekHours, which extends the same list.
const char* timeSpanTypeOf(TimeBucket bucket)
{
    switch (bucket) {
    case TimeBucket::Hour:
        return "hour";
    case TimeBucket::Day:
        return "day";
    case TimeBucket::Week:
        return "week";
    case TimeBucket::Month:
        return "month";
    }
    // Reached only by a value outside the four enumerators; it falls back to the bucket a
    // PlannedRequest has by default.
    return "day";
}

namespace {

PlannedRequest requestOf(RequestKind kind, RequestRole role, const QDateTime& start,
                         const QDateTime& end)
{
    PlannedRequest request;
    request.kind = kind;
    request.role = role;
    request.start = start;
    request.end = end;
    isapiTimeRange(request.startText, request.endText, start, end);
    return request;
}

} // namespace

CStatsPeriod CSearchPlan::shownPeriod(const SetupParameters& settings, const QDateTime& now)
{
    return CStatsPeriod::endingAt(now, settings.Is7days);
}

CSearchPlan CSearchPlan::make(const PlanInput& input)
{
    const SetupParameters& settings = input.settings;
    CSearchPlan plan;
    plan.m_bOfSetting = true;
    // An invalid `now` is the switch between the two sources of the period: the record's own time
    // texts, or the 7 or 31 days that end at `now`.
    const bool fromRecord = !input.now.isValid();
    plan.m_period = fromRecord ? CStatsPeriod::ofTimeTexts(settings.StartTime, settings.EndTime,
                                                           settings.Is7days)
                               : shownPeriod(settings, input.now);

    std::vector<RequestKind> kinds = input.kinds;
    // The list is filled in before `asks` reads it, so an empty input also lets the comparison
    // requests below through for the kinds in the table.
    if (kinds.empty())
        for (const RequestKindEntry& entry : requestKinds())
            kinds.push_back(entry.kind);
    const auto asks = [&](RequestKind kind) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };

    for (RequestKind kind : kinds) {
        PlannedRequest request;
        request.kind = kind;
        request.role = RequestRole::Shown;
        request.start = plan.m_period.start();
        request.end = plan.m_period.end();
        // A record's texts go to the device as they are: they are what it was asked for.
        if (fromRecord) {
            request.startText = settings.StartTime;
            request.endText = settings.EndTime;
        } else {
            plan.m_period.timeTexts(request.startText, request.endText);
        }
        plan.m_requests.push_back(std::move(request));
    }
    // Leaving here keeps m_eWeekHours at NotWanted and m_bLearnCapabilities false, so a plan
    // without a valid period never leads to a capability request either.
    if (!plan.m_period.isValid())
        return plan;

    // The trend compares with the same stretch of the clock one period earlier; the usual range
    // of each day needs the four weeks before.
    if (input.withTrend && asks(RequestKind::CountByEventType)) {
        const CStatsPeriod previous = plan.m_period.previous();
        plan.m_requests.push_back(requestOf(RequestKind::CountByEventType, RequestRole::Previous,
                                            previous.start(), previous.end()));
    }
    if (input.withUsual && asks(RequestKind::CountByTime))
        plan.m_requests.push_back(requestOf(RequestKind::CountByTime, RequestRole::Usual,
                                            plan.m_period.usualStart(),
                                            plan.m_period.usualEnd()));
    // The helper appends to m_requests and its return value records why hours were or were not
    // asked. When no count by time is asked, the state stays NotWanted.
    if (input.withWeekHours && asks(RequestKind::CountByTime))
        plan.m_eWeekHours =
            addWeekHoursRequests(plan.m_requests,
                                 TimeRange{plan.m_period.start(), plan.m_period.end()}, input.device);
    // Stored whatever the week hours came to; learnsCapabilities() also requires
    // CapabilitiesUnknown, so the flag has no effect once the device's abilities were known.
    plan.m_bLearnCapabilities = input.learnCapabilities;
    return plan;
}

CSearchPlan CSearchPlan::ofRequests(std::vector<PlannedRequest> requests)
{
    CSearchPlan plan;
    // m_bOfSetting keeps its false default here and in ofPeriod, so answersTheSetting() is false
    // for both.
    plan.m_requests = std::move(requests);
    return plan;
}

CSearchPlan CSearchPlan::ofPeriod(std::vector<PlannedRequest> requests, const CStatsPeriod& period,
                                  const CStatsPeriod& previous, TimeBucket bucket)
{
    CSearchPlan plan;
    plan.m_requests = std::move(requests);
    plan.m_period = period;
    plan.m_previous = previous;
    plan.m_bucket = bucket;
    return plan;
}

std::vector<PlannedRequest> CSearchPlan::addWeekHours(const DeviceCapabilities& device)
{
    std::vector<PlannedRequest> added;
    // Only the undecided state goes on, so once the state has moved on a repeated call returns
    // nothing and the hours are not queued twice.
    if (m_eWeekHours != WeekHoursAsk::CapabilitiesUnknown || !m_period.isValid())
        return added;
    m_eWeekHours = addWeekHoursRequests(added, TimeRange{m_period.start(), m_period.end()}, device);
    // Copied rather than moved, because the caller gets the same requests back to set up their
    // outcomes.
    m_requests.insert(m_requests.end(), added.begin(), added.end());
    return added;
}

const PlannedRequest* CSearchPlan::find(RequestKind kind, RequestRole role) const
{
    // For a period asked in windows this is the first window only. The pointer refers into
    // m_requests, so it must not be kept across addWeekHours, whose insert may reallocate.
    for (const PlannedRequest& request : m_requests)
        if (request.kind == kind && request.role == role)
            return &request;
    return nullptr;
}

void CSearchPlan::timeTexts(std::string& startText, std::string& endText) const
{
    m_period.timeTexts(startText, endText);
}

} // namespace EventDashboard
