// Request checks and answer bodies of the device protocol (capabilities and the three counts).
#pragma once

#include "EventStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devicesim {

constexpr int64_t kMaxSpanSeconds = 31 * 86400 + 3600;
constexpr size_t kMaxRequestBody = 64 * 1024;
constexpr int64_t kBadParametersError = 1610612737; // 0x60000001

struct PeriodRequest
{
    bool ok = false;
    int64_t start = 0;
    int64_t end = 0;
    std::string badField; // what errorMsg names when !ok
    TimeSpan span = TimeSpan::Day;
};

// Reads {"<condName>":{"startTime":..,"endTime":..[,"timeSpanType":"day"|"hour"]}} and applies the
// limits: valid time texts, start <= end, span at most 31 days + 1 hour. The time span type is
// checked only when `withTimeSpan`.
PeriodRequest parsePeriodRequest(const std::string& body, const char* condName, bool withTimeSpan);

// The device status body that a non-2xx answer may carry.
std::string statusBody(const std::string& requestUrl, int statusCode,
                       const std::string& statusString, const std::string& subStatusCode,
                       int64_t errorCode, const std::string& errorMsg);
std::string badParametersBody(const std::string& requestUrl, const std::string& field);

std::string capabilitiesBody(const std::vector<std::string>& eventTypes);
std::string countByTimeBody(const std::vector<DayBucket>& buckets, TimeSpan span = TimeSpan::Day);
std::string countByEventTypeBody(const TypeCounts& counts);
std::string countByTaskBody(const std::vector<TaskCounts>& tasks);

// Event type list of --event-types: non-empty names of letters, digits, '_' or '-', each once.
bool parseEventTypeList(const std::string& text, std::vector<std::string>& out, std::string* error);
// The default: the first 20 catalogue keys and "PeopleCounting".
std::vector<std::string> defaultEventTypes();

} // namespace devicesim
