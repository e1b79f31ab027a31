// What one search asks the device: every request with its kind, period, bucket and what its answer
// is for. The period rule and the periods compared with it are decided here and nowhere else.
#pragma once

#include "EventDashboard/logical/RequestKinds.h"
#include "EventDashboard/logical/SetupParameters.h"
#include "EventDashboard/logical/StatsPeriod.h"

#include <QDateTime>

#include <string>
#include <vector>

namespace EventDashboard {

// What a request's answer is for.
enum class RequestRole
{
    Shown,    // the period the figures cover; any failure fails the search
    Previous, // the same stretch one period earlier, for the trend; may fail on its own
    Usual,    // the four weeks before the first day, for the usual range of a day; the same
    WeekHours // the last four weeks of the period at most, by hour, for when in the week events
              // happen; the same
};

// The bucket of a count by time, as the device names it in "timeSpanType".
enum class TimeBucket
{
    Hour,
    Day,
    Week,
    Month
};
const char* timeSpanTypeOf(TimeBucket bucket);

// Whether a plan asks for the counts by hour of the week, and why not.
enum class WeekHoursAsk
{
    NotWanted,           // the plan was made without them (or asks no count by time)
    CapabilitiesUnknown, // the device has not said what it can count
    DeviceCannot,        // the device does not list "hour" among its timeSpanTypes
    Asked
};

// What the device said it can do (its capability answer); unknown until it has answered.
struct DeviceCapabilities
{
    bool known = false;
    int maxTimeRangeDays = 0;               // 0: not said
    std::vector<std::string> timeSpanTypes; // "day", "hour", ...
};

// One request of a plan.
struct PlannedRequest
{
    RequestKind kind = RequestKind::CountByTime;
    RequestRole role = RequestRole::Shown;
    QDateTime start; // invalid for a request made from time texts only
    QDateTime end;
    std::string startText; // the device's time texts of start and end
    std::string endText;
    TimeBucket bucket = TimeBucket::Day; // for the kinds that count by time
    // A period longer than the device accepts in one request is asked in windows, in order.
    int window = 0;
    int windowCount = 1;

    // Its failure fails the whole search (and the later requests are not sent).
    bool required() const { return role == RequestRole::Shown; }
};

// What a plan is made from. New inputs are added here as fields with a default, so that callers
// of CSearchPlan::make keep compiling.
struct PlanInput
{
    // Device, selected types and 7 or 31 days. When `now` is invalid the period is the record's
    // own StartTime and EndTime (a search record handed over by the setup dialog or the timer).
    SetupParameters settings;
    QDateTime now;
    DeviceCapabilities device;
    // The kinds asked for the shown period, in this order; empty: every kind of the dashboard.
    std::vector<RequestKind> kinds;
    bool withTrend = true; // the previous period's counts per type
    bool withUsual = true; // the four weeks before, per day
    // The shown period's last four weeks by hour, when the device counts hours.
    bool withWeekHours = true;
    // With the device's capabilities unknown: the search asks them once the shown period's
    // figures are in, and then the hours of the week when the device counts hours.
    bool learnCapabilities = false;
};

class CSearchPlan
{
public:
    // No requests, no period.
    CSearchPlan() = default;

    // The period the figures of these settings cover at `now`: the last 7 (or 31) local days up
    // to `now`. The one rule that the view, the setup dialog, the status line and the report use.
    static CStatsPeriod shownPeriod(const SetupParameters& settings, const QDateTime& now);

    // The requests of one search: the kinds for the shown period (a day bucket for the count by
    // time), then the trend's and the usual range's when asked for and the period is valid.
    // Without a valid period (a record whose time texts do not parse) the shown requests are
    // still made, with the record's texts as they are, and nothing is compared.
    static CSearchPlan make(const PlanInput& input);

    // A plan of requests made elsewhere (the manager's own descriptions), with no period.
    static CSearchPlan ofRequests(std::vector<PlannedRequest> requests);
    // A plan of requests made elsewhere for a period of their own (a picked period asked in
    // windows, see planPeriod): the period shown, the one the trend compares with (invalid: no
    // trend) and the bucket the figures are counted in.
    static CSearchPlan ofPeriod(std::vector<PlannedRequest> requests, const CStatsPeriod& period,
                                const CStatsPeriod& previous, TimeBucket bucket);

    const std::vector<PlannedRequest>& requests() const { return m_requests; }
    // The shown period (invalid for a plan of requests made elsewhere).
    const CStatsPeriod& period() const { return m_period; }
    // The trend's period of an ofPeriod plan; invalid otherwise (then the previous period is
    // the shown period's previous()).
    const CStatsPeriod& previousPeriod() const { return m_previous; }
    // What the figures are counted in: days, unless an ofPeriod plan says otherwise.
    TimeBucket bucket() const { return m_bucket; }
    // Whether the plan asks what the stored setting names (its 7 or 31 days, by day): only such
    // figures answer the setting, and only they go to the result cache.
    bool answersTheSetting() const { return m_bOfSetting; }
    // Whether the plan asks the counts by hour of the week (RequestRole::WeekHours), and why not.
    WeekHoursAsk weekHours() const { return m_eWeekHours; }
    void setWeekHours(WeekHoursAsk ask) { m_eWeekHours = ask; }
    // For a plan made without the device's capabilities (weekHours() CapabilitiesUnknown): the
    // requests of the counts by hour of the week for the shown period, appended as the device's
    // capabilities say; returns them (none when the device cannot count hours).
    std::vector<PlannedRequest> addWeekHours(const DeviceCapabilities& device);
    // Whether the search asks the device's capabilities for that (PlanInput::learnCapabilities).
    bool learnsCapabilities() const
    {
        return m_bLearnCapabilities && m_eWeekHours == WeekHoursAsk::CapabilitiesUnknown;
    }
    void setLearnsCapabilities(bool learn) { m_bLearnCapabilities = learn; }
    bool isEmpty() const { return m_requests.empty(); }
    // The first request of that kind and role, or null.
    const PlannedRequest* find(RequestKind kind, RequestRole role = RequestRole::Shown) const;

    // The device's time texts of the shown period (what a search record carries).
    void timeTexts(std::string& startText, std::string& endText) const;

private:
    CStatsPeriod m_period;
    CStatsPeriod m_previous;
    TimeBucket m_bucket = TimeBucket::Day;
    bool m_bOfSetting = false;
    WeekHoursAsk m_eWeekHours = WeekHoursAsk::NotWanted;
    bool m_bLearnCapabilities = false;
    std::vector<PlannedRequest> m_requests;
};

} // namespace EventDashboard
