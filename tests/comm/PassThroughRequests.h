// The four request lines of a search and request periods ending now, for the tests that call
// Mirsk against the simulator.
#pragma once

#include <ctime>
#include <string>

namespace commtest {

inline const std::string kCapabilities =
    "GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json\r\n";
inline const std::string kCountByTime =
    "POST /ISAPI/SDT/Management/analysisResult/countByTime?format=json\r\n";
inline const std::string kCountByEventType =
    "POST /ISAPI/SDT/Management/analysisResult/countByEventType?format=json\r\n";
inline const std::string kCountByTask =
    "POST /ISAPI/SDT/Management/analysisResult/countByTask?format=json\r\n";

inline std::string utcText(time_t t)
{
    struct tm tm
    {
    };
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// A request description (any record with startTime and endTime) for the `days` days up to now.
template <class Desc> Desc lastDays(int days)
{
    Desc d;
    const time_t now = std::time(nullptr);
    d.startTime = utcText(now - days * 86400);
    d.endTime = utcText(now);
    return d;
}

} // namespace commtest
