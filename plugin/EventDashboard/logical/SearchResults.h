// The outcome of one search, handed back whole: each planned request's result or failure, the
// first failure that ended the search, the answers as the device sent them, and when.
#pragma once

#include "EventDashboard/logical/SearchPlan.h"

#include "Vorlek/Error.h"

#include <QDateTime>

#include <any>
#include <optional>
#include <string>
#include <vector>

namespace EventDashboard {

// Why something on the search path failed: the host's error pair (what the user is told, by its
// text) and a reason for whoever reads the log or a test (which request, in its log name).
struct SearchFailure
{
    Vorlek::Error::ErrorCode code;
    std::string reason;
};

// One planned request as it ended.
struct RequestOutcome
{
    enum class State
    {
        NotSent, // skipped: an earlier failure, the search cancelled
        Answered,
        Failed
    };
    PlannedRequest request;
    State state = State::NotSent;
    std::any result;    // the kind's record, once answered
    std::string answer; // the answer as received, once answered (what the cache keeps)
    SearchFailure failure; // once failed

    bool answered() const { return state == State::Answered; }
};

class SearchResults
{
public:
    SearchResults() = default;
    // Every request of `plan`, none sent yet.
    explicit SearchResults(CSearchPlan plan);

    const CSearchPlan& plan() const { return m_plan; }
    // The plan these results answer, given afterwards (a cached result's plan, made again).
    void setPlan(CSearchPlan plan) { m_plan = std::move(plan); }
    // The shown period (invalid when the plan had none).
    const CStatsPeriod& period() const { return m_plan.period(); }
    std::vector<RequestOutcome>& outcomes() { return m_outcomes; }
    const std::vector<RequestOutcome>& outcomes() const { return m_outcomes; }
    RequestOutcome* outcome(RequestKind kind, RequestRole role = RequestRole::Shown);
    const RequestOutcome* outcome(RequestKind kind, RequestRole role = RequestRole::Shown) const;

    // The record of an answered request of that kind and role, or null (not planned, not
    // answered, or not a Record).
    template <class Record>
    const Record* find(RequestKind kind, RequestRole role = RequestRole::Shown) const
    {
        const RequestOutcome* o = outcome(kind, role);
        return o && o->answered() ? std::any_cast<Record>(&o->result) : nullptr;
    }
    template <class Record> Record* find(RequestKind kind, RequestRole role = RequestRole::Shown)
    {
        RequestOutcome* o = outcome(kind, role);
        return o && o->answered() ? std::any_cast<Record>(&o->result) : nullptr;
    }
    // A result as given (tests, the cache, callers with records of their own): the request of
    // that kind and role is added when the plan had none.
    void setAnswered(RequestKind kind, RequestRole role, std::any result,
                     std::string answer = std::string());

    // The plan's counts by hour of the week once the device's capabilities are known
    // (CSearchPlan::addWeekHours), their requests added as not sent yet.
    void addWeekHours(const DeviceCapabilities& device);

    // The first failure of a required request: the search ended there. Null when none failed.
    const SearchFailure* failure() const { return m_optFailure ? &*m_optFailure : nullptr; }
    void setFailure(SearchFailure failure) { m_optFailure = std::move(failure); }
    // The search was ended before its answers came; what it holds then is not to be shown.
    bool cancelled() const { return m_bCancelled; }
    void setCancelled(bool cancelled) { m_bCancelled = cancelled; }
    // Every required request answered, nothing cancelled.
    bool succeeded() const { return !m_bCancelled && !m_optFailure; }

    const QDateTime& fetched() const { return m_dtFetched; }
    void setFetched(const QDateTime& fetched) { m_dtFetched = fetched; }

    // The windows of each kind and role (a period asked in several requests) made into one
    // outcome, in the place of the first: answered with the windows' records merged (its answer
    // text is the merged record in the device's answer form), or, when a window was not
    // answered, that window's state and failure. The merged request covers every window.
    void mergeWindows();

    // Frees the records (a task answer can hold a million counts); the answers stay.
    void dropRecords();

private:
    CSearchPlan m_plan;
    std::vector<RequestOutcome> m_outcomes;
    std::optional<SearchFailure> m_optFailure;
    bool m_bCancelled = false;
    QDateTime m_dtFetched;
};

} // namespace EventDashboard
