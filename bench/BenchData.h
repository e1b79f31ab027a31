// Deterministic inputs of the benchmarks: device answers of any size, event type keys, and small
// helpers.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// The 34 event type keys of the catalogue, in catalogue order.
inline const std::vector<std::string>& allEventTypes()
{
    // Built on the first call and shared by reference afterwards. The order matters: firstTypes()
    // takes a prefix of this list, so moving a key changes which types the smaller benchmarks use.
    static const std::vector<std::string> keys = {"linedetection",
                                                  "fielddetection",
                                                  "regionEntrance",
                                                  "regionExiting",
                                                  "loitering",
                                                  "parking",
                                                  "unattendedBaggage",
                                                  "attendedBaggages",
                                                  "getUp",
                                                  "keyPersonGetUp",
                                                  "advReachHeight",
                                                  "leavePosition",
                                                  "toiletTarry",
                                                  "audioAbnormal",
                                                  "peopleNumChange",
                                                  "yardTarry",
                                                  "violentMotion",
                                                  "standUp",
                                                  "sitQuietly",
                                                  "playCellphone",
                                                  "nonPoliceIntrusion",
                                                  "policeAbsent",
                                                  "failDown",
                                                  "tossing",
                                                  "rapidMove",
                                                  "group",
                                                  "framesPeopleCounting",
                                                  "physicalConfront",
                                                  "peopleNumCounting",
                                                  "overtimeTarry",
                                                  "indoorPhysicalConfront",
                                                  "crowdSituationAnalysis",
                                                  "uniformDetection",
                                                  "personLeftAloneDetection"};
    return keys;
}

// Copies the leading keys, so the caller may change the result. A larger n is cut to the
// catalogue's size: 10 gives "linedetection" to "keyPersonGetUp", 50 gives all 34 keys.
inline std::vector<std::string> firstTypes(size_t n)
{
    const auto& all = allEventTypes();
    return std::vector<std::string>(all.begin(),
                                    all.begin() + static_cast<long>(std::min(n, all.size())));
}

// A settings list string: each key followed by a comma.
inline std::string listString(const std::vector<std::string>& keys)
{
    // The comma after the last key stays: {"a", "b"} gives "a,b,". An empty list gives an empty
    // string, so a caller that strips the last comma with pop_back() must pass at least one key.
    std::string s;
    for (const auto& k : keys)
        s += k + ",";
    return s;
}

// Small deterministic generator (64-bit LCG, high bits), so every run sees the same texts.
struct Lcg
{
    uint64_t state;
    // The seed goes through one step of the recurrence first, so neighbouring seeds start with
    // states far apart and seed 0 does not start at state 0.
    explicit Lcg(uint64_t seed) : state(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
    uint32_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short periods, so they are dropped. A
        // shift by 33 leaves 31 bits: results run from 0 to 2147483647, and code that joins two
        // draws must shift by 31, not 32.
        return static_cast<uint32_t>(state >> 33);
    }
    // The result lies in 0 to n - 1; n must not be 0, as the remainder would be undefined.
    uint32_t below(uint32_t n) { return next() % n; }
};

// Appends one member, without the braces or the comma around it; the callers supply those. It
// draws once per type, so adding a type shifts the counts of what follows from the same generator.
// maxCount is exclusive and must not be 0.
inline void appendCounts(std::string& out, const std::vector<std::string>& types, Lcg& rng,
                         uint32_t maxCount)
{
    out += "\"eventCount\":[";
    for (size_t i = 0; i < types.size(); ++i) {
        if (i)
            out += ',';
        out += "{\"eventType\":\"";
        out += types[i];
        out += "\",\"count\":";
        out += std::to_string(rng.below(maxCount));
        out += '}';
    }
    out += ']';
}

// countByTask answer: `tasks` tasks, each with a count for every one of `types`.
inline std::string byTaskAnswer(int tasks, const std::vector<std::string>& types, uint64_t seed = 1,
                                int firstTask = 1)
{
    Lcg rng(seed);
    std::string out;
    // An estimate that avoids most regrowth, not a limit: 1000 tasks with 15 types reserve 1000 *
    // (60 + 720) = 780000 bytes.
    out.reserve(static_cast<size_t>(tasks) * (60 + types.size() * 48));
    out += "{\"CountByTaskResult\":{\"results\":[";
    char id[64];
    for (int t = 0; t < tasks; ++t) {
        if (t)
            out += ',';
        // This text has 51 characters with six-digit numbers and 59 with ten-digit ones, so it
        // fits the buffer. Ids and names follow the pattern of the loader in BenchStore.cpp.
        std::snprintf(id, sizeof id, "{\"taskID\":\"task-%06d\",\"taskName\":\"Camera %06d\",",
                      t + firstTask, t + firstTask);
        out += id;
        appendCounts(out, types, rng, 5000);
        out += '}';
    }
    out += "]}}";
    return out;
}

// countByTime answer: one bucket per date (texts "yyyy-MM-ddT00:00:00Z"), each with every type.
inline std::string byTimeAnswer(const std::vector<std::string>& dates,
                                const std::vector<std::string>& types, uint64_t seed = 2)
{
    Lcg rng(seed);
    std::string out = "{\"CountByTimeResult\":{\"timeSpanType\":\"day\",\"results\":[";
    for (size_t d = 0; d < dates.size(); ++d) {
        if (d)
            out += ',';
        // The date is inserted without JSON escaping, so it must hold no quotes or backslashes.
        out += "{\"time\":\"" + dates[d] + "T00:00:00Z\",";
        appendCounts(out, types, rng, 2000);
        out += '}';
    }
    out += "]}}";
    return out;
}

// Unlike the other two answers there is no "results" array: the counts sit directly in the result
// object.
inline std::string byEventTypeAnswer(const std::vector<std::string>& types, uint64_t seed = 3)
{
    Lcg rng(seed);
    std::string out = "{\"CountByEventTypeResult\":{";
    appendCounts(out, types, rng, 60000);
    out += "}}";
    return out;
}

// "2024-01-01", "2024-01-02", ... (any fixed dates; the parsers do not read them).
inline std::vector<std::string> fixedDates(int days)
{
    std::vector<std::string> dates;
    char buf[16];
    for (int d = 0; d < days; ++d) {
        // The day is simply d + 1 and the month stays the same, so 32 days end with "2024-01-32";
        // the texts still differ from one another.
        std::snprintf(buf, sizeof buf, "2024-01-%02d", d + 1);
        dates.emplace_back(buf);
    }
    return dates;
}

// Monotonic, so a change of the system time does not disturb a measurement. Only differences
// between two calls mean something.
inline double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Takes a copy, so sorting leaves the caller's order alone. An even count averages the middle two:
// {9, 1, 5, 3} gives (3 + 5) / 2 = 4.
inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// One field of /proc/self/status in bytes ("VmRSS:", the resident set; "VmHWM:", its peak), 0 when
// unreadable.
inline long long statusBytes(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::char_traits<char>::length(field);
    while (std::getline(in, line)) {
        // The name must include its colon, since only a prefix is compared. atoll skips the blanks
        // after it and stops at the unit, so "VmRSS:   2048 kB" gives 2048 * 1024 = 2097152.
        if (line.compare(0, n, field) == 0)
            return std::atoll(line.c_str() + n) * 1024LL;
    }
    return 0;
}
inline long long residentBytes()
{
    return statusBytes("VmRSS:");
}
// Starts a new peak of the resident set (VmHWM) at the present resident set; false when the kernel
// does not offer it.
inline bool resetPeakResident()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    // The stream buffers the write, so a refusal by the kernel shows only once it is flushed;
    // without this the result would tell little more than whether the file opened.
    out.flush();
    return static_cast<bool>(out);
}

} // namespace bench
