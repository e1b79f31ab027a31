// Request windows of a long period and the merge of their answers.
#include "EventDashboard/logical/RequestWindows.h"

#include "EventDashboard/logical/TimeBuckets.h"
#include "Trelvon/BARecords.h"

#include "EventDashboard/logical/StatsPeriod.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace EventDashboard {

namespace {

int32_t clampedSum(int32_t a, int32_t b)
{
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Whole seconds since the epoch: the first at or after `t`.
qint64 ceilSeconds(const QDateTime& t)
{
    const qint64 ms = t.toMSecsSinceEpoch();
    return ms >= 0 ? (ms + 999) / 1000 : -((-ms) / 1000);
}

} // namespace

int windowDays(int maxTimeRangeDays)
{
    return maxTimeRangeDays <= 0 ? kMaxWindowDays : std::min(maxTimeRangeDays, kMaxWindowDays);
}

std::vector<TimeRange> splitIntoWindows(const TimeRange& range, int maxTimeRangeDays)
{
    std::vector<TimeRange> windows;
    if (range.isEmpty())
        return windows;
    const int step = windowDays(maxTimeRangeDays);
    QDateTime start = range.start;
    for (QDate first = range.start.toLocalTime().date();; first = first.addDays(step)) {
        const QDateTime next = localDayStart(first.addDays(step));
        if (next >= range.end) {
            windows.push_back({start, range.end});
            return windows;
        }
        windows.push_back({start, next});
        start = next;
    }
}

WindowTexts windowTimeTexts(const TimeRange& window)
{
    return {localTimeText(QDateTime::fromSecsSinceEpoch(ceilSeconds(window.start))),
            localTimeText(QDateTime::fromSecsSinceEpoch(ceilSeconds(window.end) - 1))};
}

void addCounts(Trelvon::EventCountMap& into, const Trelvon::EventCountMap& from)
{
    if (from.empty())
        return;
    if (into.empty()) {
        into = from;
        return;
    }
    // Both lists are in key order: one pass over each.
    const Trelvon::EventCountMap::Entries& a = into.entries();
    const Trelvon::EventCountMap::Entries& b = from.entries();
    Trelvon::EventCountMap::Entries merged;
    merged.reserve(a.size() + b.size());
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && a[i].first < b[j].first))
            merged.push_back(a[i++]);
        else if (i == a.size() || b[j].first < a[i].first)
            merged.push_back(b[j++]);
        else {
            merged.emplace_back(a[i].first, clampedSum(a[i].second, b[j].second));
            ++i;
            ++j;
        }
    }
    into.entries() = std::move(merged);
}

void mergeWindow(Trelvon::BAResultByTime& total, const Trelvon::BAResultByTime& window)
{
    if (total.strTimeSpanType.empty())
        total.strTimeSpanType = window.strTimeSpanType;
    total.nCleanedTexts += window.nCleanedTexts;
    auto it = window.vecTimeResult.begin();
    // A window that starts inside a day (a zoomed stretch) answers that day's bucket again.
    if (it != window.vecTimeResult.end() && !total.vecTimeResult.empty() &&
        total.vecTimeResult.back().strTime == it->strTime) {
        addCounts(total.vecTimeResult.back().mapEventCount, it->mapEventCount);
        ++it;
    }
    total.vecTimeResult.insert(total.vecTimeResult.end(), it, window.vecTimeResult.end());
}

void mergeWindow(Trelvon::BAResultByEventType& total, const Trelvon::BAResultByEventType& window)
{
    total.nCleanedTexts += window.nCleanedTexts;
    addCounts(total.mapEventCount, window.mapEventCount);
}

void mergeWindow(Trelvon::BAResultByTask& total, const Trelvon::BAResultByTask& window)
{
    total.nCleanedTexts += window.nCleanedTexts;
    // A task of the window that the total (or the window before it) already has adds to that
    // task, its name the latest non-empty one; the others go after, in their order. The list is
    // made anew: its tasks' counts are in one block.
    struct Merged
    {
        Trelvon::BAResultTaskRef first;
        std::vector<Trelvon::BAResultTaskRef> later; // of the window, in order
    };
    std::vector<Merged> tasks;
    tasks.reserve(total.vecTaskResult.size() + window.vecTaskResult.size());
    std::unordered_map<std::string_view, size_t> index;
    index.reserve(tasks.capacity());
    for (const Trelvon::BAResultTaskRef task : total.vecTaskResult) {
        index.emplace(task.strTaskID, tasks.size());
        tasks.push_back({task, {}});
    }
    for (const Trelvon::BAResultTaskRef task : window.vecTaskResult) {
        const auto [found, added] = index.emplace(task.strTaskID, tasks.size());
        if (added)
            tasks.push_back({task, {}});
        else
            tasks[found->second].later.push_back(task);
    }
    Trelvon::BATaskList merged;
    merged.reserve(tasks.size());
    for (const Merged& m : tasks) {
        if (m.later.empty()) {
            merged.append(m.first);
            continue;
        }
        std::string_view name = m.first.strTaskName;
        Trelvon::EventCountMap counts = m.first.mapEventCount.toMap();
        for (const Trelvon::BAResultTaskRef& task : m.later) {
            if (!task.strTaskName.empty())
                name = task.strTaskName;
            addCounts(counts, task.mapEventCount.toMap());
        }
        merged.append(m.first.strTaskID, name, counts);
    }
    total.vecTaskResult = std::move(merged);
}

} // namespace EventDashboard
