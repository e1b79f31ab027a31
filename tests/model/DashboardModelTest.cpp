// The dashboard's presentation model built from result records: totals, bar order, the day grid,
// task rows and the trend against the previous period.
#include "EventDashboard/ui/DashboardModel.h"

#include "EventDashboard/catalogue/EventTypeCatalogue.h"
#include "Trelvon/BARecords.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <string>
#include <vector>

using EventDashboard::CDashboardModel;
using EventDashboard::CountTrend;

namespace {

// A fixed day keeps the expected dates constant. The builders below count back from it, and the
// literal label "2026-12-23" checked in ModelCases has to be changed together with it.
const QDate kToday(2026, 12, 23);

// Gives midnight of the wanted day as text with a fixed +01:00 offset, so dayText(0) is
// "2026-12-23T00:00:00+01:00". In UTC that moment is still 22 December, yet the cases expect the
// count under the 23rd: a bucket belongs to the date as written, not to the date after a zone
// conversion.
std::string dayText(int daysAgo)
{
    return kToday.addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd")).toStdString() +
           "T00:00:00+01:00";
}

SetupParameters record(const std::vector<std::string>& keys, bool is7Days = true)
{
    SetupParameters param;
    // The record holds its types as one text with a comma after each key, the last included:
    // {"linedetection", "parking"} becomes "linedetection,parking,". An empty list leaves the text
    // as the record was created.
    for (const std::string& key : keys)
        param.EventTypes += key + ",";
    param.Is7days = is7Days;
    param.ID = "device-1";
    return param;
}

// The first n keys of the catalogue, in its order.
std::vector<std::string> firstKeys(int n)
{
    // The catalogue table is indexed without a range check, so n must not exceed its number of
    // entries.
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i)
        keys.push_back(EventDashboard::eventTypeTable()[static_cast<size_t>(i)].key);
    return keys;
}

struct TypeRow
{
    std::string key;
    int64_t count;
};

struct TaskRow
{
    // The expected id is not stored here: it is the name with "-id" appended, as task() builds it.
    std::string name;
    int64_t total;
    // A type key, not a display name; empty when the task has a row but no selected type with a
    // count above zero.
    std::string mostFrequent;
};

// One set of search answers and what the model must make of it. The cases are filled by position,
// so adding or moving a field here means changing each initialiser in modelCases().
struct ModelCase
{
    const char* name;
    std::vector<std::string> selected;
    bool is7Days;
    Trelvon::BAResultByTime byTime;
    Trelvon::EventCountMap byType;
    std::vector<Trelvon::BAResultTask> tasks;
    // expected
    bool hasTypeCounts;
    // In the expected order of the bars, which differs from the order of selected: types with
    // events come first, by descending key text whatever their counts, then the types without
    // events in selection order.
    std::vector<TypeRow> bars;
    int64_t total;
    // Separate from hasTypeCounts because the answers by time and by type are independent: a case
    // can have bars and a total while its day grid stays empty.
    bool hasDayCounts;
    // (key index, day index from the oldest, count); every other cell is 0
    std::vector<std::tuple<size_t, size_t, int64_t>> cells;
    std::vector<TaskRow> taskRows;
};

// Turns pairs of (days before kToday, counts) into an answer by time. The pairs are neither sorted
// nor merged, so a case can hand over dates out of order, twice or from outside the period.
Trelvon::BAResultByTime days(std::vector<std::pair<int, Trelvon::EventCountMap>> buckets)
{
    Trelvon::BAResultByTime result;
    for (auto& [daysAgo, counts] : buckets) {
        Trelvon::BAResultEventType bucket;
        bucket.strTime = dayText(daysAgo);
        bucket.mapEventCount = counts;
        result.vecTimeResult.push_back(bucket);
    }
    return result;
}

// Derives the id from the name, so that a task "Gate" is found as "Gate-id" by the row checks and
// by the drill-down tests. Names within one case should therefore differ.
Trelvon::BAResultTask task(const std::string& name, const Trelvon::EventCountMap& counts)
{
    Trelvon::BAResultTask t;
    t.strTaskID = name + "-id";
    t.strTaskName = name;
    t.mapEventCount = counts;
    return t;
}

std::vector<ModelCase> modelCases()
{
    std::vector<ModelCase> cases;
    // With no answers at all, the selected types still get their bars, at zero and in selection
    // order, while both "has counts" flags stay false.
    cases.push_back({"Empty",
                     {"linedetection", "parking"},
                     true,
                     {},
                     {},
                     {},
                     false,
                     {{"linedetection", 0}, {"parking", 0}},
                     0,
                     false,
                     {},
                     {}});
    // "parking" is counted in all three answers but not selected, so its 9 must appear nowhere. In
    // a 7-day grid the column is 6 minus the days ago: the bucket of 6 days ago goes to column 0
    // and today's to column 6. The total is 2 + 5 = 7.
    cases.push_back({"OneType",
                     {"loitering"},
                     true,
                     days({{6, {{"loitering", 2}}}, {0, {{"loitering", 5}, {"parking", 9}}}}),
                     {{"loitering", 7}, {"parking", 9}},
                     {task("Gate", {{"loitering", 7}, {"parking", 9}})},
                     true,
                     {{"loitering", 7}},
                     7,
                     true,
                     {{0, 0, 2}, {0, 6, 5}},
                     {{"Gate", 7, "loitering"}}});
    {
        // Fifteen types: the reported ones in descending key text, the silent ones after.
        ModelCase c{"FifteenTypes", firstKeys(15), true, {}, {}, {}, true, {}, 0, true, {}, {}};
        Trelvon::EventCountMap counts;
        // Even positions get events and odd ones none: eight types with 100, 102 up to 114, which
        // makes a total of 856, and seven silent types. The counts all differ, so ordering by
        // count instead of by key would show up.
        for (int i = 0; i < 15; i += 2)
            counts[c.selected[static_cast<size_t>(i)]] = 100 + i;
        c.byType = counts;
        c.byTime = days({{3, counts}});
        std::vector<std::string> reported;
        for (const auto& entry : counts)
            reported.push_back(entry.first);
        // Sorting through reverse iterators puts the largest key text first. The counts play no
        // part in the order.
        std::sort(reported.rbegin(), reported.rend());
        for (const std::string& key : reported)
            c.bars.push_back({key, counts.at(key)});
        // The silent types keep the order in which they were selected; they are not sorted by key.
        for (int i = 1; i < 15; i += 2)
            c.bars.push_back({c.selected[static_cast<size_t>(i)], 0});
        for (int i = 0; i < 15; i += 2) {
            c.total += 100 + i;
            // The first index is the type's place in the selection, not its place among the bars.
            // The single bucket lies 3 days back, which is column 6 - 3 = 3.
            c.cells.emplace_back(static_cast<size_t>(i), 3, 100 + i);
        }
        cases.push_back(c);
    }
    // In a 31-day grid the column is 30 minus the days ago, so 30, 15 and 0 days ago go to columns
    // 0, 15 and 30. The count by type is 1 + 4 + 3 = 8, which leaves out the 99 and the 50 that
    // the grid must not show.
    cases.push_back({"ThirtyOneDays",
                     {"linedetection"},
                     false,
                     days({{30, {{"linedetection", 1}}},
                           {31, {{"linedetection", 99}}}, // before the period: not shown
                           {15, {{"linedetection", 4}}},
                           {15, {{"linedetection", 50}}}, // a second bucket of a date: not read
                           {0, {{"linedetection", 3}}}}),
                     {{"linedetection", 8}},
                     {},
                     true,
                     {{"linedetection", 8}},
                     8,
                     true,
                     {{0, 0, 1}, {0, 15, 4}, {0, 30, 3}},
                     {}});
    // A task gets a row as soon as its answer names a selected type, even with a count of 0.
    // "North gate" has 3 + 3 = 6, and its tie goes to "loitering", which is selected before
    // "parking". "Bag" totals 4, not 8, because "attendedBaggage" belongs to a type that is not
    // selected here. Without an answer by time the total of 2 still comes from the counts by type.
    cases.push_back(
        {"TiesAndTaskRows",
         {"linedetection", "loitering", "parking"},
         true,
         {},
         {{"parking", 2}},
         {task("North gate", {{"parking", 3}, {"loitering", 3}}), // tie: first key
          task("Only unselected", {{"getUp", 8}}),                // no row
          task("Empty", {}),                                      // no row
          task("All zero", {{"linedetection", 0}}),               // row, no type
          task("Bag", {{"attendedBaggage", 4}, {"linedetection", 4}})},
         true,
         {{"parking", 2}, {"linedetection", 0}, {"loitering", 0}},
         2,
         false,
         {},
         {{"North gate", 6, "loitering"}, {"All zero", 0, ""}, {"Bag", 4, "linedetection"}}});
    // "attendedBaggage" is Object Removal's second form: without row 8 selected it counts nowhere
    // (the total stays the sum of the bars and of the days) ...
    cases.push_back({"SecondFormWithoutObjectRemoval",
                     {"linedetection"},
                     true,
                     days({{6, {{"linedetection", 3}, {"attendedBaggage", 5}}}}),
                     {{"linedetection", 3}, {"attendedBaggage", 5}},
                     {task("Bag", {{"attendedBaggage", 5}})},
                     true,
                     {{"linedetection", 3}},
                     3,
                     true,
                     {{0, 0, 3}},
                     {}});
    // ... and with it selected it adds to row 8's bar, line and tasks.
    cases.push_back({"SecondFormCountsForObjectRemoval",
                     {"linedetection", "attendedBaggages"},
                     true,
                     days({{6, {{"attendedBaggages", 2}, {"attendedBaggage", 5}}},
                           {5, {{"linedetection", 1}}}}),
                     {{"linedetection", 1}, {"attendedBaggage", 5}, {"attendedBaggages", 2}},
                     {task("Bag", {{"attendedBaggage", 5}, {"linedetection", 1}})},
                     true,
                     {{"linedetection", 1}, {"attendedBaggages", 7}},
                     8,
                     true,
                     {{1, 0, 7}, {0, 1, 1}},
                     {{"Bag", 6, "attendedBaggages"}}});
    // Days without a bucket and a bucket without counts both read as 0. The buckets of 5, 4 and 1
    // days ago go to columns 1, 2 and 5, and a type absent from a bucket keeps 0 in that column.
    // "parking" leads because of its key text, not because 8 is more than 3.
    cases.push_back({"TypeMissingOnSomeDays",
                     {"linedetection", "parking"},
                     true,
                     days({{5, {{"linedetection", 2}}},
                           {4, {{"parking", 7}}},
                           {3, {}},
                           {1, {{"linedetection", 1}, {"parking", 1}}}}),
                     {{"linedetection", 3}, {"parking", 8}},
                     {},
                     true,
                     {{"parking", 8}, {"linedetection", 3}},
                     11,
                     true,
                     {{0, 1, 2}, {1, 2, 7}, {0, 5, 1}, {1, 5, 1}},
                     {}});
    return cases;
}

// Adds nothing to the base; TEST_P needs a fixture class of this name to attach the cases to.
class ModelCases : public ::testing::TestWithParam<ModelCase>
{
};

TEST_P(ModelCases, BuildsWhatTheViewShows)
{
    const ModelCase& c = GetParam();
    Trelvon::BAResultByEventType byType;
    byType.mapEventCount = c.byType;
    Trelvon::BAResultByTask byTask;
    byTask.vecTaskResult = c.tasks;
    const QDateTime fetched(kToday, QTime(9, 30));
    // The optional last argument, the counts of the previous period, is left out here, which is
    // why the trend at the end must be Unavailable.
    const CDashboardModel model = CDashboardModel::build(
        c.byTime, byType, byTask, record(c.selected, c.is7Days), kToday, fetched);

    // keys() keeps the order of the selection. The rows of the day grid follow it, while
    // typeRows() has an order of its own.
    EXPECT_EQ(model.keys(), c.selected);
    EXPECT_EQ(model.hasTypeCounts(), c.hasTypeCounts);
    // ASSERT rather than EXPECT: the loop below indexes typeRows() by the expected size, so a
    // shorter result must end the test here.
    ASSERT_EQ(model.typeRows().size(), c.bars.size());
    for (size_t i = 0; i < c.bars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model.typeRows()[i].key, c.bars[i].key);
        EXPECT_EQ(model.typeRows()[i].count, c.bars[i].count);
        EXPECT_EQ(model.typeRows()[i].name,
                  EventDashboard::getEventTypeName(QString::fromStdString(c.bars[i].key)));
    }
    EXPECT_EQ(model.total(), c.total);

    const int dayCount = c.is7Days ? 7 : 31;
    ASSERT_EQ(model.dayCount(), dayCount);
    // Today counts as one of the days, hence 1 - dayCount: 7 days run from 17 to 23 December, 31
    // days from 23 November.
    EXPECT_EQ(model.days().front(), kToday.addDays(1 - dayCount));
    EXPECT_EQ(model.days().back(), kToday);
    EXPECT_EQ(model.dayLabels().back(), QStringLiteral("2026-12-23"));
    EXPECT_EQ(model.hasDayCounts(), c.hasDayCounts);
    // Starts with zeros, one row per selected type and one column per day, so comparing whole
    // grids also catches a count that lands in a cell the case doesn't list.
    std::vector<std::vector<int64_t>> grid(c.selected.size(),
                                           std::vector<int64_t>(static_cast<size_t>(dayCount)));
    for (const auto& [key, day, count] : c.cells)
        grid[key][day] = count;
    EXPECT_EQ(model.dayGrid(), grid);

    ASSERT_EQ(model.taskRows().size(), c.taskRows.size());
    for (size_t i = 0; i < c.taskRows.size(); ++i) {
        SCOPED_TRACE(c.taskRows[i].name);
        EXPECT_EQ(model.taskRows()[i].name.toStdString(), c.taskRows[i].name);
        EXPECT_EQ(model.taskRows()[i].id, c.taskRows[i].name + "-id");
        EXPECT_EQ(model.taskRows()[i].total, c.taskRows[i].total);
        EXPECT_EQ(model.taskRows()[i].mostFrequentKey, c.taskRows[i].mostFrequent);
    }
    EXPECT_EQ(model.fetchTime(), fetched);
    EXPECT_EQ(model.deviceId(), "device-1");
    EXPECT_EQ(model.totalTrend().kind, CountTrend::Kind::Unavailable)
        << "no previous period was given";
}

// The case name becomes part of the test name. GoogleTest accepts letters, digits and underscores
// there and needs the names to be unique, so they can't contain spaces.
INSTANTIATE_TEST_SUITE_P(Results, ModelCases, ::testing::ValuesIn(modelCases()),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                             return std::string(info.param.name);
                         });

// Before any search the model takes the first fifteen catalogue types as selected. They have bars
// at zero, but the flags must still say that no counts were received.
TEST(DashboardModel, EmptyShowsTheDefaultTypesOverTheLastWeek)
{
    const CDashboardModel model = CDashboardModel::empty(kToday);
    EXPECT_EQ(model.keys(), firstKeys(15));
    EXPECT_EQ(model.typeRows().size(), 15u);
    EXPECT_EQ(model.total(), 0);
    EXPECT_EQ(model.dayCount(), 7);
    EXPECT_FALSE(model.hasTypeCounts());
    EXPECT_FALSE(model.hasDayCounts());
    EXPECT_TRUE(model.taskRows().empty());
}

TEST(DashboardModel, TotalPassesThirtyTwoBits)
{
    Trelvon::BAResultByEventType byType;
    byType.mapEventCount = {{"linedetection", 2147483647}, {"parking", 2147483647}};
    const CDashboardModel model = CDashboardModel::build(
        {}, byType, {}, record({"linedetection", "parking"}), kToday, QDateTime());
    // The sum is 4294967294, beyond a signed 32-bit integer. The int64_t factor makes the expected
    // value itself computed in 64 bits.
    EXPECT_EQ(model.total(), int64_t(2) * 2147483647);
}

// ---- Trend ------------------------------------------------------------------------------------

struct TrendCase
{
    const char* name;
    int64_t current;
    // No value and 0 are different cases: without a value the trend is Unavailable, while 0 gives
    // New if there are events now and NoChange if there are none.
    std::optional<int64_t> previous;
    CountTrend::Kind kind;
    // The size of the change relative to the previous count, without a sign; the direction is in
    // kind. From 200 to 50 it is 150 / 200, so 75 with Kind::Down. It is 0 for New, NoChange and
    // Unavailable.
    int percent;
    const char* text7;
};

class TrendCases : public ::testing::TestWithParam<TrendCase>
{
};

TEST_P(TrendCases, ChangeInWordsAndArrow)
{
    // The expected "29,900" needs a comma as the thousands separator, whatever the locale of the
    // machine. The default locale applies to the whole process.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const TrendCase& c = GetParam();
    const CountTrend trend = CountTrend::of(c.current, c.previous);
    EXPECT_EQ(trend.kind, c.kind);
    EXPECT_EQ(trend.percent, c.percent);
    EXPECT_EQ(trend.text(7), QString::fromUtf8(c.text7));
}

// A change that would round to 0 still shows as 1 %: one event more on 100000 is 0.001 %. That
// keeps a small change apart from "no change". GoneToZero is an ordinary fall of 100 %, whereas
// growth from 0 has no percentage and reads "new".
INSTANTIATE_TEST_SUITE_P(
    Counts, TrendCases,
    ::testing::Values(
        TrendCase{"Up", 112, 100, CountTrend::Kind::Up, 12, "▲ 12 % vs the same time 7 days earlier"},
        TrendCase{"Down", 50, 200, CountTrend::Kind::Down, 75, "▼ 75 % vs the same time 7 days earlier"},
        TrendCase{"RoundsHalfUp", 1005, 1000, CountTrend::Kind::Up, 1, "▲ 1 % vs the same time 7 days earlier"},
        TrendCase{"TinyChangeIsNeverZeroPercent", 100001, 100000, CountTrend::Kind::Up, 1,
                  "▲ 1 % vs the same time 7 days earlier"},
        TrendCase{"ThousandsSeparated", 30000, 100, CountTrend::Kind::Up, 29900,
                  "▲ 29,900 % vs the same time 7 days earlier"},
        TrendCase{"New", 5, 0, CountTrend::Kind::New, 0, "new"},
        TrendCase{"GoneToZero", 0, 8, CountTrend::Kind::Down, 100, "▼ 100 % vs the same time 7 days earlier"},
        TrendCase{"NoChange", 9, 9, CountTrend::Kind::NoChange, 0, "no change"},
        TrendCase{"BothZero", 0, 0, CountTrend::Kind::NoChange, 0, "no change"},
        TrendCase{"Unavailable", 9, std::nullopt, CountTrend::Kind::Unavailable, 0,
                  "trend unavailable"}),
    [](const ::testing::TestParamInfo<TrendCase>& info) { return std::string(info.param.name); });

TEST(DashboardModel, TrendOfTheTotalAndOfEveryTypeAgainstThePreviousPeriod)
{
    Trelvon::BAResultByEventType byType;
    byType.mapEventCount = {{"linedetection", 30}, {"parking", 10}, {"getUp", 500}};
    Trelvon::BAResultByEventType previous;
    // "loitering" had events before and none now; "getUp" is not selected and counts nowhere.
    previous.mapEventCount = {{"linedetection", 20}, {"loitering", 4}, {"getUp", 1}};
    const CDashboardModel model =
        CDashboardModel::build({}, byType, {}, record({"linedetection", "loitering", "parking"}),
                               kToday, QDateTime(), &previous);

    // 30 + 10; the 500 of "getUp" is left out.
    EXPECT_EQ(model.total(), 40);
    EXPECT_EQ(model.totalTrend().kind, CountTrend::Kind::Up);
    // 20 + 4. A type that has no events now still belongs to the previous total; without
    // "loitering" the comparison would be with 20 and give 100 %. The change is 16 / 24, about
    // 66.7 %, which rounds to 67.
    EXPECT_EQ(model.totalTrend().previous, 24);
    EXPECT_EQ(model.totalTrend().percent, 67);

    struct Expected
    {
        std::string key;
        CountTrend::Kind kind;
        int64_t previous;
    };
    // In bar order: "parking" before "linedetection" by descending key text, then "loitering",
    // which has no events now. "parking" is missing from the previous answer, which counts as 0
    // and so gives New, not Unavailable.
    const std::vector<Expected> expected = {{"parking", CountTrend::Kind::New, 0},
                                            {"linedetection", CountTrend::Kind::Up, 20},
                                            {"loitering", CountTrend::Kind::Down, 4}};
    ASSERT_EQ(model.typeRows().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(model.typeRows()[i].key, expected[i].key);
        EXPECT_EQ(model.typeRows()[i].trend.kind, expected[i].kind);
        EXPECT_EQ(model.typeRows()[i].trend.previous, expected[i].previous);
    }
}

} // namespace

// The rule of an unusual day against the same weekday of the four weeks before: low below a
// tenth of their median, high above twice the most of them and at least 10 more; nothing without
// events in those weeks.
TEST(UsualRangeRule, LowAndHighAgainstTheFourWeeksBefore)
{
    using EventDashboard::UsualRange;
    struct Case
    {
        const char* name;
        int64_t total;
        std::vector<int64_t> weeks;
        UsualRange::Mark mark;
        // Whether there is something to compare with. It is false for fewer than four weeks and
        // for weeks that are all zero, and the mark is then None however large the total is.
        bool known;
    };
    // Both limits are strict. With a median of 100, 9 is low and 10 is not; with a most of 110,
    // 220 is still usual and 221 is high. On the quiet day 7 is above twice 3 but less than 3 +
    // 10, so the margin of ten keeps it unmarked.
    const Case cases[] = {
        {"5 % of usual", 5, {100, 100, 100, 100}, UsualRange::Mark::Low, true},
        {"just below a tenth", 9, {90, 100, 100, 110}, UsualRange::Mark::Low, true},
        {"a tenth is usual enough", 10, {100, 100, 100, 100}, UsualRange::Mark::None, true},
        {"300 % of usual", 300, {100, 100, 100, 100}, UsualRange::Mark::High, true},
        {"twice the most is not yet high", 220, {80, 100, 100, 110}, UsualRange::Mark::None, true},
        {"above twice the most", 221, {80, 100, 100, 110}, UsualRange::Mark::High, true},
        {"a few events more on a quiet day", 7, {2, 2, 3, 3}, UsualRange::Mark::None, true},
        {"weeks without events", 500, {0, 0, 0, 0}, UsualRange::Mark::None, false},
        {"fewer than four weeks read", 0, {100, 100, 100}, UsualRange::Mark::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UsualRange range = CDashboardModel::usualRange(c.total, c.weeks);
        EXPECT_EQ(range.mark, c.mark);
        EXPECT_EQ(range.known, c.known);
    }
    // The weeks are given unsorted on purpose of the check: low and high are the least and the
    // most of them, and usual is their median, for four values the mean of the middle two, (90 +
    // 100) / 2 = 95.
    const UsualRange range = CDashboardModel::usualRange(50, {80, 120, 100, 90});
    EXPECT_EQ(range.low, 80);
    EXPECT_EQ(range.high, 120);
    EXPECT_EQ(range.usual, 95);
}

// ---- Drill-down -------------------------------------------------------------------------------

namespace {

using EventDashboard::DashboardFilter;

// Three selected types; the tasks of drillTasks.
CDashboardModel drillModel(const std::vector<Trelvon::BAResultTask>& tasks)
{
    const std::vector<std::string> keys = firstKeys(3);
    Trelvon::BAResultByEventType byType;
    // These are the sums of drillTasks() per type: 2 + 6 + 2 = 10, 5 + 2 = 7 and 3. Keep them in
    // step when a task there changes. The cut-count test passes other tasks and doesn't look at
    // these numbers.
    byType.mapEventCount = {{keys[0], 10}, {keys[1], 7}, {keys[2], 3}};
    Trelvon::BAResultByTask byTask;
    byTask.vecTaskResult = tasks;
    return CDashboardModel::build(Trelvon::BAResultByTime(), byType, byTask, record(keys), kToday,
                                  QDateTime(kToday, QTime(10, 0)));
}

// Five tasks: one counts only an unselected type, one has zero counts besides its one count.
std::vector<Trelvon::BAResultTask> drillTasks()
{
    // One key more than drillModel() selects, so keys[3] is a valid catalogue type outside the
    // selection.
    const std::vector<std::string> keys = firstKeys(4);
    return {task("Gate", {{keys[0], 2}, {keys[1], 5}}),
            task("Lobby", {{keys[0], 6}, {keys[2], 3}}),
            task("Yard", {{keys[3], 9}}), // an unselected type only: no row
            task("Dock", {{keys[0], 2}, {keys[1], 0}, {keys[2], 0}}),
            task("Roof", {{keys[1], 2}})};
}

struct OfTypeCase
{
    const char* name;
    // An index instead of the key text keeps the cases independent of which types stand first in
    // the catalogue.
    int key; // index into firstKeys(3)
    std::vector<std::pair<std::string, int64_t>> rows;
};

class TaskRowsOfType : public ::testing::TestWithParam<OfTypeCase>
{
};

TEST_P(TaskRowsOfType, CountsOfThatTypeMostFirst)
{
    const OfTypeCase& c = GetParam();
    const CDashboardModel model = drillModel(drillTasks());
    std::vector<std::pair<std::string, int64_t>> got;
    // In these rows total is the count of the asked type alone, not the task's sum: "Gate" shows 2
    // for the first type although it counted 7.
    for (const auto& row : model.taskRowsOfType(firstKeys(3)[static_cast<size_t>(c.key)]))
        got.emplace_back(row.name.toStdString(), row.total);
    EXPECT_EQ(got, c.rows);
}

// A count of 0 is treated like a missing type: "Dock" lists the second and third types with 0 and
// has no row under either.
INSTANTIATE_TEST_SUITE_P(
    DrillDown, TaskRowsOfType,
    ::testing::Values(
        // Equal counts keep the tasks' order; tasks without that type have no row.
        OfTypeCase{"first", 0, {{"Lobby", 6}, {"Gate", 2}, {"Dock", 2}}},
        OfTypeCase{"second", 1, {{"Gate", 5}, {"Roof", 2}}},
        OfTypeCase{"third", 2, {{"Lobby", 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrillDown, ATasksCountsPerTypeFollowTheBars)
{
    const CDashboardModel model = drillModel(drillTasks());
    const std::vector<std::string> keys = firstKeys(3);
    // A task is looked up by its id, not by its name.
    const auto rows = model.typeRowsOfTask("Lobby-id");
    // The task's rows cover the same types as the bars, in the same order, so the two can be
    // matched by index. For "Lobby" the second type is absent from its counts and still has a row,
    // with 0.
    ASSERT_EQ(rows.size(), model.typeRows().size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].key, model.typeRows()[i].key);
        const int64_t expected = rows[i].key == keys[0] ? 6 : rows[i].key == keys[2] ? 3 : 0;
        EXPECT_EQ(rows[i].count, expected) << rows[i].key;
        // Previous counts are compared per type and not per task, so a task's rows have no trend.
        EXPECT_EQ(rows[i].trend.kind, CountTrend::Kind::Unavailable);
    }
    EXPECT_TRUE(model.typeRowsOfTask("Yard-id").empty()); // it counted nothing selected
    EXPECT_TRUE(model.typeRowsOfTask("nowhere").empty());
}

TEST(DrillDown, ACutCountStaysMarkedInTheFilteredRows)
{
    const std::vector<std::string> keys = firstKeys(3);
    // A count equal to kClampedCount marks a number that was cut. The mark belongs to a single
    // task and type: the second type of the same task, with 1, must stay unmarked in both views.
    const CDashboardModel model =
        drillModel({task("Gate", {{keys[0], EventDashboard::kClampedCount}, {keys[1], 1}})});
    const auto ofType = model.taskRowsOfType(keys[0]);
    ASSERT_EQ(ofType.size(), 1u);
    EXPECT_TRUE(ofType[0].clamped);
    EXPECT_FALSE(model.taskRowsOfType(keys[1])[0].clamped);
    for (const auto& row : model.typeRowsOfTask("Gate-id"))
        EXPECT_EQ(row.clamped, row.key == keys[0]) << row.key;
}

struct KeptCase
{
    const char* name;
    DashboardFilter filter;
    // Whether the filter survives. If it doesn't, kept() returns a default DashboardFilter, that
    // is, no filter.
    bool kept;
};

class FilterAfterANewSearch : public ::testing::TestWithParam<KeptCase>
{
};

TEST_P(FilterAfterANewSearch, StaysWhileItsTypeOrTaskIsThere)
{
    const KeptCase& c = GetParam();
    const CDashboardModel model = drillModel(drillTasks());
    const DashboardFilter kept = model.kept(c.filter);
    EXPECT_EQ(kept, c.kept ? c.filter : DashboardFilter());
    // The name is empty exactly for the filters that kept() drops, so a filter that stays has a
    // name to show.
    EXPECT_EQ(model.filterName(c.filter).isEmpty(), !c.kept);
}

// "Yard" is among the tasks of the answer but has no row, because it counted an unselected type;
// its filter is dropped just like that of a task that isn't there at all. An empty filter stays
// empty and has no name.
INSTANTIATE_TEST_SUITE_P(
    DrillDown, FilterAfterANewSearch,
    ::testing::Values(KeptCase{"selectedType", DashboardFilter::ofType(firstKeys(3)[1]), true},
                      KeptCase{"typeNoLongerSelected", DashboardFilter::ofType(firstKeys(4)[3]),
                               false},
                      KeptCase{"task", DashboardFilter::ofTask("Gate-id"), true},
                      KeptCase{"taskWithoutSelectedCounts", DashboardFilter::ofTask("Yard-id"),
                               false},
                      KeptCase{"goneTask", DashboardFilter::ofTask("Attic-id"), false},
                      KeptCase{"none", DashboardFilter(), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrillDown, TheTasksNameNamesItsFilter)
{
    const CDashboardModel model = drillModel(drillTasks());
    EXPECT_EQ(model.filterName(DashboardFilter::ofTask("Roof-id")), QStringLiteral("Roof"));
    // keyNames() runs parallel to the selection, so its first entry names the first selected key,
    // wherever that type's bar stands.
    EXPECT_EQ(model.filterName(DashboardFilter::ofType(firstKeys(3)[0])),
              model.keyNames().at(0));
}

} // namespace
