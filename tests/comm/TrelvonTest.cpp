// Trelvon's request bodies and answer parsers against the reading rules of the device protocol.
#include "Trelvon/AnswerReaders.h"
#include "Trelvon/BARecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using Trelvon::EventCountMap;

namespace {

// Counts are held as 32-bit values, so these two limits stand in the expected maps both for
// answers beyond the range and for answers that hit a limit exactly.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// ---- eventCount rules, read through the count by event type -----------------------------------

struct CountCase
{
    // Becomes the last part of the test's name, where googletest takes letters, digits and
    // underscores and wants no name twice in the suite.
    std::string name;
    std::string text; // the whole answer
    // An empty map stands both for an answer that holds no usable count and for one that could not
    // be read. These cases do not tell the two apart; ParseSaysWhetherTheAnswerWasRead does, by
    // the return value of Parse.
    EventCountMap expected;
};

// The argument is pasted in as raw JSON, neither quoted nor checked, so a case can put null, an
// object or a broken list where the array belongs. With "[]" the result is
// {"CountByEventTypeResult":{"eventCount":[]}}.
std::string byEventType(const std::string& eventCountJson)
{
    return R"({"CountByEventTypeResult":{"eventCount":)" + eventCountJson + "}}";
}

// Each case wraps its list with byEventType, or spells out the whole text where the root or the
// end of the document is what it varies. The expected maps are written with their keys in order
// for reading only; the comparison is between maps.
std::vector<CountCase> countCases()
{
    // Fractions are cut toward zero, so 12.9 gives 12 and -3.7 gives -3. Counts of a repeated type
    // are added and the sum is clamped as well: 2147483000 + 1000 is 2147484000, above 2147483647,
    // and reads as kMax. An unusable entry costs just itself, while a syntax error anywhere, even
    // after complete entries, costs the whole map.
    return {
        {"Normal",
         byEventType(
             R"([{"eventType":"linedetection","count":120},{"eventType":"attendedBaggage","count":4}])"),
         {{"attendedBaggage", 4}, {"linedetection", 120}}},
        {"EmptyList", byEventType("[]"), {}},
        {"FractionTruncated",
         byEventType(R"([{"eventType":"a","count":12.9},{"eventType":"b","count":-3.7}])"),
         {{"a", 12}, {"b", -3}}},
        {"AboveInt32Clamped",
         byEventType(
             R"([{"eventType":"a","count":5000000000},{"eventType":"b","count":-5000000000}])"),
         {{"a", kMax}, {"b", kMin}}},
        {"HugeDoubleClamped",
         byEventType(R"([{"eventType":"a","count":1e20},{"eventType":"b","count":-1e20}])"),
         {{"a", kMax}, {"b", kMin}}},
        {"AboveInt64Clamped",
         byEventType(R"([{"eventType":"a","count":18446744073709551615}])"),
         {{"a", kMax}}},
        {"HundredThousandDigitsClamped",
         byEventType(R"([{"eventType":"a","count":)" + std::string(100000, '9') +
                     R"(},{"eventType":"b","count":-)" + std::string(100000, '7') +
                     R"(},{"eventType":"c","count":1e400},{"eventType":"d","count":5}])"),
         {{"a", kMax}, {"b", kMin}, {"c", kMax}, {"d", 5}}},
        {"Int32LimitsKept",
         byEventType(
             R"([{"eventType":"a","count":2147483647},{"eventType":"b","count":-2147483648}])"),
         {{"a", kMax}, {"b", kMin}}},
        {"NonNumberCountSkipped",
         byEventType(
             R"([{"eventType":"a","count":"12"},{"eventType":"b","count":null},{"eventType":"c","count":true},)"
             R"({"eventType":"d","count":[1]},{"eventType":"e"},{"eventType":"f","count":2}])"),
         {{"f", 2}}},
        {"DuplicatesAdd",
         byEventType(
             R"([{"eventType":"a","count":3},{"eventType":"b","count":1},{"eventType":"a","count":4}])"),
         {{"a", 7}, {"b", 1}}},
        // Keys in ascending order take a shortcut; a repeat or a key out of order after them must
        // not.
        {"InKeyOrderThenRepeatOfTheLast",
         byEventType(
             R"([{"eventType":"a","count":1},{"eventType":"b","count":2},{"eventType":"b","count":3}])"),
         {{"a", 1}, {"b", 5}}},
        {"InKeyOrderThenEarlierKeys",
         byEventType(
             R"([{"eventType":"a","count":1},{"eventType":"c","count":3},{"eventType":"a","count":4},)"
             R"({"eventType":"b","count":2},{"eventType":"d","count":5}])"),
         {{"a", 5}, {"b", 2}, {"c", 3}, {"d", 5}}},
        {"DuplicatesClampHigh",
         byEventType(R"([{"eventType":"a","count":2147483000},{"eventType":"a","count":1000}])"),
         {{"a", kMax}}},
        {"DuplicatesClampLow",
         byEventType(R"([{"eventType":"a","count":-2147483000},{"eventType":"a","count":-1000}])"),
         {{"a", kMin}}},
        {"MissingOrNonStringEventTypeSkipped",
         byEventType(
             R"([{"count":5},{"eventType":7,"count":5},{"eventType":null,"count":5},{"eventType":"ok","count":1}])"),
         {{"ok", 1}}},
        {"EmptyEventTypeSkipped",
         byEventType(R"([{"eventType":"","count":5},{"eventType":"x","count":1}])"),
         {{"x", 1}}},
        {"NonObjectEntriesSkipped",
         byEventType(R"([1,"a",null,[],{"eventType":"x","count":1}])"),
         {{"x", 1}}},
        {"UnknownFieldsIgnored",
         byEventType(R"([{"eventType":"x","extra":{"deep":[1,2]},"count":9,"unit":"n"}])"),
         {{"x", 9}}},
        {"EscapedKeyDecoded",
         byEventType(R"([{"eventType":"caf\u00e9 \"q\"","count":1}])"),
         {{"caf\xc3\xa9 \"q\"", 1}}},
        {"EventCountNotArray", byEventType(R"({"eventType":"a","count":1})"), {}},
        {"EventCountNull", byEventType("null"), {}},
        {"EventCountMissing", R"({"CountByEventTypeResult":{}})", {}},
        {"RootMissing",
         R"({"CountByTimeResult":{"eventCount":[{"eventType":"a","count":1}]}})",
         {}},
        {"RootNotObject", R"({"CountByEventTypeResult":[{"eventType":"a","count":1}]})", {}},
        {"TopLevelArray", R"([{"CountByEventTypeResult":{}}])", {}},
        {"Malformed",
         R"({"CountByEventTypeResult":{"eventCount":[{"eventType":"a","count":1},]}})",
         {}},
        {"Truncated",
         R"({"CountByEventTypeResult":{"eventCount":[{"eventType":"a","count":1},{"eventTy)",
         {}},
        {"TrailingGarbage", byEventType(R"([{"eventType":"a","count":1}])") + "xyz", {}},
        {"TwoDocuments", byEventType(R"([{"eventType":"a","count":1}])") + "{}", {}},
        {"EmptyText", "", {}},
        {"NotJson", "<html>500</html>", {}},
    };
}

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// CountCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.name;
}

// Holds no state; it ties the parameter type to the suite, so that GetParam in the test below
// returns a CountCase.
class EventCountRules : public ::testing::TestWithParam<CountCase>
{
};

TEST_P(EventCountRules, ParseFollowsReadingRules)
{
    const CountCase& c = GetParam();
    // The constructor and Parse on a used record are two ways to the same reading, and each case
    // goes through both.
    Trelvon::BAResultByEventType constructed(c.text);
    EXPECT_EQ(constructed.mapEventCount, c.expected);

    // Parse replaces an earlier answer completely, also when the new one is unreadable.
    Trelvon::BAResultByEventType reused(byEventType(R"([{"eventType":"old","count":1}])"));
    // Proves that the old count really was there. Otherwise a case that expects an empty map would
    // pass without showing that Parse clears anything.
    ASSERT_EQ(reused.mapEventCount.size(), 1u);
    reused.Parse(c.text);
    EXPECT_EQ(reused.mapEventCount, c.expected);
}

// Runs the test above once for each element of countCases. Without this instantiation the
// parameterized test would have no cases.
INSTANTIATE_TEST_SUITE_P(Trelvon, EventCountRules, ::testing::ValuesIn(countCases()),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                             return info.param.name;
                         });

// ---- count by time ----------------------------------------------------------------------------

TEST(TrelvonByTime, BucketsInOrderWithTheirCounts)
{
    // The times are deliberately not ascending, 2 March before 1 March, so a reader that sorted
    // the buckets would fail. The line breaks and indentation inside the raw string are part of
    // the JSON text and count as plain whitespace there.
    const std::string text = R"({"CountByTimeResult":{"timeSpanType":"day","results":[
      {"time":"2024-03-02T00:00:00+08:00","eventCount":[{"eventType":"linedetection","count":12},
                                                        {"eventType":"loitering","count":3}]},
      {"time":"2024-03-01T00:00:00+08:00","eventCount":[]},
      7,
      {"eventCount":[{"eventType":"x","count":1}]},
      {"time":"2024-03-03T00:00:00+08:00","eventCount":"none"}]}})";
    Trelvon::BAResultByTime r(text);
    EXPECT_EQ(r.strTimeSpanType, "day");
    // Stops the test on a wrong size, because the lines below index up to 3 and would read past
    // the end of a shorter vector. The list has five elements and the bare 7 gives no bucket.
    ASSERT_EQ(r.vecTimeResult.size(),
              4u); // the non-object element is skipped, the rest kept in order
    EXPECT_EQ(r.vecTimeResult[0].strTime, "2024-03-02T00:00:00+08:00");
    EXPECT_EQ(r.vecTimeResult[0].mapEventCount,
              (EventCountMap{{"linedetection", 12}, {"loitering", 3}}));
    EXPECT_EQ(r.vecTimeResult[1].strTime, "2024-03-01T00:00:00+08:00");
    EXPECT_TRUE(r.vecTimeResult[1].mapEventCount.empty());
    // A bucket without a time is kept with an empty text, and its counts are still read.
    EXPECT_EQ(r.vecTimeResult[2].strTime, "");
    EXPECT_EQ(r.vecTimeResult[2].mapEventCount, (EventCountMap{{"x", 1}}));
    EXPECT_EQ(r.vecTimeResult[3].strTime, "2024-03-03T00:00:00+08:00");
    // An eventCount of the wrong type, here a string, empties the counts of its own bucket and
    // leaves the bucket and its time in place.
    EXPECT_TRUE(r.vecTimeResult[3].mapEventCount.empty());
}

TEST(TrelvonByTime, UnreadableContainersGiveEmptyRecord)
{
    // The first three texts are well-formed JSON with the list absent or of another type. The
    // malformed one holds a complete bucket but lacks the two closing braces, so even a bucket
    // that was read in full must not survive.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"results missing", R"({"CountByTimeResult":{"timeSpanType":"day"}})"},
        {"results object", R"({"CountByTimeResult":{"results":{"time":"x"}}})"},
        {"results string", R"({"CountByTimeResult":{"results":"[]"}})"},
        {"malformed", R"({"CountByTimeResult":{"results":[{"time":"x","eventCount":[]}])"},
        {"empty text", ""},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // Starts from a record that already holds a bucket, so that the empty result after Parse
        // shows the old one was removed, not merely that nothing was added.
        Trelvon::BAResultByTime r(R"({"CountByTimeResult":{"results":[{"time":"old"}]}})");
        r.Parse(text);
        EXPECT_TRUE(r.vecTimeResult.empty());
    }
}

// ---- count by task ----------------------------------------------------------------------------

TEST(TrelvonByTask, TasksWithNamesAndCounts)
{
    // Four elements, of which "junk" gives no task. The first task lists loitering twice, 3 and
    // 2.5, which must come out as 5, and the last has its name before its ID, since the order of
    // members carries no meaning.
    const std::string text = R"({"CountByTaskResult":{"results":[
      {"taskID":"7f3c","taskName":"North gate","eventCount":[{"eventType":"loitering","count":3},
                                                              {"eventType":"loitering","count":2.5}]},
      {"taskID":42,"taskName":"Warehouse aisle 3"},
      "junk",
      {"taskName":"","taskID":"b","eventCount":[{"eventType":"","count":1}]}]}})";
    Trelvon::BAResultByTask r(text);
    ASSERT_EQ(r.vecTaskResult.size(), 3u);
    EXPECT_EQ(r.vecTaskResult[0].strTaskID, "7f3c");
    EXPECT_EQ(r.vecTaskResult[0].strTaskName, "North gate");
    EXPECT_EQ(r.vecTaskResult[0].mapEventCount, (EventCountMap{{"loitering", 5}}));
    EXPECT_EQ(r.vecTaskResult[1].strTaskID, ""); // a non-string ID reads as empty
    EXPECT_EQ(r.vecTaskResult[1].strTaskName, "Warehouse aisle 3");
    EXPECT_TRUE(r.vecTaskResult[1].mapEventCount.empty());
    EXPECT_EQ(r.vecTaskResult[2].strTaskID, "b");
    // The one entry has an empty event type and is dropped, but the task itself stays in the list
    // with no counts.
    EXPECT_TRUE(r.vecTaskResult[2].mapEventCount.empty());
}

// Tasks share one block of counts (each ends where the next begins) and one key table: members
// in any order, tasks without counts between and after others, key lists that change and come
// back, a repeated list with a duplicate in it. Both readers are held to the same tasks.
struct TaskListCase
{
    std::string name;
    // Only the JSON array; the test puts the root object around it.
    std::string results; // the results list
    // Plain tasks, each with a map of its own, so the expectation does not depend on the shared
    // storage that is being tested.
    std::vector<Trelvon::BAResultTask> expected;
};

// Each case aims at one way in which sharing storage between tasks could go wrong, such as counts
// landing in the neighbouring task or a key being taken for the one at the same place in the task
// before. A new case must be a text the fast reader decides itself, as the test asserts that.
std::vector<TaskListCase> taskListCases()
{
    return {
        {"CountsBeforeTheTexts",
         R"([{"eventCount":[{"eventType":"b","count":2},{"eventType":"a","count":1}],"taskName":"N","taskID":"1"},)"
         R"({"eventCount":[{"eventType":"b","count":4},{"eventType":"a","count":3}],"taskID":"2","taskName":"M"}])",
         {{"1", "N", {{"a", 1}, {"b", 2}}}, {"2", "M", {{"a", 3}, {"b", 4}}}}},
        {"EmptyTasksBetweenAndAfter",
         R"([{"taskID":"1"},{"taskID":"2","eventCount":[{"eventType":"a","count":1}]},)"
         R"({"taskID":"3","eventCount":[]},{"taskID":"4","eventCount":[{"eventType":"a","count":2}]},)"
         R"({"taskID":"5","eventCount":[{"eventType":"","count":9}]}])",
         {{"1", "", {}}, {"2", "", {{"a", 1}}}, {"3", "", {}}, {"4", "", {{"a", 2}}}, {"5", "", {}}}},
        {"KeyListsChangeAndComeBack",
         R"([{"taskID":"1","eventCount":[{"eventType":"unattendedBaggage","count":1},{"eventType":"a","count":2}]},)"
         R"({"taskID":"2","eventCount":[{"eventType":"c","count":3},{"eventType":"unattendedBaggage","count":4}]},)"
         R"({"taskID":"3","eventCount":[{"eventType":"unattendedBaggage","count":5},{"eventType":"a","count":6}]},)"
         R"({"taskID":"4","eventCount":[{"eventType":"a","count":7}]}])",
         {{"1", "", {{"a", 2}, {"unattendedBaggage", 1}}},
          {"2", "", {{"c", 3}, {"unattendedBaggage", 4}}},
          {"3", "", {{"a", 6}, {"unattendedBaggage", 5}}},
          {"4", "", {{"a", 7}}}}},
        {"RepeatedListWithADuplicate",
         R"([{"taskID":"1","eventCount":[{"eventType":"b","count":1},{"eventType":"a","count":2},{"eventType":"b","count":3}]},)"
         R"({"taskID":"2","eventCount":[{"eventType":"b","count":2147483647},{"eventType":"a","count":5},{"eventType":"b","count":1}]},)"
         R"({"taskID":"3","eventCount":[{"eventType":"b","count":1},{"eventType":"a","count":2}]}])",
         {{"1", "", {{"a", 2}, {"b", 4}}}, {"2", "", {{"a", 5}, {"b", kMax}}}, {"3", "", {{"a", 2}, {"b", 1}}}}},
        {"KeysLikeTheListBefore", // longer, escaped, shorter and with a control character
         R"([{"taskID":"1","eventCount":[{"eventType":"ab","count":1},{"eventType":"cd","count":2}]},)"
         R"({"taskID":"2","eventCount":[{"eventType":"abc","count":3},{"eventType":"c\u0064","count":4}]},)"
         R"({"taskID":"3","eventCount":[{"eventType":"a","count":5},{"eventType":"cd","count":6}]},)"
         R"({"taskID":"4","eventCount":[{"eventType":"ab\u0001","count":7},{"eventType":"cd","count":8}]}])",
         {{"1", "", {{"ab", 1}, {"cd", 2}}},
          {"2", "", {{"abc", 3}, {"cd", 4}}},
          {"3", "", {{"a", 5}, {"cd", 6}}},
          {"4", "", {{"ab\xEF\xBF\xBD", 7}, {"cd", 8}}}}},
        {"LongTextsAndEscapes",
         R"([{"taskID":"a-very-long-task-identifier-0001","taskName":"Gate \u00e9 \"north\"",)"
         R"("eventCount":[{"eventType":"unattended\u0042aggage","count":1}]}])",
         {{"a-very-long-task-identifier-0001", "Gate \xC3\xA9 \"north\"", {{"unattendedBaggage", 1}}}}},
    };
}

// Same purpose as the printer for CountCase: a failure shows the case by name instead of by bytes.
void PrintTo(const TaskListCase& c, std::ostream* os)
{
    *os << c.name;
}

class TaskListLayout : public ::testing::TestWithParam<TaskListCase>
{
};

// Compares task by task and field by field, so a failure names the field and, through the streamed
// index, the task. It returns void because the fatal ASSERT macros need that.
void expectTasks(const Trelvon::BATaskList& got, const std::vector<Trelvon::BAResultTask>& expected)
{
    // A fatal failure here leaves this helper only, which keeps the loop from indexing past the
    // end of a shorter list. The calling test still goes on with its next check.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].strTaskID, expected[i].strTaskID) << i;
        EXPECT_EQ(got[i].strTaskName, expected[i].strTaskName) << i;
        EXPECT_EQ(got[i].mapEventCount, expected[i].mapEventCount) << i;
    }
}

TEST_P(TaskListLayout, BothReadersGiveTheTasks)
{
    const std::string text = R"({"CountByTaskResult":{"results":)" + GetParam().results + "}}";
    Trelvon::BAResultByTask fast;
    // Must be true for the case to mean anything: the expectations below are to hold for what the
    // fast reader itself produced.
    ASSERT_TRUE(Trelvon::detail::fastRead(text, fast)) << "the fast reader decides this text";
    expectTasks(fast.vecTaskResult, GetParam().expected);
    // Read into a fresh record and held to the same expected tasks, so a difference between the
    // two readers shows up as a failure of one of them.
    Trelvon::BAResultByTask reference;
    ASSERT_TRUE(Trelvon::detail::referenceRead(text, reference));
    expectTasks(reference.vecTaskResult, GetParam().expected);
    // A list built from the plain tasks is the same list.
    EXPECT_EQ(Trelvon::BATaskList(GetParam().expected), fast.vecTaskResult);
}

INSTANTIATE_TEST_SUITE_P(Trelvon, TaskListLayout, ::testing::ValuesIn(taskListCases()),
                         [](const auto& info) { return info.param.name; });

TEST(TrelvonTaskList, LookupsCopiesAndKeyComparisons)
{
    // The key sets are chosen for the comparisons below: tasks 1 and 3 share a and c with
    // different counts, task 2 has none, and task 4 has as many keys as task 1 but b in place of
    // c.
    Trelvon::BATaskList list{{"1", "A", {{"a", 1}, {"c", 3}}},
                             {"2", "B", {}},
                             {"3", "C", {{"a", 4}, {"c", 5}}},
                             {"4", "D", {{"a", 4}, {"b", 5}}}};
    const Trelvon::BATaskCounts first = list[0].mapEventCount;
    EXPECT_EQ(first.at("c"), 3);
    EXPECT_EQ(first.count("b"), 0u);
    // A missing key throws, as with std::map, and count just above reports 0 for it, so looking up
    // an absent type does not add it.
    EXPECT_THROW(first.at("b"), std::out_of_range);
    EXPECT_EQ(list[2].mapEventCount.find("a")->second, 4);
    EXPECT_TRUE(list[1].mapEventCount.empty());
    EXPECT_EQ(list.keyCount(), 3u); // a, c, b once each

    // Same keys: tasks 1 and 3 of the list, and task 1 against another list's copy of it.
    EXPECT_TRUE(first.sameKeysAs(list[2].mapEventCount));
    // Both have two keys and share a, so neither the number of keys nor the first one is enough to
    // call them the same.
    EXPECT_FALSE(first.sameKeysAs(list[3].mapEventCount));
    EXPECT_FALSE(first.sameKeysAs(list[1].mapEventCount));
    // Here c is met before a, the reverse of the first list. Equal key sets must therefore be
    // recognised across lists by the key texts, not by the position at which each list first met
    // them.
    Trelvon::BATaskList other{{"9", "", {{"c", 0}}}, {"1", "A", {{"a", 1}, {"c", 3}}}};
    EXPECT_TRUE(other[1].mapEventCount.sameKeysAs(first));
    // A subset is not the same set: c alone against a and c.
    EXPECT_FALSE(other[0].mapEventCount.sameKeysAs(first));

    // A copy is a list of its own: what is appended to it does not show in the original.
    Trelvon::BATaskList copy = list;
    // The appended task comes from a different list with its own keys, so its key c has to be
    // carried over into this one. The next line adds a plain task with a key that neither list
    // had.
    copy.append(other[0]);
    copy.push_back({"5", "E", {{"zzz", 7}}});
    ASSERT_EQ(copy.size(), 6u);
    EXPECT_EQ(copy[4].mapEventCount, (EventCountMap{{"c", 0}}));
    EXPECT_EQ(copy[5].mapEventCount, (EventCountMap{{"zzz", 7}}));
    // A task that was there before the two additions still has its own keys and counts, although
    // the storage behind the list has grown.
    EXPECT_EQ(copy[3].mapEventCount, (EventCountMap{{"a", 4}, {"b", 5}}));
    EXPECT_EQ(list.size(), 4u);
    // Still a, c and b; zzz went into the copy alone.
    EXPECT_EQ(list.keyCount(), 3u);
    EXPECT_NE(copy, list);
    // toTask gives back a plain task, whose counts compare as an ordinary map.
    EXPECT_EQ(list[3].toTask().mapEventCount, (EventCountMap{{"a", 4}, {"b", 5}}));
}

// Builds one answer with twenty thousand tasks whose ID, name and count all derive from the index,
// so a task that is lost, doubled or shifted shows up at the places probed.
TEST(TrelvonByTask, LargeAnswerKeepsEveryTask)
{
    std::string text = R"({"CountByTaskResult":{"results":[)";
    const int tasks = 20000;
    for (int i = 0; i < tasks; ++i) {
        // The comma goes before every task but the first. One after the last task would make the
        // text malformed and leave the record empty.
        if (i)
            text += ',';
        text += R"({"taskID":"id)" + std::to_string(i) + R"(","taskName":"Task )" +
                std::to_string(i) + R"(","eventCount":[{"eventType":"a","count":)" +
                std::to_string(i) + R"(},{"eventType":"b","count":1}]})";
    }
    text += "]}}";
    Trelvon::BAResultByTask r(text);
    ASSERT_EQ(r.vecTaskResult.size(), static_cast<size_t>(tasks));
    // Name and count are checked at the same index in the middle of the list; if texts and counts
    // drifted apart, one of the two would no longer say 12345.
    EXPECT_EQ(r.vecTaskResult[12345].strTaskName, "Task 12345");
    EXPECT_EQ(r.vecTaskResult[12345].mapEventCount.at("a"), 12345);
    EXPECT_EQ(r.vecTaskResult.back().strTaskID, "id19999");
}

// A hostile answer nested far deeper than any real one must not exhaust the stack.
TEST(TrelvonRobustness, DeepNestingGivesEmptyRecord)
{
    // A parser that used one stack frame for each level would need two million of them here.
    const size_t depth = 2000000;
    std::string open(depth, '['), close(depth, ']');
    // The brackets balance, so this text is well-formed JSON and depth is the one reason to refuse
    // it.
    const std::string inResults = R"({"CountByTaskResult":{"results":)" + open + close + "}}";
    EXPECT_TRUE(Trelvon::BAResultByTask(inResults).vecTaskResult.empty());
    EXPECT_TRUE(Trelvon::BAResultByTask(open).vecTaskResult.empty()); // unterminated as well
}

// Parse says whether the text was read: well-formed JSON no deeper than an answer can be, whatever
// it holds. What it could not read leaves the record empty.
TEST(TrelvonRobustness, ParseSaysWhetherTheAnswerWasRead)
{
    // Gives well-formed arrays nested to the given depth, the outermost counting as 1: nested(2)
    // is [[]]. A negative depth would turn into a huge size in the cast.
    const auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '[') +
               std::string(static_cast<size_t>(depth), ']');
    };
    const std::string deepest = nested(Trelvon::kMaxAnswerDepth);
    const std::string tooDeep = nested(Trelvon::kMaxAnswerDepth + 1);
    // The text under the root member (depth 2) that reaches exactly the limit, and one beyond.
    const auto underRoot = [&](const char* root, int depth) {
        // The outer object and the one under the root member take two levels, so the arrays get
        // depth - 2 and the whole text is exactly `depth` deep. It needs a depth of at least 2.
        return std::string(R"({")") + root + R"(":{"x":)" + nested(depth - 2) + "}}";
    };
    struct Case
    {
        const char* name;
        std::string text;
        // The expected return value of Parse for all four record types, whichever root the text
        // has.
        bool read;
    };
    // OtherRoot and the top-level array count as read although they hold nothing for these
    // records: the result speaks of the JSON, not of its content. The Truncated text is cut after
    // 30 characters, which falls inside the member name eventCount, just after {"ev.
    const std::vector<Case> cases = {
        {"Answer", byEventType(R"([{"eventType":"a","count":1}])"), true},
        {"OtherRoot", R"({"Other":{}})", true},
        {"TopLevelArray", "[1]", true},
        {"DeepestAllowed", deepest, true},
        {"DeepestAllowedInAnswer", underRoot("CountByTaskResult", Trelvon::kMaxAnswerDepth), true},
        {"TooDeep", tooDeep, false},
        {"TooDeepInAnswer", underRoot("CountByTaskResult", Trelvon::kMaxAnswerDepth + 1), false},
        {"Malformed", R"({"CountByTaskResult":{"results":[}})", false},
        {"Truncated", byEventType(R"([{"eventType":"a","count":1}])").substr(0, 30), false},
        {"TrailingGarbage", R"({"a":1} x)", false},
        {"EmptyText", "", false},
    };
    const std::string earlier = R"({"AnalysisResultCap":{"supportEventTypes":["old"]}})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Trelvon::BAResultByTime().Parse(c.text), c.read);
        EXPECT_EQ(Trelvon::BAResultByEventType().Parse(c.text), c.read);
        EXPECT_EQ(Trelvon::BAResultByTask().Parse(c.text), c.read);
        // Filled anew for each case, so that the check for an empty list after a refused text
        // starts from a list holding "old".
        Trelvon::BASupportEvents events(earlier);
        EXPECT_EQ(events.Parse(c.text), c.read);
        if (!c.read) {
            EXPECT_TRUE(events.vecSupportEvents.empty());
        }
    }
}

TEST(TrelvonRobustness, EmbeddedNulAndInvalidUtf8DoNotBreakParsing)
{
    // The escape \u0000 and raw bytes that are not UTF-8 (the parser does not validate encoding).
    std::string text =
        byEventType(std::string(R"([{"eventType":"a\u0000b","count":1},{"eventType":")") +
                    "\xff\xfe" + R"(","count":2}])");
    Trelvon::BAResultByEventType r(text);
    // The literal is split before b because a hex escape takes in every hex digit that follows,
    // and b is one; joined, \xBDb would be a single escape out of range. The bytes FF FE come
    // through as they are.
    EXPECT_EQ(r.mapEventCount, (EventCountMap{{"a\xEF\xBF\xBD" "b", 1}, {"\xff\xfe", 2}}));
    // Just the NUL was replaced; passing on bytes that are not UTF-8 does not count as cleaning a
    // text.
    EXPECT_EQ(r.nCleanedTexts, 1u);
}

// Names and IDs reach tables, logs and CSV files: NUL, escapes, line breaks and DEL become U+FFFD
// and the record counts the texts that had one.
TEST(TrelvonRobustness, ControlCharactersInNamesAndIdsAreReplaced)
{
    // The three UTF-8 bytes of U+FFFD, kept apart so that the expected texts below can be joined
    // without a letter or digit running into the hex escape.
    const std::string r = "\xEF\xBF\xBD";
    const std::string text =
        R"({"CountByTaskResult":{"results":[)"
        R"({"taskID":"cam\u00001","taskName":"Gate\u001b[31m red","eventCount":[{"eventType":"x\ny","count":1}]},)"
        R"({"taskID":"cam-2","taskName":"Line\r\nforged\u007f","eventCount":[]},)"
        R"({"taskID":"cam-3","taskName":"Süd\tHalle","eventCount":[]},)"
        R"({"taskID":"cam-4","taskName":"plain","eventCount":[]}]}})";
    Trelvon::BAResultByTask tasks(text);
    ASSERT_EQ(tasks.vecTaskResult.size(), 4u);
    EXPECT_EQ(tasks.vecTaskResult[0].strTaskID, "cam" + r + "1");
    EXPECT_EQ(tasks.vecTaskResult[0].strTaskName, "Gate" + r + "[31m red");
    EXPECT_EQ(tasks.vecTaskResult[0].mapEventCount, (EventCountMap{{"x" + r + "y", 1}}));
    // Each control character gets its own replacement, so the CR LF pair becomes two and is not
    // merged into one.
    EXPECT_EQ(tasks.vecTaskResult[1].strTaskName, "Line" + r + r + "forged" + r);
    EXPECT_EQ(tasks.vecTaskResult[2].strTaskName, "Süd" + r + "Halle");
    EXPECT_EQ(tasks.vecTaskResult[3].strTaskName, "plain");
    // Texts are counted, not characters: the ID and name of the first task, its event type, and
    // the names of the second and third tasks make five, although the second name alone had three
    // characters replaced.
    EXPECT_EQ(tasks.nCleanedTexts, 5u);

    Trelvon::BAResultByTime byTime(
        R"({"CountByTimeResult":{"timeSpanType":"day","results":[{"time":"2026\u0000","eventCount":[]}]}})");
    ASSERT_EQ(byTime.vecTimeResult.size(), 1u);
    EXPECT_EQ(byTime.vecTimeResult[0].strTime, "2026" + r);
    EXPECT_EQ(byTime.nCleanedTexts, 1u);
}

// A count of a hundred thousand digits is clamped in every answer, the rest of it read.
TEST(TrelvonRobustness, HugeCountsAreClampedNotUnreadable)
{
    const std::string huge(100000, '9');
    Trelvon::BAResultByTask tasks(
        R"({"CountByTaskResult":{"results":[{"taskID":"a","taskName":"A","eventCount":[{"eventType":"x","count":)" +
        huge + R"(}]},{"taskID":"b","taskName":"B","eventCount":[{"eventType":"x","count":3}]}]}})");
    ASSERT_EQ(tasks.vecTaskResult.size(), 2u);
    EXPECT_EQ(tasks.vecTaskResult[0].mapEventCount, (EventCountMap{{"x", kMax}}));
    EXPECT_EQ(tasks.vecTaskResult[1].mapEventCount, (EventCountMap{{"x", 3}}));

    Trelvon::BASupportEvents caps(
        R"({"AnalysisResultCap":{"supportEventTypes":["a","b\u0000"],"maxTimeRangeDays":-)" + huge +
        "}}");
    // The same text parsed again into the filled record must report success and, as the list below
    // shows, replace the two event types instead of adding two more.
    EXPECT_TRUE(caps.Parse(R"({"AnalysisResultCap":{"supportEventTypes":["a","b\u0000"],"maxTimeRangeDays":-)" + huge + "}}"));
    // The minus sign stands before the hundred thousand nines, so the value clamps at the lower
    // limit. Clamping thus applies to this number too, not just to event counts.
    EXPECT_EQ(caps.iMaxTimeRangeDays, kMin);
    EXPECT_EQ(caps.vecSupportEvents, (std::vector<std::string>{"a", "b\xEF\xBF\xBD"}));

    // Still malformed: a number cut off is not a count.
    EXPECT_FALSE(Trelvon::BAResultByTask().Parse(
        R"({"CountByTaskResult":{"results":[{"taskID":"a","eventCount":[{"eventType":"x","count":)" +
        huge + "e"));
}

// ---- capabilities -----------------------------------------------------------------------------

TEST(TrelvonSupportEvents, StringsInOrderOthersSkipped)
{
    // The order of the answer is kept and a repeated string stays, so b, a, b comes out as given;
    // values of other types and the empty string are left out. In the last text but one a closing
    // brace is missing, and both strings are lost with it. The first case must stay first, because
    // the checks after the loop use it again.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {R"({"AnalysisResultCap":{"supportEventTypes":["linedetection","fielddetection","PeopleCounting"],"maxTimeRangeDays":31,"timeSpanTypes":["day"]}})",
         {"linedetection", "fielddetection", "PeopleCounting"}},
        {R"({"AnalysisResultCap":{"supportEventTypes":["b",1,null,"a",{"x":1},"","b"]}})",
         {"b", "a", "b"}},
        {R"({"AnalysisResultCap":{"supportEventTypes":[]}})", {}},
        {R"({"AnalysisResultCap":{"supportEventTypes":"linedetection"}})", {}},
        {R"({"AnalysisResultCap":{}})", {}},
        {R"({"supportEventTypes":["a"]})", {}},
        {R"({"AnalysisResultCap":{"supportEventTypes":["a","b"]})", {}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        // These cases have no names, so the text itself identifies the one that fails.
        SCOPED_TRACE(text);
        EXPECT_EQ(Trelvon::BASupportEvents(text).vecSupportEvents, expected);
    }
    Trelvon::BASupportEvents caps(cases[0].first);
    EXPECT_EQ(caps.iMaxTimeRangeDays, 31);
    EXPECT_EQ(caps.vecTimeSpanTypes, (std::vector<std::string>{"day"}));
}

// ---- request bodies ---------------------------------------------------------------------------

TEST(TrelvonMake, BodiesOfTheProtocol)
{
    Trelvon::BADescriptionByTime byTime;
    byTime.startTime = "2024-03-01T00:00:00+08:00";
    byTime.endTime = "2024-03-07T16:20:00+08:00";
    Trelvon::BADescriptionByEventType byType;
    byType.startTime = byTime.startTime;
    byType.endTime = byTime.endTime;
    Trelvon::BADescriptionByTask byTask;
    byTask.startTime = byTime.startTime;
    byTask.endTime = byTime.endTime;

    // The body is compared character by character, so member order and the absence of spaces are
    // fixed as well. timeSpanType was not set above; "day" is what the description carries by
    // default.
    EXPECT_EQ(byTime.Make(), R"({"CountByTimeCond":{"startTime":"2024-03-01T00:00:00+08:00",)"
                             R"("endTime":"2024-03-07T16:20:00+08:00","timeSpanType":"day"}})");
    EXPECT_EQ(byType.Make(), R"({"CountByEventTypeCond":{"startTime":"2024-03-01T00:00:00+08:00",)"
                             R"("endTime":"2024-03-07T16:20:00+08:00"}})");
    EXPECT_EQ(byTask.Make(), R"({"CountByTaskCond":{"startTime":"2024-03-01T00:00:00+08:00",)"
                             R"("endTime":"2024-03-07T16:20:00+08:00"}})");
    // Times that were not set are written as empty strings; the members are not left out.
    EXPECT_EQ(Trelvon::BADescriptionByTask().Make(),
              R"({"CountByTaskCond":{"startTime":"","endTime":""}})");
}

TEST(TrelvonMake, StringsAreEscaped)
{
    Trelvon::BADescriptionByEventType d;
    d.startTime = "a\"b\\c\r\n\x01";
    // The length is passed because a string built from the bare literal would end at the NUL and
    // lose the y.
    d.endTime = std::string("x\0y", 3);
    EXPECT_EQ(d.Make(),
              R"({"CountByEventTypeCond":{"startTime":"a\"b\\c\r\n\u0001","endTime":"x\u0000y"}})");
}

} // namespace
