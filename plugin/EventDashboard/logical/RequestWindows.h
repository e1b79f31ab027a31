// A period longer than a device answers in one request, split into windows it accepts, and the
// windows' answers merged back into the answers for the whole period.
//
// A device counts both ends of a request's time texts, to the second. Windows meet at a local
// midnight: each one asks from its first second up to the last second before the next one
// starts, so an event on the edge second is counted by the later window only.
#pragma once

#include "EventDashboard/logical/NamedPeriod.h"

#include "Trelvon/BARecordsFwd.h"

#include <string>
#include <vector>

namespace EventDashboard {

// No device accepts a request longer than 31 days (with an hour's slack for a daylight saving
// change); a device that names no limit of its own is held to that.
constexpr int kMaxWindowDays = 31;

// The window length for a device's maxTimeRangeDays: that many local days, 31 when it names none
// (0 or less) or more.
int windowDays(int maxTimeRangeDays);

// `range` cut at local midnights into windows of at most windowDays(maxTimeRangeDays) local days,
// oldest first: the first starts where the range does, the last ends where it does. None for an
// empty or invalid range.
std::vector<TimeRange> splitIntoWindows(const TimeRange& range, int maxTimeRangeDays);

// A window's request time texts (in local time with offset): its first whole second and the last
// whole second before its end.
struct WindowTexts
{
    std::string start;
    std::string end;
};
WindowTexts windowTimeTexts(const TimeRange& window);

// `from`'s counts added to `into`'s, clamped to the counts' 32-bit range as the answers are.
void addCounts(Trelvon::EventCountMap& into, const Trelvon::EventCountMap& from);

// One window's answer added to the total of the windows before it (give them oldest first).
// Counts per type are summed; buckets are appended, a day cut by two windows summed into one
// bucket; tasks are matched by ID, their counts summed, keeping the order they first appeared in
// and the name of the latest window that has them.
void mergeWindow(Trelvon::BAResultByTime& total, const Trelvon::BAResultByTime& window);
void mergeWindow(Trelvon::BAResultByEventType& total, const Trelvon::BAResultByEventType& window);
void mergeWindow(Trelvon::BAResultByTask& total, const Trelvon::BAResultByTask& window);

} // namespace EventDashboard
