// A long picked period's plan asked of the real simulator request by request and its windows
// merged: an event on a window's edge second is counted once, the period's own ends hold as
// [start, end).
#include "ScopedTimeZone.h"
#include "SimulatorProcess.h"

#include "EventDashboard/logical/NamedPeriod.h"
#include "EventDashboard/logical/PeriodRequests.h"
#include "EventDashboard/logical/RequestKinds.h"
#include "EventDashboard/logical/RequestWindows.h"
#include "EventDashboard/logical/TimeBuckets.h"
#include "EventDashboard/logical/WeekHours.h"

#include "Trelvon/BARecords.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <any>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using EventDashboard::TimeBucket;
using EventDashboard::PeriodChoice;
using EventDashboard::TimeRange;

namespace {

const char* const kBerlin = "Europe/Berlin";

struct Merged
{
    // Filled window by window in askPlan; the three answers cover the same period, so their sums
    // can be compared with each other.
    Trelvon::BAResultByTime byTime;
    Trelvon::BAResultByEventType byType;
    Trelvon::BAResultByTask byTask;
    size_t windows = 0;
};

// A picked period's plan, asked request by request in its order through the request table's own
// bodies and readers, each window's answer merged as it comes.
Merged askPlan(SimulatorProcess& sim, const PeriodChoice& choice, const QDateTime& now)
{
    // The device offers "day" only, which keeps requests by hour out of the plan. Those are of
    // kind CountByTime as well, and would be merged into the same byTime as the days.
    EventDashboard::PeriodPlanInput input;
    input.choice = choice;
    input.now = now;
    input.locale = QLocale(QStringLiteral("de_DE"));
    input.device.known = true;
    input.device.maxTimeRangeDays = 31;
    input.device.timeSpanTypes = {"day"};
    input.withTrend = false;
    const EventDashboard::PeriodPlan plan = EventDashboard::planPeriod(input);
    Merged merged;
    for (const EventDashboard::PlannedRequest& request : plan.requests) {
        const EventDashboard::RequestKindEntry& entry = EventDashboard::requestKind(request.kind);
        // "POST /ISAPI/...?format=json\r\n"
        const std::string line = entry.requestLine;
        // Cuts the path out of the request line: 5 characters of "POST " in front and 2 of line
        // end behind, 7 in all. "POST /a\r\n" has 9 characters, so 2 are taken from position 5,
        // giving "/a".
        const std::string path = line.substr(5, line.size() - 7);
        SCOPED_TRACE(path + " " + request.startText + " – " + request.endText);
        const SimHttpResult answer = sim.request("POST", path, entry.makeBody(request));
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void and this one returns the merged answers.
        EXPECT_EQ(answer.status, 200) << answer.body;
        std::any result;
        EXPECT_TRUE(entry.read(answer.body, result));
        // The kind decides which type the reader has put into the std::any. The casts are to
        // references, so a type that does not match throws std::bad_any_cast.
        switch (request.kind) {
        case EventDashboard::RequestKind::CountByTime:
            EventDashboard::mergeWindow(merged.byTime, std::any_cast<Trelvon::BAResultByTime&>(result));
            break;
        case EventDashboard::RequestKind::CountByEventType:
            EventDashboard::mergeWindow(merged.byType,
                                        std::any_cast<Trelvon::BAResultByEventType&>(result));
            break;
        case EventDashboard::RequestKind::CountByTask:
            EventDashboard::mergeWindow(merged.byTask, std::any_cast<Trelvon::BAResultByTask&>(result));
            break;
        }
        // Overwritten by each request, so what remains is the window count of the last one.
        merged.windows = static_cast<size_t>(request.windowCount);
    }
    return merged;
}

// A type missing from the map counts as 0, so a day without events can be compared like any other.
int32_t countOf(const Trelvon::EventCountMap& counts, const char* type)
{
    const auto it = counts.find(type);
    return it == counts.end() ? 0 : it->second;
}

class WindowEdges : public ::testing::Test
{
protected:
    // Events on and beside the period's ends and its windows' edges (2026-04-01 and 2026-11-01,
    // local midnight), by their own task each so that the by-task answer says which were counted.
    void SetUp() override
    {
        // The process id in the name keeps test processes running at the same time out of each
        // other's files.
        m_dir = std::filesystem::temp_directory_path().string() + "/eventdash-windows-" +
                std::to_string(::getpid());
        std::filesystem::create_directories(m_dir);
        const std::string csv = m_dir + "/events.csv";
        std::ofstream out(csv);
        out << "time,taskID,taskName,eventType\n";
        // Each time stands one second before, on or after a boundary, so a window that is a second
        // too long or too short changes the list of tasks. The two 02:30 events on 25 October
        // share a wall clock time and differ only in their offset.
        const std::pair<const char*, const char*> events[] = {
            {"2026-02-28T23:59:59+01:00", "before-start"},
            {"2026-03-01T00:00:00+01:00", "start"},
            {"2026-03-15T12:00:00+01:00", "inside"},
            {"2026-03-31T23:59:59+02:00", "edge-minus-1"},
            {"2026-04-01T00:00:00+02:00", "edge"},
            {"2026-04-01T00:00:01+02:00", "edge-plus-1"},
            {"2026-04-10T23:59:59+02:00", "last-second"},
            {"2026-04-11T00:00:00+02:00", "end"},
            // Autumn: a 31-day window holding the 25-hour day, its repeated hour twice.
            {"2026-10-25T02:30:00+02:00", "first-0230"},
            {"2026-10-25T02:30:00+01:00", "second-0230"},
            {"2026-10-31T23:59:59+01:00", "oct-last"},
            {"2026-11-01T00:00:00+01:00", "nov-edge"},
        };
        for (const auto& [time, task] : events)
            out << time << ',' << task << ',' << task << ",linedetection\n";
        // Closing flushes the file, which must be complete before the simulator is started with
        // it.
        out.close();
        SimulatorOptions o;
        // The tests compare exact counts, so the events have to come from the CSV alone.
        o.generate.clear();
        o.importCsv = csv;
        // The simulator is a process of its own and gets its zone through its environment; the
        // ScopedTz in each test covers the test's own process. Both must agree on where local
        // midnight lies.
        o.env["TZ"] = kBerlin;
        m_sim = std::make_unique<SimulatorProcess>(o);
    }
    void TearDown() override
    {
        // The simulator goes first, then the directory with the file it was given.
        m_sim.reset();
        std::filesystem::remove_all(m_dir);
    }

    // Sorted so that the order of the answer does not matter. Duplicates are kept on purpose: a
    // task left in the list twice by merging would fail the comparison.
    std::vector<std::string> taskIds(const Merged& m) const
    {
        std::vector<std::string> ids;
        for (const auto& t : m.byTask.vecTaskResult)
            ids.emplace_back(t.strTaskID);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::string m_dir;
    std::unique_ptr<SimulatorProcess> m_sim;
};

TEST_F(WindowEdges, AnEventOnTheEdgeSecondIsCountedOnce)
{
    ASSERT_TRUE(m_sim->isRunning()) << m_sim->startError();
    ScopedTz tz(kBerlin);
    // 41 days: two windows meeting at 2026-04-01 00:00.
    const PeriodChoice choice = PeriodChoice::custom(QDate(2026, 3, 1), QDate(2026, 4, 10));
    // Well after the period's end, so the whole of it lies in the past and nothing is cut off at
    // now.
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::LocalTime);
    const TimeRange period =
        EventDashboard::resolvePeriod(choice, now, QLocale(QStringLiteral("de_DE"))).current;
    const Merged m = askPlan(*m_sim, choice, now);
    EXPECT_EQ(m.windows, 2u);
    // "before-start" and "end" are absent: the period's first second belongs to it, the midnight
    // after its last day does not.
    EXPECT_EQ(taskIds(m), (std::vector<std::string>{"edge", "edge-minus-1", "edge-plus-1",
                                                    "inside", "last-second", "start"}));
    EXPECT_EQ(countOf(m.byType.mapEventCount, "linedetection"), 6);
    // One bucket per day of the period, none twice; their sum is the count per type.
    ASSERT_EQ(m.byTime.vecTimeResult.size(), 41u);
    // Index 30 is 31 March, the last day of the first window, and index 31 is 1 April, the first
    // of the second. The latter holds "edge" and "edge-plus-1"; were the edge second in both
    // windows, it would show 3 here.
    EXPECT_EQ(m.byTime.vecTimeResult[30].strTime, "2026-03-31T00:00:00+02:00");
    EXPECT_EQ(countOf(m.byTime.vecTimeResult[30].mapEventCount, "linedetection"), 1);
    EXPECT_EQ(m.byTime.vecTimeResult[31].strTime, "2026-04-01T00:00:00+02:00");
    EXPECT_EQ(countOf(m.byTime.vecTimeResult[31].mapEventCount, "linedetection"), 2);
    // Starts at a value the check below rejects, so the test also notices if the call never sets
    // it.
    size_t outside = 99;
    // The merged days are gathered into weeks across the seam between the windows: no day may fall
    // outside the period's weeks, and the sum must still be 6.
    const auto weeks = EventDashboard::placeOnBuckets(
        m.byTime, EventDashboard::bucketList(period, TimeBucket::Week), TimeBucket::Week, &outside);
    EXPECT_EQ(outside, 0u);
    int32_t sum = 0;
    for (const auto& w : weeks.vecTimeResult)
        sum += countOf(w.mapEventCount, "linedetection");
    EXPECT_EQ(sum, 6);
}

TEST_F(WindowEdges, AWindowWithThe25HourDayIsAccepted)
{
    ASSERT_TRUE(m_sim->isRunning()) << m_sim->startError();
    ScopedTz tz(kBerlin);
    // 33 days split into 1 to 31 October and 1 to 2 November. The first window lasts 31 * 24 + 1 =
    // 745 hours, so a limit of 31 days measured in plain hours would refuse it; the status check
    // in askPlan would show that.
    const Merged m = askPlan(*m_sim, PeriodChoice::custom(QDate(2026, 10, 1), QDate(2026, 11, 2)),
                             QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::LocalTime));
    EXPECT_EQ(m.windows, 2u);
    EXPECT_EQ(taskIds(m),
              (std::vector<std::string>{"first-0230", "nov-edge", "oct-last", "second-0230"}));
    ASSERT_EQ(m.byTime.vecTimeResult.size(), 33u);
    // Index 24 is 25 October. Both 02:30 events fall into this one day bucket, although they are
    // an hour apart.
    EXPECT_EQ(countOf(m.byTime.vecTimeResult[24].mapEventCount, "linedetection"), 2);
}

} // namespace

namespace {

// Events at known local weekdays and hours, around the autumn change of 2026 (Sunday 25 October,
// 02:00 twice) and before the last 28 days of a 35-day period.
class WeekHoursOfTheSimulator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path().string() + "/eventdash-weekhours-" +
                std::to_string(::getpid());
        std::filesystem::create_directories(m_dir);
        const std::string csv = m_dir + "/events.csv";
        std::ofstream out(csv);
        out << "time,taskID,taskName,eventType\n";
        const char* const events[] = {
            "2026-10-01T10:15:00+02:00", // Thursday, before the last 28 days: not counted
            "2026-10-07T09:00:00+02:00", // Wednesday 09:00, the first second of the 28 days' day
            "2026-10-14T09:59:59+02:00", // Wednesday 09:00 again
            "2026-10-25T02:10:00+02:00", // Sunday 02:00, the first time
            "2026-10-25T02:50:00+01:00", // Sunday 02:00, the second time
            "2026-10-25T03:00:00+01:00", // Sunday 03:00
            "2026-10-26T23:30:00+01:00", // Monday 23:00
            "2026-11-03T23:59:59+01:00", // Tuesday 23:00, the period's last second
            "2026-11-04T00:00:00+01:00", // after the period
        };
        // All events share one task, since only their weekday and hour matter here.
        for (const char* time : events)
            out << time << ",t1,Gate,linedetection\n";
        out.close();
        SimulatorOptions o;
        o.generate.clear();
        o.importCsv = csv;
        o.env["TZ"] = kBerlin;
        m_sim = std::make_unique<SimulatorProcess>(o);
    }
    void TearDown() override
    {
        m_sim.reset();
        std::filesystem::remove_all(m_dir);
    }

    std::string m_dir;
    std::unique_ptr<SimulatorProcess> m_sim;
};

TEST_F(WeekHoursOfTheSimulator, TheLast28DaysByHourLandInTheirLocalWeekdayAndHour)
{
    ASSERT_TRUE(m_sim->isRunning()) << m_sim->startError();
    ScopedTz tz(kBerlin);
    EventDashboard::PeriodPlanInput input;
    // 30 September to 3 November. The last 28 days start on 7 October, and with at most 10 days a
    // window they are asked as 7 to 16 October, 17 to 26 October and 27 October to 3 November. The
    // repeated hour lies in the middle window.
    input.choice = PeriodChoice::custom(QDate(2026, 9, 30), QDate(2026, 11, 3)); // 35 days
    input.now = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::LocalTime);
    input.locale = QLocale(QStringLiteral("de_DE"));
    input.device.known = true;
    input.device.maxTimeRangeDays = 10; // the 28 days in three windows
    input.device.timeSpanTypes = {"day", "hour"};
    input.withTrend = false;
    const EventDashboard::PeriodPlan plan = EventDashboard::planPeriod(input);
    EXPECT_EQ(plan.weekHours, EventDashboard::WeekHoursAsk::Asked);
    Trelvon::BAResultByTime merged;
    size_t windows = 0;
    for (const EventDashboard::PlannedRequest& request : plan.requests) {
        // The plan's other requests are passed over; their counts by day must not be mixed with
        // the hours.
        if (request.role != EventDashboard::RequestRole::WeekHours)
            continue;
        ++windows;
        const EventDashboard::RequestKindEntry& entry = EventDashboard::requestKind(request.kind);
        const std::string line = entry.requestLine;
        const std::string path = line.substr(5, line.size() - 7);
        SCOPED_TRACE(request.startText + " – " + request.endText);
        const SimHttpResult answer = m_sim->request("POST", path, entry.makeBody(request));
        // ASSERT works here, as a test body returns void, and it stops the test before the cast
        // below meets a result that was not read.
        ASSERT_EQ(answer.status, 200) << answer.body;
        std::any result;
        ASSERT_TRUE(entry.read(answer.body, result));
        EventDashboard::mergeWindow(merged, std::any_cast<Trelvon::BAResultByTime&>(result));
    }
    EXPECT_EQ(windows, 3u);
    // 28 days of hours, the autumn day with 25.
    EXPECT_EQ(merged.vecTimeResult.size(), 28u * 24u + 1u);
    size_t unread = 99;
    const EventDashboard::CWeekHourCounts counts(merged, {"linedetection"}, &unread);
    EXPECT_EQ(unread, 0u);
    const EventDashboard::WeekHourGrid& grid = counts.total();
    constexpr size_t monday = 0, tuesday = 1, wednesday = 2, thursday = 3, sunday = 6;
    // 7 October at 09:00:00 and 14 October at 09:59:59, the first and last second of the same hour
    // a week apart.
    EXPECT_EQ(grid[wednesday][9], 2);
    EXPECT_EQ(grid[sunday][2], 2) << "the repeated hour counts twice into its hour";
    EXPECT_EQ(grid[sunday][3], 1);
    EXPECT_EQ(grid[monday][23], 1);
    EXPECT_EQ(grid[tuesday][23], 1);
    EXPECT_EQ(grid[thursday][10], 0) << "before the last 28 days";
    // Of the nine events, those of 1 October and 4 November lie outside the 28 days. The sum also
    // shows that nothing landed in a cell not checked above: 2 + 2 + 1 + 1 + 1 = 7.
    EXPECT_EQ(EventDashboard::rangeOf(grid).sum, 7);
}

} // namespace
