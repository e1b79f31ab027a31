// The windows of a long period asked of the real simulator one after the other and merged: an
// event on a window's edge second is counted once, the period's own ends hold as [start, end).
#include "ScopedTimeZone.h"
#include "SimulatorProcess.h"

#include "EventDashboard/logical/NamedPeriod.h"
#include "EventDashboard/logical/RequestWindows.h"
#include "EventDashboard/logical/TimeBuckets.h"

#include "Trelvon/BARecords.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using EventDashboard::BucketKind;
using EventDashboard::PeriodChoice;
using EventDashboard::TimeRange;

namespace {

const std::string kBase = "/ISAPI/SDT/Management/analysisResult/";
const char* const kBerlin = "Europe/Berlin";

struct Merged
{
    Trelvon::BAResultByTime byTime;
    Trelvon::BAResultByEventType byType;
    Trelvon::BAResultByTask byTask;
    size_t windows = 0;
};

// Each window's three requests, in order, merged as they come.
Merged askInWindows(SimulatorProcess& sim, const TimeRange& period)
{
    Merged merged;
    for (const TimeRange& window : EventDashboard::splitIntoWindows(period, 31)) {
        const auto texts = EventDashboard::windowTimeTexts(window);
        SCOPED_TRACE(texts.start + " – " + texts.end);
        const SimHttpResult byTime =
            sim.request("POST", kBase + "countByTime?format=json",
                        Trelvon::BADescriptionByTime{texts.start, texts.end, "day"}.Make());
        const SimHttpResult byType =
            sim.request("POST", kBase + "countByEventType?format=json",
                        Trelvon::BADescriptionByEventType{texts.start, texts.end}.Make());
        const SimHttpResult byTask =
            sim.request("POST", kBase + "countByTask?format=json",
                        Trelvon::BADescriptionByTask{texts.start, texts.end}.Make());
        EXPECT_EQ(byTime.status, 200) << byTime.body;
        EXPECT_EQ(byType.status, 200) << byType.body;
        EXPECT_EQ(byTask.status, 200) << byTask.body;
        EventDashboard::mergeWindow(merged.byTime, Trelvon::BAResultByTime(byTime.body));
        EventDashboard::mergeWindow(merged.byType, Trelvon::BAResultByEventType(byType.body));
        EventDashboard::mergeWindow(merged.byTask, Trelvon::BAResultByTask(byTask.body));
        ++merged.windows;
    }
    return merged;
}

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
        m_dir = std::filesystem::temp_directory_path().string() + "/eventdash-windows-" +
                std::to_string(::getpid());
        std::filesystem::create_directories(m_dir);
        const std::string csv = m_dir + "/events.csv";
        std::ofstream out(csv);
        out << "time,taskID,taskName,eventType\n";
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

    std::vector<std::string> taskIds(const Merged& m) const
    {
        std::vector<std::string> ids;
        for (const auto& t : m.byTask.vecTaskResult)
            ids.push_back(t.strTaskID);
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
    const TimeRange period = EventDashboard::resolvePeriod(
                                 PeriodChoice::custom(QDate(2026, 3, 1), QDate(2026, 4, 10)),
                                 QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::LocalTime),
                                 QLocale(QStringLiteral("de_DE")))
                                 .current;
    const Merged m = askInWindows(*m_sim, period);
    EXPECT_EQ(m.windows, 2u);
    EXPECT_EQ(taskIds(m), (std::vector<std::string>{"edge", "edge-minus-1", "edge-plus-1",
                                                    "inside", "last-second", "start"}));
    EXPECT_EQ(countOf(m.byType.mapEventCount, "linedetection"), 6);
    // One bucket per day of the period, none twice; their sum is the count per type.
    ASSERT_EQ(m.byTime.vecTimeResult.size(), 41u);
    EXPECT_EQ(m.byTime.vecTimeResult[30].strTime, "2026-03-31T00:00:00+02:00");
    EXPECT_EQ(countOf(m.byTime.vecTimeResult[30].mapEventCount, "linedetection"), 1);
    EXPECT_EQ(m.byTime.vecTimeResult[31].strTime, "2026-04-01T00:00:00+02:00");
    EXPECT_EQ(countOf(m.byTime.vecTimeResult[31].mapEventCount, "linedetection"), 2);
    size_t outside = 99;
    const auto weeks = EventDashboard::placeOnBuckets(
        m.byTime, EventDashboard::bucketList(period, BucketKind::Week), BucketKind::Week, &outside);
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
    const TimeRange period{QDateTime(QDate(2026, 10, 1), QTime(0, 0), Qt::LocalTime),
                           QDateTime(QDate(2026, 11, 3), QTime(0, 0), Qt::LocalTime)};
    const Merged m = askInWindows(*m_sim, period);
    EXPECT_EQ(m.windows, 2u);
    EXPECT_EQ(taskIds(m),
              (std::vector<std::string>{"first-0230", "nov-edge", "oct-last", "second-0230"}));
    ASSERT_EQ(m.byTime.vecTimeResult.size(), 33u);
    EXPECT_EQ(countOf(m.byTime.vecTimeResult[24].mapEventCount, "linedetection"), 2);
}

} // namespace
