// The outcome of one search.
#include "EventDashboard/logical/SearchResults.h"

#include <utility>

namespace EventDashboard {

SearchResults::SearchResults(CSearchPlan plan) : m_plan(std::move(plan))
{
    m_outcomes.reserve(m_plan.requests().size());
    for (const PlannedRequest& request : m_plan.requests()) {
        RequestOutcome outcome;
        outcome.request = request;
        m_outcomes.push_back(std::move(outcome));
    }
}

RequestOutcome* SearchResults::outcome(RequestKind kind, RequestRole role)
{
    for (RequestOutcome& o : m_outcomes)
        if (o.request.kind == kind && o.request.role == role)
            return &o;
    return nullptr;
}

const RequestOutcome* SearchResults::outcome(RequestKind kind, RequestRole role) const
{
    return const_cast<SearchResults*>(this)->outcome(kind, role);
}

void SearchResults::setAnswered(RequestKind kind, RequestRole role, std::any result,
                                std::string answer)
{
    RequestOutcome* o = outcome(kind, role);
    if (!o) {
        RequestOutcome added;
        added.request.kind = kind;
        added.request.role = role;
        m_outcomes.push_back(std::move(added));
        o = &m_outcomes.back();
    }
    o->state = RequestOutcome::State::Answered;
    o->result = std::move(result);
    o->answer = std::move(answer);
    o->failure = SearchFailure();
}

void SearchResults::dropRecords()
{
    for (RequestOutcome& o : m_outcomes)
        o.result.reset();
}

} // namespace EventDashboard
