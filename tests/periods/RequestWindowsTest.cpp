// A long period split into windows a device accepts, and the windows' answers merged back.
#include "ScopedTimeZone.h"

#include "EventDashboard/logical/RequestWindows.h"
#include "Trelvon/BARecords.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using EventDashboard::mergeWindow;
using EventDashboard::splitIntoWindows;
using EventDashboard::TimeRange;
using EventDashboard::windowTimeTexts;

namespace {

// Its clock changes make some 31-day windows an hour shorter or longer than 31 times 24 hours,
// which the cases below depend on.
const char* const kBerlin = "Europe/Berlin";
// What a device accepts between a request's first and last second.
constexpr qint64 kMaxSpanSeconds = 31 * 86400 + 3600;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A bad text is
// reported, and the test goes on with an invalid time.
QDateTime at(const char* text)
{
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    EXPECT_TRUE(t.isValid()) << text;
    return t;
}

// Read in the zone of the moment, so call it only after ScopedTz is in place.
QDateTime midnight(const QDate& d)
{
    return QDateTime(d, QTime(0, 0), Qt::LocalTime);
}

// Does not check the text; the caller has to test isValid() before it relies on the result.
QDateTime fromText(const std::string& text)
{
    return QDateTime::fromString(QString::fromStdString(text), Qt::ISODate);
}

// The expected windowDays are local calendar days per window, in order, with a day that is only
// begun counted as one: 5 March to 14:30 on the 11th gives 7.
struct SplitCase
{
    const char* label;
    const char* start;
    const char* end;
    int maxTimeRangeDays; // as the device names it
    std::vector<int> windowDays;
};

class WindowSplit : public ::testing::TestWithParam<SplitCase>
{
};

// Checks the day counts first, then that the windows join without gap or overlap, and last that
// the texts sent for them keep to the device's limit.
TEST_P(WindowSplit, CoversThePeriodInAcceptedWindows)
{
    ScopedTz tz(kBerlin);
    const SplitCase& c = GetParam();
    const TimeRange range{at(c.start), at(c.end)};
    const auto windows = splitIntoWindows(range, c.maxTimeRangeDays);
    std::vector<int> dayCounts;
    for (const TimeRange& w : windows)
        dayCounts.push_back(w.dayCount());
    EXPECT_EQ(dayCounts, c.windowDays);
    // Has to stop the test here, since front() and back() of an empty vector are undefined.
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.front().start, range.start);
    EXPECT_EQ(windows.back().end, range.end);
    for (size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        // Each window ends exactly where the next one starts, and the seam lies on a local
        // midnight so that no day is divided. The conversion is needed because a start may carry a
        // fixed offset instead of local time.
        if (i > 0) {
            EXPECT_EQ(windows[i - 1].end, windows[i].start);
            EXPECT_EQ(windows[i].start.toLocalTime().time(), QTime(0, 0));
        }
        // As the device reads the texts: both ends counted, no second in two windows.
        const auto texts = windowTimeTexts(windows[i]);
        const QDateTime first = fromText(texts.start);
        const QDateTime last = fromText(texts.end);
        ASSERT_TRUE(first.isValid() && last.isValid()) << texts.start << " " << texts.end;
        // October 2026 comes closest: 31 days and one extra hour, less the excluded last second,
        // are 2,681,999 seconds against 2,682,000 allowed.
        EXPECT_LE(first.secsTo(last), kMaxSpanSeconds);
        EXPECT_GE(first.secsTo(last), 0);
        if (i + 1 < windows.size()) {
            // The texts include both ends, so neighbouring windows must be one second apart: 0
            // would count a second twice and 2 would lose one.
            EXPECT_EQ(last.secsTo(fromText(windowTimeTexts(windows[i + 1]).start)), 1);
        }
    }
}

// A limit of 0 and one of 60 both lead to windows of at most 31 days, while 7 is kept. In the noon
// case, 10 March counts as a day, so the first window runs to midnight of 10 April and leaves 10
// days.
INSTANTIATE_TEST_SUITE_P(
    Periods, WindowSplit,
    ::testing::Values(
        SplitCase{"last7Days", "2026-03-05T00:00:00+01:00", "2026-03-11T14:30:15+01:00", 31, {7}},
        SplitCase{"exactly31Days", "2026-03-01T00:00:00+01:00", "2026-04-01T00:00:00+02:00", 31,
                  {31}},
        SplitCase{"last90Days", "2025-12-12T00:00:00+01:00", "2026-03-11T14:30:15+01:00", 31,
                  {31, 31, 28}},
        // 345 local days: eleven windows of 31 and one of 4.
        SplitCase{"last12Months",
                  "2025-04-01T00:00:00+02:00",
                  "2026-03-11T14:30:15+01:00",
                  31,
                  {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 4}},
        // October's 31 days hold the 25-hour day: still within the device's hour of slack.
        SplitCase{"across winter time", "2026-10-01T00:00:00+02:00", "2026-11-15T00:00:00+01:00", 0,
                  {31, 14}},
        SplitCase{"deviceOfSevenDays", "2026-03-01T00:00:00+01:00", "2026-03-20T00:00:00+01:00", 7,
                  {7, 7, 5}},
        SplitCase{"deviceOfMoreThan31", "2026-01-01T00:00:00+01:00", "2026-03-01T00:00:00+01:00", 60,
                  {31, 28}},
        // A zoomed stretch from noon: the first window ends at a midnight.
        SplitCase{"fromNoon", "2026-03-10T12:00:00+01:00", "2026-04-20T00:00:00+02:00", 31, {31, 10}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) {
        // gtest accepts only letters, digits and underscores in a parameterised test's name, so
        // the blanks of "across winter time" have to go.
        std::string name = info.param.label;
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name;
    });

// The parameterised tests run under the name Periods/WindowSplit, so this plain test of the same
// name forms a suite of its own.
TEST(WindowSplit, AnEmptyOrInvalidPeriodHasNone)
{
    ScopedTz tz(kBerlin);
    // Equal ends, an end before its start and an invalid start each give an empty list rather than
    // one empty window.
    const QDateTime t = at("2026-03-11T00:00:00+01:00");
    EXPECT_TRUE(splitIntoWindows({t, t}, 31).empty());
    EXPECT_TRUE(splitIntoWindows({t, t.addSecs(-1)}, 31).empty());
    EXPECT_TRUE(splitIntoWindows({QDateTime(), t}, 31).empty());
}

TEST(WindowTexts, TheEndIsTheLastSecondBeforeIt)
{
    ScopedTz tz(kBerlin);
    struct Case
    {
        QDateTime start, end;
        const char* startText;
        const char* endText;
    };
    // A whole second, so the milliseconds added or taken off below alone decide how each end is
    // rounded.
    const QDateTime now = at("2026-03-11T14:30:15+01:00");
    const Case cases[] = {
        {midnight(QDate(2026, 3, 1)), midnight(QDate(2026, 4, 1)), "2026-03-01T00:00:00+01:00",
         "2026-03-31T23:59:59+02:00"},
        // Now, inside a second: that second is asked for, as far as the device has it.
        {midnight(QDate(2026, 3, 11)), now.addMSecs(400), "2026-03-11T00:00:00+01:00",
         "2026-03-11T14:30:15+01:00"},
        {midnight(QDate(2026, 3, 11)), now, "2026-03-11T00:00:00+01:00", "2026-03-11T14:30:14+01:00"},
        // A start inside a second begins with the next whole one.
        {now.addMSecs(-600), now.addSecs(60), "2026-03-11T14:30:15+01:00",
         "2026-03-11T14:31:14+01:00"},
    };
    // Both ends behave as if rounded up to a whole second, with one second then taken off the end.
    // An end of 15.4 gives 16 - 1 = 15, an end of 15.0 gives 14, and a start of 14.4 gives 15.
    for (const Case& c : cases) {
        const auto texts = windowTimeTexts({c.start, c.end});
        EXPECT_EQ(texts.start, c.startText);
        EXPECT_EQ(texts.end, c.endText);
    }
}

TEST(WindowMerge, CountsPerTypeAreSummedAndClamped)
{
    Trelvon::BAResultByEventType total;
    Trelvon::BAResultByEventType a;
    // Five below the limit, so the 10 that the next window adds would overflow a 32-bit count; the
    // sum has to stop at INT32_MAX.
    a.mapEventCount = {{"linedetection", 3}, {"parking", INT32_MAX - 5}};
    a.nCleanedTexts = 1;
    Trelvon::BAResultByEventType b;
    b.mapEventCount = {{"attendedBaggage", 1}, {"linedetection", 4}, {"parking", 10}};
    Trelvon::BAResultByEventType c; // a window without events
    Trelvon::BAResultByEventType d;
    d.mapEventCount = {{"zone", 2}, {"linedetection", 1}};
    d.nCleanedTexts = 2;
    for (const auto* w : {&a, &b, &c, &d})
        mergeWindow(total, *w);
    const Trelvon::EventCountMap expected{
        {"attendedBaggage", 1}, {"linedetection", 8}, {"parking", INT32_MAX}, {"zone", 2}};
    EXPECT_EQ(total.mapEventCount, expected);
    // "attendedBaggage" arrives in the second window but sorts before the keys already merged, so
    // simply appending new types would break this order.
    EXPECT_TRUE(total.mapEventCount.sortedAndUnique());
    EXPECT_EQ(total.nCleanedTexts, 3u);
}

TEST(WindowMerge, TasksAreMatchedByIdInFirstSeenOrderWithTheirLatestName)
{
    Trelvon::BAResultByTask total;
    Trelvon::BAResultByTask w1;
    // The tasks come as t1 and t3, then t2 and t1 again, so the total must keep t1, t3, t2:
    // neither sorted by ID nor in the order of the latest window.
    w1.vecTaskResult = {{"t1", "North gate", {{"loitering", 2}}},
                        {"t3", "Dock", {{"parking", 1}}}};
    Trelvon::BAResultByTask w2;
    w2.vecTaskResult = {{"t2", "Lobby", {{"loitering", 5}}},
                        {"t1", "North gate (new)", {{"loitering", 1}, {"parking", 7}}}};
    Trelvon::BAResultByTask w3;
    // An empty name must not replace a known one: t3 stays "Dock" while its count still grows from
    // 1 to 5.
    w3.vecTaskResult = {{"t3", "", {{"parking", 4}}}}; // a name the device left empty
    for (const auto* w : {&w1, &w2, &w3})
        mergeWindow(total, *w);
    ASSERT_EQ(total.vecTaskResult.size(), 3u);
    EXPECT_EQ(total.vecTaskResult[0].strTaskID, "t1");
    EXPECT_EQ(total.vecTaskResult[0].strTaskName, "North gate (new)");
    EXPECT_EQ(total.vecTaskResult[0].mapEventCount,
              (Trelvon::EventCountMap{{"loitering", 3}, {"parking", 7}}));
    EXPECT_EQ(total.vecTaskResult[1].strTaskID, "t3");
    EXPECT_EQ(total.vecTaskResult[1].strTaskName, "Dock");
    EXPECT_EQ(total.vecTaskResult[1].mapEventCount, (Trelvon::EventCountMap{{"parking", 5}}));
    EXPECT_EQ(total.vecTaskResult[2].strTaskID, "t2");
}

TEST(WindowMerge, ManyTasksOverManyWindows)
{
    // Short IDs live inside their strings: merging must not keep views of IDs that moved.
    constexpr int kTasks = 5000;
    Trelvon::BAResultByTask total;
    // Each window starts 100 tasks later than the one before, so each merge both finds known tasks
    // and appends 100 new ones, and the total's vector keeps growing. The last window ends with
    // task 6199, hence 6200 in all.
    for (int w = 0; w < 13; ++w) {
        Trelvon::BAResultByTask window;
        for (int t = w * 100; t < kTasks + w * 100; ++t)
            window.vecTaskResult.push_back({"t" + std::to_string(t), "n", {{"a", 1}}});
        mergeWindow(total, window);
    }
    ASSERT_EQ(total.vecTaskResult.size(), static_cast<size_t>(kTasks + 1200));
    // New tasks appear in rising order, so first-seen order puts task t at index t.
    for (size_t i = 0; i < total.vecTaskResult.size(); ++i) {
        const int t = static_cast<int>(i);
        // Task t is in the windows w with w*100 <= t < kTasks + w*100.
        int expected = 0;
        // Task 150 is in windows 0 and 1 and expects 2, task 3000 is in all 13, and task 5000 is
        // missing only from window 0 and expects 12.
        for (int w = 0; w < 13; ++w)
            expected += (w * 100 <= t && t < kTasks + w * 100) ? 1 : 0;
        ASSERT_EQ(total.vecTaskResult[i].strTaskID, "t" + std::to_string(t));
        ASSERT_EQ(total.vecTaskResult[i].mapEventCount.at("a"), expected) << t;
    }
}

TEST(WindowMerge, BucketsFollowEachOtherAndADayCutByTwoWindowsIsOne)
{
    Trelvon::BAResultByTime total;
    Trelvon::BAResultByTime w1;
    w1.strTimeSpanType = "day";
    w1.vecTimeResult = {{"2026-03-30T00:00:00+02:00", {{"a", 1}}},
                        {"2026-03-31T00:00:00+02:00", {{"a", 2}}}};
    Trelvon::BAResultByTime w2;
    w2.strTimeSpanType = "day";
    w2.vecTimeResult = {{"2026-04-01T00:00:00+02:00", {}}, {"2026-04-02T00:00:00+02:00", {{"b", 1}}}};
    // A window from noon of the 2nd (a zoom) answers the 2nd once more.
    Trelvon::BAResultByTime w3;
    w3.strTimeSpanType = "day";
    w3.vecTimeResult = {{"2026-04-02T00:00:00+02:00", {{"a", 4}, {"b", 2}}},
                        {"2026-04-03T00:00:00+02:00", {{"a", 8}}}};
    for (const auto* w : {&w1, &w2, &w3})
        mergeWindow(total, *w);
    // The empty total takes its span type from the windows merged into it.
    EXPECT_EQ(total.strTimeSpanType, "day");
    // Six entries arrive, but 2 April closes one window and opens the next, so five remain. Its
    // counts are added type by type: b is 1 + 2 = 3, and a comes only from the later window.
    ASSERT_EQ(total.vecTimeResult.size(), 5u);
    EXPECT_EQ(total.vecTimeResult[2].strTime, "2026-04-01T00:00:00+02:00");
    // A day without events stays in the list as an empty bucket; dropping it would leave a hole in
    // the time axis.
    EXPECT_TRUE(total.vecTimeResult[2].mapEventCount.empty());
    EXPECT_EQ(total.vecTimeResult[3].mapEventCount, (Trelvon::EventCountMap{{"a", 4}, {"b", 3}}));
    EXPECT_EQ(total.vecTimeResult[4].strTime, "2026-04-03T00:00:00+02:00");
}

} // namespace
