// The table of device requests.
#include "EventDashboard/logical/RequestKinds.h"

#include "EventDashboard/logical/ReadAnswer.h"
#include "EventDashboard/logical/SearchPlan.h"

#include "Trelvon/BARecords.h"

#include <cstring>

namespace EventDashboard {

namespace {

// For descriptions that need only the two times. Each instance has the plain function signature
// that makeBody in the table expects.
template <class Desc> std::string bodyOf(const PlannedRequest& request)
{
    Desc desc;
    desc.startTime = request.startText;
    desc.endTime = request.endText;
    return desc.Make();
}

// The one body that also names a time span. It comes from request.bucket, so the span planPeriod
// chose reaches the device here.
std::string countByTimeBody(const PlannedRequest& request)
{
    Trelvon::BADescriptionByTime desc;
    desc.startTime = request.startText;
    desc.endTime = request.endText;
    desc.timeSpanType = timeSpanTypeOf(request.bucket);
    return desc.Make();
}

// Reads into a local record first, so `result` keeps its old value when the answer cannot be read.
// Afterwards the std::any holds exactly Record, and an any_cast has to name that type.
template <class Record> bool readAs(const std::string& answer, std::any& result)
{
    Record record;
    if (!readAnswer(record, answer))
        return false;
    result = std::move(record);
    return true;
}

// The order matters twice: planPeriod asks the kinds in it when none are given, and the first
// entry is what requestKind falls back to. Each entry pairs a body maker with the record that
// reads its answer, so change them together.
const std::vector<RequestKindEntry> kKinds = {
    {RequestKind::CountByTime,
     "POST /ISAPI/SDT/Management/analysisResult/countByTime?format=json\r\n", "SearchDataByTime",
     "byTime", countByTimeBody, readAs<Trelvon::BAResultByTime>},
    {RequestKind::CountByEventType,
     "POST /ISAPI/SDT/Management/analysisResult/countByEventType?format=json\r\n",
     "SearchDataByEventType", "byEventType", bodyOf<Trelvon::BADescriptionByEventType>,
     readAs<Trelvon::BAResultByEventType>},
    {RequestKind::CountByTask,
     "POST /ISAPI/SDT/Management/analysisResult/countByTask?format=json\r\n", "SearchDataByTask",
     "byTask", bodyOf<Trelvon::BADescriptionByTask>, readAs<Trelvon::BAResultByTask>},
};

struct RoleEntry
{
    RequestRole role;
    const char* name;
    const char* logName; // null: the kind's own
};

// Shown stays first, as roleEntry falls back to it. The second column is what roleNamed matches
// when a role is looked up by name.
const RoleEntry kRoles[] = {
    {RequestRole::Shown, "shown", nullptr},
    {RequestRole::Previous, "previous", "SearchDataOfThePreviousPeriod"},
    {RequestRole::Usual, "usual", "SearchDataOfTheFourWeeksBefore"},
    {RequestRole::WeekHours, "weekHours", "SearchDataByHourOfTheWeek"},
};

const RoleEntry& roleEntry(RequestRole role)
{
    for (const RoleEntry& entry : kRoles)
        if (entry.role == role)
            return entry;
    return kRoles[0];
}

} // namespace

const std::vector<RequestKindEntry>& requestKinds()
{
    return kKinds;
}

// A kind without an entry gets the first one, the count by time, so a new RequestKind needs its
// entry in kKinds.
const RequestKindEntry& requestKind(RequestKind kind)
{
    for (const RequestKindEntry& entry : kKinds)
        if (entry.kind == kind)
            return entry;
    return kKinds.front();
}

// The pointer leads into kKinds, which is constant and never freed; the caller does not own it.
const RequestKindEntry* requestKindNamed(const std::string& name)
{
    for (const RequestKindEntry& entry : kKinds)
        if (name == entry.cacheName)
            return &entry;
    return nullptr;
}

// CountByTask for Shown gives "SearchDataByTask"; for Previous it gives
// "SearchDataOfThePreviousPeriod", as it does for the other kinds.
const char* logNameOf(RequestKind kind, RequestRole role)
{
    const char* own = roleEntry(role).logName;
    return own ? own : requestKind(kind).logName;
}

const char* roleNameOf(RequestRole role)
{
    return roleEntry(role).name;
}

// Unlike roleEntry there is no fallback: an unknown name gives false and leaves `role` as it was,
// so the caller must check the result before using it.
bool roleNamed(const std::string& name, RequestRole& role)
{
    for (const RoleEntry& entry : kRoles)
        if (name == entry.name) {
            role = entry.role;
            return true;
        }
    return false;
}

} // namespace EventDashboard
