// The device requests the dashboard knows, one table entry each: what is sent, how it is logged,
// how its answer is read, and under which name its answer is kept.
#pragma once

#include <any>
#include <string>
#include <vector>

namespace EventDashboard {

struct PlannedRequest;
enum class RequestRole;

enum class RequestKind
{
    CountByTime,
    CountByEventType,
    CountByTask
};

struct RequestKindEntry
{
    RequestKind kind;
    // The pass-through's request line, "POST /ISAPI/...?format=json\r\n".
    const char* requestLine;
    // The name a failure's log entry gives the request ("SearchDataByTime"), as operators know it.
    const char* logName;
    // The name its answer is kept under in the result cache.
    const char* cacheName;
    // The request body for one planned request.
    std::string (*makeBody)(const PlannedRequest& request);
    // Reads an answer into `result` (the kind's record); false, with the last error set, when the
    // answer cannot be read: a malformed or cut-off answer is a failed request, never a period
    // without events.
    bool (*read)(const std::string& answer, std::any& result);
};

// Every kind, in the order a search asks them.
const std::vector<RequestKindEntry>& requestKinds();
const RequestKindEntry& requestKind(RequestKind kind);
// The entry whose cacheName is `name`, or null.
const RequestKindEntry* requestKindNamed(const std::string& name);

// The name a request's failure is logged under: the kind's own for the shown period,
// "SearchDataOfThePreviousPeriod" and "SearchDataOfTheFourWeeksBefore" for the comparisons,
// "SearchDataByHourOfTheWeek" for the counts by hour of the week.
const char* logNameOf(RequestKind kind, RequestRole role);
// The name a role's answers are kept under in the result cache: "shown", "previous", "usual",
// "weekHours".
const char* roleNameOf(RequestRole role);
// The role of that name; false for a name no role has.
bool roleNamed(const std::string& name, RequestRole& role);

} // namespace EventDashboard
