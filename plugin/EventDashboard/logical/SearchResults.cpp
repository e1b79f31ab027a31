// The outcome of one search.
#include "EventDashboard/logical/SearchResults.h"

#include "EventDashboard/logical/RequestWindows.h"
#include "EventDashboard/logical/ResultCache.h"

#include "Trelvon/BARecords.h"

#include <utility>

namespace EventDashboard {

// Keeps one outcome beside each planned request, starting as NotSent, and lets callers look
// outcomes up by kind and role. When a period was asked in windows, mergeWindows folds their
// outcomes into one per kind and role; the plan itself keeps its separate window requests. Merging
// works on the records, so it has to come before dropRecords, which leaves only the answer texts.
SearchResults::SearchResults(CSearchPlan plan) : m_plan(std::move(plan))
{
    m_outcomes.reserve(m_plan.requests().size());
    for (const PlannedRequest& request : m_plan.requests()) {
        RequestOutcome outcome;
        outcome.request = request;
        m_outcomes.push_back(std::move(outcome));
    }
}

void SearchResults::addWeekHours(const DeviceCapabilities& device)
{
    // The plan has already appended these requests to itself and returned copies, so moving them
    // out takes nothing from the plan. Adding outcomes may reallocate, which invalidates pointers
    // got earlier from outcome().
    for (PlannedRequest& request : m_plan.addWeekHours(device)) {
        RequestOutcome outcome;
        outcome.request = std::move(request);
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
    // The cast is sound because the other overload only reads, and the pointer becomes const again
    // on return.
    return const_cast<SearchResults*>(this)->outcome(kind, role);
}

void SearchResults::setAnswered(RequestKind kind, RequestRole role, std::any result,
                                std::string answer)
{
    RequestOutcome* o = outcome(kind, role);
    // A request added here carries only kind and role: its dates are invalid, its texts empty, and
    // the plan does not learn of it.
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

namespace {

// The pointer form of any_cast gives null instead of throwing when the std::any is empty or holds
// another type; the total is then left untouched.
template <class Record> bool mergeAs(std::any& total, const std::any& window)
{
    Record* into = std::any_cast<Record>(&total);
    const Record* from = std::any_cast<Record>(&window);
    if (!into || !from)
        return false;
    mergeWindow(*into, *from);
    return true;
}

bool mergeRecord(RequestKind kind, std::any& total, const std::any& window)
{
    switch (kind) {
    case RequestKind::CountByTime:
        return mergeAs<Trelvon::BAResultByTime>(total, window);
    case RequestKind::CountByEventType:
        return mergeAs<Trelvon::BAResultByEventType>(total, window);
    case RequestKind::CountByTask:
        return mergeAs<Trelvon::BAResultByTask>(total, window);
    }
    return false;
}

} // namespace

void SearchResults::mergeWindows()
{
    std::vector<RequestOutcome> merged;
    merged.reserve(m_outcomes.size());
    for (RequestOutcome& o : m_outcomes) {
        RequestOutcome* total = nullptr;
        // Only windowed requests are matched, so single ones pass through unchanged. With three
        // windows of one kind and role, the first is moved into `merged` and the other two fold
        // into it.
        for (RequestOutcome& m : merged)
            if (o.request.windowCount > 1 && m.request.windowCount > 1 &&
                m.request.kind == o.request.kind && m.request.role == o.request.role)
                total = &m;
        if (!total) {
            merged.push_back(std::move(o));
            continue;
        }
        // Later windows only add to a total that every window before has answered.
        total->request.end = o.request.end;
        // The end moves on even after a failed window, so the merged request still spans the whole
        // period. This relies on the windows standing in time order.
        total->request.endText = o.request.endText;
        if (!total->answered())
            continue;
        // The first unanswered window decides: for Answered, Failed, Answered the total becomes
        // Failed with the second window's failure, and the third is skipped above. Dropping the
        // record keeps a partial sum from being read as the whole.
        if (!o.answered()) {
            total->state = o.state;
            total->failure = o.failure;
            total->result.reset();
        } else if (!mergeRecord(o.request.kind, total->result, o.result)) {
            total->state = RequestOutcome::State::Failed;
            total->failure = SearchFailure{Vorlek::Error::ErrorCode(), "window answers of two kinds"};
            total->result.reset();
        }
    }
    for (RequestOutcome& m : merged) {
        // The total in the device's answer form: what the result cache keeps of the period.
        if (m.request.windowCount > 1)
            m.answer = m.answered() ? answerTextOf(m.request.kind, m.result) : std::string();
        // Reset only after all folding is done, since the matching above depends on windowCount
        // being greater than 1.
        m.request.window = 0;
        m.request.windowCount = 1;
    }
    m_outcomes = std::move(merged);
}

void SearchResults::dropRecords()
{
    // The state stays Answered, yet find() now gives null, because any_cast on an empty std::any
    // does.
    for (RequestOutcome& o : m_outcomes)
        o.result.reset();
}

} // namespace EventDashboard
