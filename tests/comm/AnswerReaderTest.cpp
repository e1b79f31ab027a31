// The answer reader's corner rules: a member named twice, lists whose keys run together alike.
#include "Trelvon/BARecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Trelvon::EventCountMap;

namespace {

// One row of the table: a whole answer as JSON text and the map that must be left after parsing
// it. The name only labels a failure.
struct TwiceCase
{
    const char* name;
    std::string text;
    EventCountMap expected; // of the count by event type
};

} // namespace

// A member named twice reads as its first: a later one is ignored even when it would be readable.
TEST(AnswerReader, MemberNamedTwiceReadsAsTheFirst)
{
    // The rows repeat a member at each level in turn, from a field of one list entry out to the
    // root object. In the second row the first count is the string "x": the entry for "a" is
    // dropped instead of falling back to the later 9, "b" is still read, and the parse as a whole
    // still succeeds.
    const std::vector<TwiceCase> cases = {
        {"count",
         R"({"CountByEventTypeResult":{"eventCount":[{"eventType":"a","count":3,"count":9}]}})",
         {{"a", 3}}},
        {"count first unreadable",
         R"({"CountByEventTypeResult":{"eventCount":[{"eventType":"a","count":"x","count":9},)"
         R"({"eventType":"b","count":1}]}})",
         {{"b", 1}}},
        {"eventType",
         R"({"CountByEventTypeResult":{"eventCount":[{"eventType":"a","eventType":"b","count":2}]}})",
         {{"a", 2}}},
        {"eventCount",
         R"({"CountByEventTypeResult":{"eventCount":[{"eventType":"a","count":1}],)"
         R"("eventCount":[{"eventType":"b","count":5}]}})",
         {{"a", 1}}},
        {"root",
         R"({"CountByEventTypeResult":{"eventCount":[{"eventType":"a","count":1}]},)"
         R"("CountByEventTypeResult":{"eventCount":[{"eventType":"b","count":5}]}})",
         {{"a", 1}}},
    };
    for (const TwiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh result for each row, so that no map can hold entries left by an earlier row.
        Trelvon::BAResultByEventType r;
        EXPECT_TRUE(r.Parse(c.text));
        EXPECT_EQ(r.mapEventCount, c.expected);
    }

    Trelvon::BAResultByTask tasks;
    // The empty eventCount list matters here too: a task without any counts must still give one
    // entry.
    ASSERT_TRUE(tasks.Parse(R"({"CountByTaskResult":{"results":[{"taskID":"t1","taskID":"t2",)"
                            R"("taskName":"North","taskName":"South","eventCount":[]}]}})"));
    // Fatal on a mismatch, because the lines below index the first element.
    ASSERT_EQ(tasks.vecTaskResult.size(), 1u);
    EXPECT_EQ(tasks.vecTaskResult[0].strTaskID, "t1");
    EXPECT_EQ(tasks.vecTaskResult[0].strTaskName, "North");

    Trelvon::BAResultByTime days;
    // Two levels in one text: timeSpanType stands beside the results list, time inside one of its
    // entries.
    ASSERT_TRUE(days.Parse(R"({"CountByTimeResult":{"timeSpanType":"day","timeSpanType":"hour",)"
                           R"("results":[{"time":"d1","time":"d2","eventCount":[]}]}})"));
    EXPECT_EQ(days.strTimeSpanType, "day");
    ASSERT_EQ(days.vecTimeResult.size(), 1u);
    EXPECT_EQ(days.vecTimeResult[0].strTime, "d1");
}

// Neighbouring lists with the same counts whose keys run together alike ("ab","c" and "a","bc")
// are different lists: each bucket and each task keeps its own.
TEST(AnswerReader, ListsWhoseKeysRunTogetherAlikeKeepTheirOwnCounts)
{
    // Joined, the keys of all three lists read "abc" and the counts are 1 then 2, so only the
    // boundary between the keys tells them apart.
    const std::string first = R"([{"eventType":"ab","count":1},{"eventType":"c","count":2}])";
    const std::string second = R"([{"eventType":"a","count":1},{"eventType":"bc","count":2}])";
    const std::string empty = R"([{"eventType":"","count":1},{"eventType":"abc","count":2}])";
    // The entry with the empty event type is left out, so the third list yields "abc" with 2 and
    // nothing for its count of 1.
    const EventCountMap firstMap{{"ab", 1}, {"c", 2}}, secondMap{{"a", 1}, {"bc", 2}},
        emptyMap{{"abc", 2}};

    Trelvon::BAResultByTime days;
    // The fourth bucket repeats the first list after two look-alikes, so a list seen before must
    // still give its own map.
    ASSERT_TRUE(days.Parse(R"({"CountByTimeResult":{"results":[{"time":"d1","eventCount":)" +
                           first + R"(},{"time":"d2","eventCount":)" + second +
                           R"(},{"time":"d3","eventCount":)" + empty +
                           R"(},{"time":"d4","eventCount":)" + first + "}]}}"));
    ASSERT_EQ(days.vecTimeResult.size(), 4u);
    EXPECT_EQ(days.vecTimeResult[0].mapEventCount, firstMap);
    EXPECT_EQ(days.vecTimeResult[1].mapEventCount, secondMap);
    EXPECT_EQ(days.vecTimeResult[2].mapEventCount, emptyMap);
    EXPECT_EQ(days.vecTimeResult[3].mapEventCount, firstMap);

    Trelvon::BAResultByTask tasks;
    // The same look-alike pair inside tasks, which are parsed into a different record type. The
    // entries carry no taskName, and the parse must succeed without it.
    ASSERT_TRUE(tasks.Parse(R"({"CountByTaskResult":{"results":[{"taskID":"t1","eventCount":)" +
                            first + R"(},{"taskID":"t2","eventCount":)" + second + "}]}}"));
    ASSERT_EQ(tasks.vecTaskResult.size(), 2u);
    EXPECT_EQ(tasks.vecTaskResult[0].mapEventCount, firstMap);
    EXPECT_EQ(tasks.vecTaskResult[1].mapEventCount, secondMap);
}
