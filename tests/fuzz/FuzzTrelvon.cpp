// Fuzzes one of the four Trelvon answer parsers (TRELVON_PARSER: 0 capabilities, 1 by time,
// 2 by event type, 3 by task).
#include "FuzzSupport.h"

#include "Trelvon/AnswerReaders.h"
#include "Trelvon/BARecords.h"

#ifndef TRELVON_PARSER
#error "TRELVON_PARSER must name the parser under test"
#endif

#include <string_view>
#include <type_traits>

namespace {

using namespace Trelvon;

template <class Counts> void checkCounts(const Counts& counts)
{
    std::string_view last;
    bool first = true;
    for (const auto& [type, count] : counts) {
        FUZZ_CHECK(!type.empty()); // an empty eventType is skipped
        // Each key once, in byte order (what find and the merges of lists rely on).
        FUZZ_CHECK(first || last < std::string_view(type));
        first = false;
        last = type;
        (void)count;
    }
}

[[maybe_unused]] bool same(const EventCountMap& a, const EventCountMap& b)
{
    return a == b;
}
[[maybe_unused]] bool same(const BATaskCounts& a, const BATaskCounts& b)
{
    return a == b;
}

[[maybe_unused]] bool same(const BASupportEvents& a, const BASupportEvents& b)
{
    return a.vecSupportEvents == b.vecSupportEvents && a.iMaxTimeRangeDays == b.iMaxTimeRangeDays &&
           a.vecTimeSpanTypes == b.vecTimeSpanTypes;
}
[[maybe_unused]] bool same(const BAResultByTime& a, const BAResultByTime& b)
{
    if (a.strTimeSpanType != b.strTimeSpanType || a.vecTimeResult.size() != b.vecTimeResult.size())
        return false;
    for (size_t i = 0; i < a.vecTimeResult.size(); ++i)
        if (a.vecTimeResult[i].strTime != b.vecTimeResult[i].strTime ||
            !same(a.vecTimeResult[i].mapEventCount, b.vecTimeResult[i].mapEventCount))
            return false;
    return true;
}
[[maybe_unused]] bool same(const BAResultByEventType& a, const BAResultByEventType& b)
{
    return same(a.mapEventCount, b.mapEventCount);
}
[[maybe_unused]] bool same(const BAResultByTask& a, const BAResultByTask& b)
{
    if (a.vecTaskResult.size() != b.vecTaskResult.size())
        return false;
    for (size_t i = 0; i < a.vecTaskResult.size(); ++i)
        if (a.vecTaskResult[i].strTaskID != b.vecTaskResult[i].strTaskID ||
            a.vecTaskResult[i].strTaskName != b.vecTaskResult[i].strTaskName ||
            !same(a.vecTaskResult[i].mapEventCount, b.vecTaskResult[i].mapEventCount))
            return false;
    return true;
}

[[maybe_unused]] void check(const BASupportEvents&) {}
[[maybe_unused]] void check(const BAResultByTime& r)
{
    for (const auto& bucket : r.vecTimeResult)
        checkCounts(bucket.mapEventCount);
}
[[maybe_unused]] void check(const BAResultByEventType& r)
{
    checkCounts(r.mapEventCount);
}
[[maybe_unused]] void check(const BAResultByTask& r)
{
    for (const auto& task : r.vecTaskResult)
        checkCounts(task.mapEventCount);
}

// A record that already holds data from an earlier answer.
const char* const kEarlier[] = {
    R"({"AnalysisResultCap":{"supportEventTypes":["a","b"],"maxTimeRangeDays":31,"timeSpanTypes":["day"]}})",
    R"({"CountByTimeResult":{"timeSpanType":"day","results":[{"time":"t","eventCount":[{"eventType":"x","count":1}]}]}})",
    R"({"CountByEventTypeResult":{"eventCount":[{"eventType":"x","count":5}]}})",
    R"({"CountByTaskResult":{"results":[{"taskID":"1","taskName":"n","eventCount":[{"eventType":"x","count":2}]}]}})",
};

template <class Record> void exercise(const std::string& text)
{
    const Record fresh(text);
    check(fresh);

    // Parse replaces the whole record: what an earlier answer left must not show through.
    Record reused(kEarlier[TRELVON_PARSER]);
    const bool read = reused.Parse(text);
    FUZZ_CHECK(same(reused, fresh));
    // A text that was not read leaves nothing.
    FUZZ_CHECK(read || same(reused, Record()));

    // And it reads the same text the same way every time.
    Record again;
    FUZZ_CHECK(again.Parse(text) == read);
    FUZZ_CHECK(same(again, fresh));

    if constexpr (!std::is_same_v<Record, BASupportEvents>) {
        // The fast reader and the reference reader never disagree on a text the fast one decides.
        Record reference;
        FUZZ_CHECK(detail::referenceRead(text, reference) == read);
        FUZZ_CHECK(same(reference, fresh));
        Record fast;
        if (detail::fastRead(text, fast)) {
            FUZZ_CHECK(read);
            FUZZ_CHECK(same(fast, reference));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = fuzz::text(data, size);
#if TRELVON_PARSER == 0
    exercise<BASupportEvents>(text);
#elif TRELVON_PARSER == 1
    exercise<BAResultByTime>(text);
#elif TRELVON_PARSER == 2
    exercise<BAResultByEventType>(text);
#else
    exercise<BAResultByTask>(text);
#endif
    return 0;
}
