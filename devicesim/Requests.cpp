// Request checks and JSON answers of the simulated device, written with RapidJSON.
#include "Requests.h"

#include "TimeText.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <set>

namespace devicesim {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Passes the length explicitly, so a string holding a NUL byte is written whole instead of being
// cut there.
void writeString(Writer& w, const std::string& s)
{
    w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
}

// Adds one key and its array to the object the caller has open, so it must run between StartObject
// and EndObject. A count of 2 for "parking" gives
// "eventCount":[{"eventType":"parking","count":2}], and an empty map gives an empty array.
void writeCounts(Writer& w, const TypeCounts& counts)
{
    w.Key("eventCount");
    w.StartArray();
    for (const auto& [type, n] : counts) {
        w.StartObject();
        w.Key("eventType");
        writeString(w, type);
        w.Key("count");
        w.Int64(n);
        w.EndObject();
    }
    w.EndArray();
}

} // namespace

// Checks run in a fixed order and the first failure names its field in badField, so a body with
// two mistakes reports only the earlier one. ok turns true at the very end; on failure start and
// end may already be filled and must not be used.
PeriodRequest parsePeriodRequest(const std::string& body, const char* condName, bool withTimeSpan)
{
    PeriodRequest r;
    rapidjson::Document doc;
    doc.Parse(body.data(), body.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        r.badField = "body";
        return r;
    }
    const auto cond = doc.FindMember(condName);
    if (cond == doc.MemberEnd() || !cond->value.IsObject()) {
        r.badField = condName;
        return r;
    }
    const auto& c = cond->value;
    // Writes to out only when the member exists, is a string and parses as a time. The caller
    // turns false into the matching badField.
    auto timeField = [&](const char* name, int64_t& out) {
        const auto m = c.FindMember(name);
        if (m == c.MemberEnd() || !m->value.IsString())
            return false;
        const auto t = parseTimeText(std::string(m->value.GetString(), m->value.GetStringLength()));
        if (!t)
            return false;
        out = *t;
        return true;
    };
    if (!timeField("startTime", r.start)) {
        r.badField = "startTime";
        return r;
    }
    if (!timeField("endTime", r.end)) {
        r.badField = "endTime";
        return r;
    }
    if (withTimeSpan) {
        const auto m = c.FindMember("timeSpanType");
        if (m != c.MemberEnd()) {
            // A value that is not a string becomes empty text, which the next test refuses like an
            // unknown span. A missing member never gets here and leaves the default of a day.
            const std::string span = m->value.IsString() ? m->value.GetString() : "";
            if (span != "day" && span != "hour") {
                r.badField = "timeSpanType";
                return r;
            }
            r.span = span == "hour" ? TimeSpan::Hour : TimeSpan::Day;
        }
    }
    // Both ends may be equal. The limit is 31 * 86400 + 3600 = 2682000 seconds: a difference of
    // exactly that passes, one second more is refused.
    if (r.start > r.end || r.end - r.start > kMaxSpanSeconds) {
        r.badField = "timeRange";
        return r;
    }
    r.ok = true;
    return r;
}

std::string statusBody(const std::string& requestUrl, int statusCode,
                       const std::string& statusString, const std::string& subStatusCode,
                       int64_t errorCode, const std::string& errorMsg)
{
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    w.Key("requestURL");
    writeString(w, requestUrl);
    w.Key("statusCode");
    w.Int(statusCode);
    w.Key("statusString");
    writeString(w, statusString);
    w.Key("subStatusCode");
    writeString(w, subStatusCode);
    w.Key("errorCode");
    w.Int64(errorCode);
    w.Key("errorMsg");
    writeString(w, errorMsg);
    w.EndObject();
    return sb.GetString();
}

// The field name travels in errorMsg, which tells the client which part of its request was
// refused, for instance "endTime" or "timeRange".
std::string badParametersBody(const std::string& requestUrl, const std::string& field)
{
    return statusBody(requestUrl, 4, "Invalid Operation", "badParameters", kBadParametersError,
                      field);
}

std::string capabilitiesBody(const std::vector<std::string>& eventTypes)
{
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    w.Key("AnalysisResultCap");
    w.StartObject();
    w.Key("supportEventTypes");
    w.StartArray();
    for (const auto& t : eventTypes)
        writeString(w, t);
    w.EndArray();
    w.Key("maxTimeRangeDays");
    // Has to agree with the day part of kMaxSpanSeconds, and the span types below with what
    // parsePeriodRequest accepts; nothing ties them together in code.
    w.Int(31);
    w.Key("timeSpanTypes");
    w.StartArray();
    w.String("day");
    w.String("hour");
    w.EndArray();
    w.EndObject();
    w.EndObject();
    return sb.GetString();
}

// The caller passes the span that was asked for, since the buckets do not carry it. No buckets
// still give a complete document with an empty results array.
std::string countByTimeBody(const std::vector<DayBucket>& buckets, TimeSpan span)
{
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    w.Key("CountByTimeResult");
    w.StartObject();
    w.Key("timeSpanType");
    w.String(span == TimeSpan::Hour ? "hour" : "day");
    w.Key("results");
    w.StartArray();
    for (const auto& b : buckets) {
        w.StartObject();
        w.Key("time");
        writeString(w, b.label);
        writeCounts(w, b.counts);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndObject();
    return sb.GetString();
}

std::string countByEventTypeBody(const TypeCounts& counts)
{
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    w.Key("CountByEventTypeResult");
    w.StartObject();
    writeCounts(w, counts);
    w.EndObject();
    w.EndObject();
    return sb.GetString();
}

std::string countByTaskBody(const std::vector<TaskCounts>& tasks)
{
    rapidjson::StringBuffer sb;
    Writer w(sb);
    w.StartObject();
    w.Key("CountByTaskResult");
    w.StartObject();
    w.Key("results");
    w.StartArray();
    for (const auto& t : tasks) {
        w.StartObject();
        w.Key("taskID");
        writeString(w, t.taskId);
        w.Key("taskName");
        writeString(w, t.taskName);
        writeCounts(w, t.counts);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.EndObject();
    return sb.GetString();
}

// out is cleared first and filled as items pass, so after a failure it may hold the names that
// came before the bad one.
bool parseEventTypeList(const std::string& text, std::vector<std::string>& out, std::string* error)
{
    out.clear();
    std::set<std::string> seen;
    size_t pos = 0;
    // The comparison includes the end so that empty text and the empty piece after a trailing
    // comma take one ordinary pass. For "a,,b" pos goes 0, 2, 3 and then 5, one past the size of
    // 4, which ends the loop.
    while (pos <= text.size()) {
        const size_t comma = text.find(',', pos);
        const std::string item =
            text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        pos = comma == std::string::npos ? text.size() + 1 : comma + 1;
        if (item.empty())
            continue; // tolerates a trailing comma, as list strings carry one
        // Spaces are not trimmed: "a, b" fails on the item " b".
        for (char ch : item) {
            const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                            (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
            if (!ok) {
                if (error)
                    *error = "invalid event type \"" + item + "\"";
                return false;
            }
        }
        // The set only detects repeats; the vector keeps the order of first appearance. Names
        // differing in case count as different.
        if (seen.insert(item).second)
            out.push_back(item);
    }
    if (out.empty()) {
        if (error)
            *error = "no event types given";
        return false;
    }
    return true;
}

std::vector<std::string> defaultEventTypes()
{
    return {"linedetection", "fielddetection", "regionEntrance",    "regionExiting",
            "loitering",     "parking",        "unattendedBaggage", "attendedBaggages",
            "getUp",         "keyPersonGetUp", "advReachHeight",    "leavePosition",
            "toiletTarry",   "audioAbnormal",  "peopleNumChange",   "yardTarry",
            "violentMotion", "standUp",        "sitQuietly",        "playCellphone",
            "PeopleCounting"};
}

} // namespace devicesim
