// The search manager against the real device simulator: the four requests, searchData behind the
// waiting dialog.
#include "EventDashboard/logical/EventDashboardMgr.h"
#include "EventDashboard/ui/SearchWaitDialog.h"

#include "Drumvel/DeviceRegistry.h"
#include "Mirsk/DataStatisticsComm.h"
#include "Mirsk/ErrorPairs.h"
#include "Trelvon/BARecords.h"
#include "RegisteredSimulator.h"
#include "SimulatorProcess.h"
#include "Vorlek/LogCapture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <vector>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

using EventDashboard::CEventSearchMgr;
using Vorlek::Error::ErrorCode;
using namespace Mirsk::Error;

namespace {

// Gives the UTC form the search periods use, second precision with a trailing Z: 0 becomes
// 1970-01-01T00:00:00Z. That is 20 characters and a terminator for a four-digit year, so the
// 32-byte buffer has room to spare.
std::string utcText(time_t t)
{
    struct tm tm
    {
    };
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Events of the simulator's store in [start, end], counted with SQL of our own.
long long countEvents(const std::string& dbPath, time_t start, time_t end)
{
    // The count starts at -1 and changes only when the query returns its row. A store that can't
    // be opened or read therefore gives -1, which no sum of events equals, while an empty period
    // gives 0.
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM events WHERE time >= ? AND time <= ?", -1,
                               &st, nullptr) == SQLITE_OK) {
            // SQLite numbers bound parameters from 1. Both ends of the period are inclusive, so an
            // event at exactly `start` or `end` is counted.
            sqlite3_bind_int64(st, 1, start);
            sqlite3_bind_int64(st, 2, end);
            if (sqlite3_step(st) == SQLITE_ROW)
                n = sqlite3_column_int64(st, 0);
        }
        // Finalizing comes before closing, because sqlite3_close refuses a connection that still
        // has an open statement. When the prepare failed, `st` is null and this call does nothing.
        sqlite3_finalize(st);
    }
    // The close also runs after a failed open, since SQLite may hand out a handle that has to be
    // released even then.
    sqlite3_close(db);
    return n;
}

// Shares one simulator, one temporary directory and one device registry among the tests of a
// suite, and builds a view, a manager and three descriptions of the same period for each test. The
// parameterized suites derive from it and use the same static members; googletest runs the suite
// setup and teardown for each suite, so each starts its own simulator and deletes it before the
// next one begins.
class SearchMgrSim : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        SimulatorOptions options;
        // The seed is fixed, so each run asks for the same kind of store. The tests need some
        // history: the searches start 6 days back and the trend's earlier week starts 7 days
        // before that, 13 days in all.
        options.generate = "days=31,tasks=12,seed=7";
        s_sim = new SimulatorProcess(options);
        s_dir = new QTemporaryDir();
        s_registry = new Drumvel::CDeviceRegistry(s_dir->filePath("devices.json").toStdString());
        // Without a running simulator there is nothing to register. The identifier stays unset,
        // and the first assertion in SetUp then stops each test with the simulator's own start
        // error.
        if (!s_sim->isRunning())
            return;
        s_guid = registerSimulator(*s_registry, *s_sim);
        // The communication class keeps the registry in a static setting, so the manager can be
        // given a bare identifier and no test passes a registry to it.
        Mirsk::CDataStatisticsComm::setRegistry(s_registry);
    }
    static void TearDownTestSuite()
    {
        // The static pointer is cleared before the registry is deleted, so it never refers to a
        // dead object.
        Mirsk::CDataStatisticsComm::setRegistry(nullptr);
        delete s_registry;
        delete s_dir;
        delete s_sim;
    }

protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body but still run TearDown,
        // which copes with a view that was not created yet.
        ASSERT_TRUE(s_sim->isRunning()) << s_sim->startError();
        ASSERT_FALSE(s_guid.empty());
        // Many tests expect absolute request counts, such as exactly one countByTime, and must not
        // meet a fault set by an earlier test. Each test therefore begins with a reset.
        ASSERT_TRUE(s_sim->reset());
        m_view = std::make_unique<QWidget>();
        // The view becomes the manager's owner and deletes it. The raw pointer kept here is only
        // good for as long as `m_view` lives.
        m_mgr = CEventSearchMgr::createInstance(m_view.get());
        // As the view sets it up: behind the modal waiting dialog.
        m_mgr->setWaiter(EventDashboard::searchWaitDialog());
        const time_t now = std::time(nullptr);
        // Six days back from now touches seven calendar dates: from the 10th at 15:00 it reaches
        // the 4th at 15:00. The test of the counts by time expects at least 7 entries for this
        // reason.
        m_start = now - 6 * 86400;
        m_end = now;
        // All three descriptions carry the same period, so the totals of the different requests
        // can be compared with each other.
        m_byTime.startTime = m_byType.startTime = m_byTask.startTime = utcText(m_start);
        m_byTime.endTime = m_byType.endTime = m_byTask.endTime = utcText(m_end);
    }
    void TearDown() override
    {
        // Deleting the view must take the manager with it and clear the global instance, or the
        // next test would be given the old manager. Tests that already deleted the view pass here
        // too, as resetting an empty pointer does nothing.
        m_view.reset();
        EXPECT_EQ(CEventSearchMgr::getInstance(), nullptr);
    }

    // Asks the simulator how many requests reached the endpoint. This shows what was really sent,
    // whatever the manager reports about it.
    long long served(const char* endpoint) { return s_sim->requestCount(endpoint); }

    static inline SimulatorProcess* s_sim = nullptr;
    static inline QTemporaryDir* s_dir = nullptr;
    static inline Drumvel::CDeviceRegistry* s_registry = nullptr;
    static inline std::string s_guid;

    std::unique_ptr<QWidget> m_view;
    CEventSearchMgr* m_mgr = nullptr;
    time_t m_start = 0, m_end = 0;
    Trelvon::BADescriptionByTime m_byTime;
    Trelvon::BADescriptionByEventType m_byType;
    Trelvon::BADescriptionByTask m_byTask;
};

TEST_F(SearchMgrSim, SupportEventsLeaveOutPeopleCounting)
{
    // The list starts with an entry to show that getSupportEvents appends to the string and does
    // not replace it.
    QString list = "before,";
    ASSERT_TRUE(m_mgr->getSupportEvents(list, s_guid));
    EXPECT_TRUE(list.startsWith("before,"));
    EXPECT_TRUE(list.endsWith(','));
    // Splitting first compares whole names, so a longer name that merely contains this text would
    // not count. The list ends with a comma, which leaves an empty last part; the size check below
    // skips it.
    EXPECT_FALSE(list.split(',').contains("PeopleCounting"));
    EXPECT_GT(list.split(',', Qt::SkipEmptyParts).size(), 2);
    EXPECT_EQ(served("capabilities"), 1);

    // The capture starts after the successful call, so what it finds belongs to the unknown device
    // below.
    Vorlek::details::CLogCapture log;
    QString untouched = "x,";
    EXPECT_FALSE(m_mgr->getSupportEvents(untouched, "no-such-device"));
    // A failed call leaves the caller's string exactly as it was, with nothing half appended.
    EXPECT_EQ(untouched, "x,");
    EXPECT_TRUE(
        log.contains("malvek, SearchDataByEventType Failed in EventDashboardMgr,  Code[4-1]"));
}

// A comma inside a device's key would split it in the list string: such a key is left out.
TEST_F(SearchMgrSim, SupportEventsLeaveOutKeysWithACommaInside)
{
    // The custom body is JSON inside a JSON string, hence the escaped quotes. It offers three
    // keys; "bad,key" would read as the two entries "bad" and "key" once the list is split at its
    // commas.
    ASSERT_TRUE(s_sim->setFault(
        R"({"endpoint":"capabilities","body":"custom","customBody":"{\"AnalysisResultCap\":{\"supportEventTypes\":[\"linedetection\",\"bad,key\",\"fielddetection\"]}}"})"));
    QString list;
    ASSERT_TRUE(m_mgr->getSupportEvents(list, s_guid));
    // The two keys left keep the device's order, and each is followed by a comma, the last one
    // too.
    EXPECT_EQ(list, "linedetection,fielddetection,");
}

// The bodies reach the device: its answers cover exactly the period we sent, checked against the
// store.
TEST_F(SearchMgrSim, CountRequestsCarryThePeriod)
{
    m_mgr->searchData(s_guid, m_byTime, m_byType,
                      m_byTask); // stores the device; the dialog is tested below
    // The waitFor calls below take no device identifier. They go to the device this search stored,
    // so the test can't continue if its first request failed.
    ASSERT_EQ(m_mgr->getTimeErrorCode(), ErrorCode());

    ASSERT_TRUE(m_mgr->waitForSearchDataByEventType(m_byType));
    Trelvon::BAResultByEventType byType;
    m_mgr->getResultByEventType(byType);
    // Adding the counts of all types gives the number of events in the period, provided each event
    // is counted under one type. The comparison with the store then fails if either end of the
    // period was lost or shifted on the way.
    long long total = 0;
    for (const auto& kv : byType.mapEventCount)
        total += kv.second;
    EXPECT_GT(total, 0);
    EXPECT_EQ(total, countEvents(s_sim->dbPath(), m_start, m_end));

    ASSERT_TRUE(m_mgr->waitForSearchDataByTime(m_byTime));
    Trelvon::BAResultByTime byTime;
    m_mgr->getResultByTime(byTime);
    EXPECT_GE(byTime.vecTimeResult.size(), 7u);
    // The same events are grouped first by time and then by type, so the double sum has to reach
    // the total found by type.
    long long timeTotal = 0;
    for (const auto& bucket : byTime.vecTimeResult)
        for (const auto& kv : bucket.mapEventCount)
            timeTotal += kv.second;
    EXPECT_EQ(timeTotal, total);

    ASSERT_TRUE(m_mgr->waitForSearchDataByTask(m_byTask));
    Trelvon::BAResultByTask byTask;
    m_mgr->getResultByTask(byTask);
    EXPECT_FALSE(byTask.vecTaskResult.empty());
    EXPECT_FALSE(byTask.vecTaskResult.front().strTaskName.empty());

    // A period the device refuses (start after end) is a failure with its status pair, and an empty
    // result.
    Trelvon::BADescriptionByTask reversed;
    reversed.startTime = m_byTask.endTime;
    reversed.endTime = m_byTask.startTime;
    // Capturing from here on keeps the successful requests out, so the last entry looked at below
    // comes from the refused one.
    Vorlek::details::CLogCapture log;
    EXPECT_FALSE(m_mgr->waitForSearchDataByTask(reversed));
    EXPECT_EQ(m_mgr->getTaskErrorCode(), deviceStatusError(1610612737));
    // `byTask` still holds the tasks of the successful request. Finding it empty shows that the
    // failure dropped the manager's old result and that the getter overwrites its target.
    m_mgr->getResultByTask(byTask);
    EXPECT_TRUE(byTask.vecTaskResult.empty());
    // The code is printed as the two halves of the error pair. The first half is 3 for a status
    // the device reports in its answer and 2 for a plain HTTP status, as in Code[2-500] further
    // down.
    EXPECT_TRUE(
        log.contains("malvek, SearchDataByTask Failed in EventDashboardMgr,  Code[3-1610612737]"));
    ASSERT_FALSE(log.entries().empty());
    EXPECT_EQ(log.entries().back().file, "plugin/EventDashboard/logical/EventDashboardMgr.cpp");
    // The location names the operation that failed, not a helper.
    EXPECT_NE(log.entries().back().function.find("waitForSearchDataByTask"), std::string::npos)
        << log.entries().back().function;

    // Clearing covers the error pairs as well as the results. `byType` was filled earlier in this
    // test, so an empty map afterwards must come from the getter.
    m_mgr->clearResults();
    EXPECT_EQ(m_mgr->getTaskErrorCode(), ErrorCode());
    m_mgr->getResultByEventType(byType);
    EXPECT_TRUE(byType.mapEventCount.empty());
}

// ---- searchData behind the waiting dialog -----------------------------------------------------

struct SearchCase
{
    // The name becomes the last part of the test's name, where googletest accepts only letters,
    // digits and underscores.
    std::string name;
    std::string fault; // control/fault body; empty: none
    ErrorCode timeErr, typeErr, taskErr;
    bool timeFilled, typeFilled, taskFilled;
    // There is no such field for countByTime: it is the first request and is expected exactly once
    // in every row.
    long long typeServed, taskServed;
};

// googletest finds this by argument lookup and prints the row's name in failure messages. Without
// it the parameter would appear as raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

class SearchDataCases : public SearchMgrSim, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(SearchDataCases, StopsAtTheFirstFailure)
{
    const SearchCase& c = GetParam();
    if (!c.fault.empty()) {
        ASSERT_TRUE(s_sim->setFault(c.fault));
    }
    m_mgr->clearResults();
    // searchData returns only when the search has ended, although it runs an event loop while it
    // waits. The checks can therefore follow directly, without any waiting here.
    m_mgr->searchData(s_guid, m_byTime, m_byType, m_byTask);

    EXPECT_FALSE(m_mgr->isSearching());
    EXPECT_EQ(m_mgr->getTimeErrorCode(), c.timeErr);
    EXPECT_EQ(m_mgr->getEventTypeErrorCode(), c.typeErr);
    EXPECT_EQ(m_mgr->getTaskErrorCode(), c.taskErr);
    Trelvon::BAResultByTime byTime;
    Trelvon::BAResultByEventType byType;
    Trelvon::BAResultByTask byTask;
    m_mgr->getResultByTime(byTime);
    m_mgr->getResultByEventType(byType);
    m_mgr->getResultByTask(byTask);
    EXPECT_EQ(!byTime.vecTimeResult.empty(), c.timeFilled);
    EXPECT_EQ(!byType.mapEventCount.empty(), c.typeFilled);
    EXPECT_EQ(!byTask.vecTaskResult.empty(), c.taskFilled);
    // The three counts show how far the search got. In the EventTypeFails row they are 1, 1 and 0:
    // the refused request did reach the device, and the task request was never sent.
    EXPECT_EQ(served("countByTime"), 1);
    EXPECT_EQ(served("countByEventType"), c.typeServed);
    EXPECT_EQ(served("countByTask"), c.taskServed);
    // The list of top-level widgets includes hidden ones, so a dialog that exists but is closed is
    // fine; only a visible one fails the test.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QDialog*>(w) && w->isVisible())
            << "the waiting dialog stays open";
}

// In each row the three pairs, the three filled flags and the two served counts follow the fault.
// TaskFails, for example, keeps the time and type results, has an error only in the third pair,
// and still counts one task request because the device answered it with 500.
INSTANTIATE_TEST_SUITE_P(
    SearchMgr, SearchDataCases,
    ::testing::Values(
        SearchCase{"AllSucceed", "", {}, {}, {}, true, true, true, 1, 1},
        SearchCase{"TimeFails",
                   R"({"endpoint":"countByTime","status":500,"withStatusBody":false})",
                   httpStatusError(kInternalServerError),
                   {},
                   {},
                   false,
                   false,
                   false,
                   0,
                   0},
        SearchCase{"EventTypeFails",
                   R"({"endpoint":"countByEventType","status":403,"withStatusBody":false})",
                   {},
                   httpStatusError(kForbidden),
                   {},
                   true,
                   false,
                   false,
                   1,
                   0},
        SearchCase{"TaskFails",
                   R"({"endpoint":"countByTask","status":500,"withStatusBody":false})",
                   {},
                   {},
                   httpStatusError(kInternalServerError),
                   true,
                   true,
                   false,
                   1,
                   1},
        // An answer that is not JSON, also one nested far deeper than any answer (it must not
        // exhaust the worker's stack), is a failed request.
        SearchCase{"MalformedAnswer",
                   R"({"endpoint":"countByEventType","body":"malformed"})",
                   {},
                   refusedLocally(kUnreadableAnswer),
                   {},
                   true,
                   false,
                   false,
                   1,
                   0},
        SearchCase{"DeeplyNestedAnswer",
                   R"({"endpoint":"countByTime","body":"custom","customBody":")" +
                       std::string(60000, '[') + R"("})",
                   refusedLocally(kUnreadableAnswer),
                   {},
                   {},
                   false,
                   false,
                   false,
                   0,
                   0},
        // A slow device: the dialog's event loop runs for a while and still closes.
        SearchCase{"SlowDevice",
                   R"({"endpoint":"countByTime","delayMs":1500})",
                   {},
                   {},
                   {},
                   true,
                   true,
                   true,
                   1,
                   1}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

// A refresh that comes due while the dialog's loop runs must not start a second search.
TEST_F(SearchMgrSim, SecondSearchDuringASearchIsDropped)
{
    // The delay of 1500 ms is well above the 300 ms of the timer below, so the timer fires while
    // the first request is still waiting.
    ASSERT_TRUE(s_sim->setFault(R"({"endpoint":"countByTime","delayMs":1500})"));
    bool sawSearching = false;
    QTimer::singleShot(300, m_mgr, [this, &sawSearching] {
        sawSearching = m_mgr->isSearching();
        Trelvon::BADescriptionByTask other;
        // If the second call replaced the stored description, the task request would ask for a
        // single second in the year 2000 and the final check would find no tasks.
        other.startTime = other.endTime = "2000-01-01T00:00:00Z";
        m_mgr->searchData("another-device", m_byTime, m_byType, other);
    });
    m_mgr->searchData(s_guid, m_byTime, m_byType, m_byTask);
    // Shows that the timer really fired inside the first search. Otherwise the counts of one below
    // would prove nothing.
    EXPECT_TRUE(sawSearching);
    EXPECT_FALSE(m_mgr->isSearching());
    EXPECT_EQ(served("countByTime"), 1);
    EXPECT_EQ(served("countByTask"), 1);
    EXPECT_EQ(m_mgr->getTaskErrorCode(),
              ErrorCode()); // the first search's task description was kept
    Trelvon::BAResultByTask byTask;
    m_mgr->getResultByTask(byTask);
    EXPECT_FALSE(byTask.vecTaskResult.empty());
}

// The view takes the results instead of copying them: the manager hands over what the getters would
// copy and keeps nothing; during a search it hands over nothing (the worker still writes them).
TEST_F(SearchMgrSim, TakeHandsTheResultsOverAndKeepsNothing)
{
    bool tookDuringSearch = false;
    Trelvon::BAResultByTask during;
    // The target holds an entry beforehand, so finding it empty later shows that a take during a
    // search clears the caller's record and doesn't just leave it alone.
    during.vecTaskResult.push_back({"t", "left from before", {}});
    ASSERT_TRUE(s_sim->setFault(R"({"endpoint":"countByTime","delayMs":800})"));
    QTimer::singleShot(200, m_mgr, [this, &tookDuringSearch, &during] {
        tookDuringSearch = m_mgr->isSearching();
        m_mgr->takeResultByTask(during);
    });
    m_mgr->searchData(s_guid, m_byTime, m_byType, m_byTask);
    // The test is pointless if the take did not fall within the search, so it stops here in that
    // case.
    ASSERT_TRUE(tookDuringSearch);
    EXPECT_TRUE(during.vecTaskResult.empty());

    Trelvon::BAResultByTime copyTime, byTime;
    Trelvon::BAResultByEventType copyType, byType;
    Trelvon::BAResultByTask copyTask, byTask;
    // The copies are read first because a take empties the manager. That they are filled also
    // shows that the take made during the search cost nothing of the final results.
    m_mgr->getResultByTime(copyTime);
    m_mgr->getResultByEventType(copyType);
    m_mgr->getResultByTask(copyTask);
    // These are assertions because front() and back() are called on the same containers further
    // down.
    ASSERT_FALSE(copyTime.vecTimeResult.empty());
    ASSERT_FALSE(copyType.mapEventCount.empty());
    ASSERT_FALSE(copyTask.vecTaskResult.empty());

    m_mgr->takeResultByTime(byTime);
    m_mgr->takeResultByEventType(byType);
    m_mgr->takeResultByTask(byTask);
    ASSERT_EQ(byTime.vecTimeResult.size(), copyTime.vecTimeResult.size());
    EXPECT_EQ(byTime.vecTimeResult.front().mapEventCount,
              copyTime.vecTimeResult.front().mapEventCount);
    EXPECT_EQ(byType.mapEventCount, copyType.mapEventCount);
    ASSERT_EQ(byTask.vecTaskResult.size(), copyTask.vecTaskResult.size());
    EXPECT_EQ(byTask.vecTaskResult.back().strTaskName, copyTask.vecTaskResult.back().strTaskName);
    EXPECT_EQ(byTask.vecTaskResult.back().mapEventCount,
              copyTask.vecTaskResult.back().mapEventCount);

    // Taken once: a second take and the getters find the empty records.
    m_mgr->takeResultByTask(byTask);
    EXPECT_TRUE(byTask.vecTaskResult.empty());
    m_mgr->getResultByTime(copyTime);
    m_mgr->getResultByEventType(copyType);
    EXPECT_TRUE(copyTime.vecTimeResult.empty());
    // The span type is checked as well, since the whole record must be empty after a take and not
    // only its list of entries.
    EXPECT_TRUE(copyTime.strTimeSpanType.empty());
    EXPECT_TRUE(copyType.mapEventCount.empty());
}

// The trend's per-type count of the period before runs after the three; when the device refuses
// it, the three keep their results and pairs, and only the trend has none.
TEST_F(SearchMgrSim, TrendRequestAddsThePreviousPeriodAndItsFailureChangesNothingElse)
{
    struct Case
    {
        const char* name;
        time_t start;
        time_t end;
        bool answered;
    };
    // The earlier period ends one second before `m_start`. Both ends are inclusive, so sharing
    // that second would count an event in both periods. The second row uses the same two times the
    // other way round, which the device refuses.
    const std::vector<Case> cases = {
        {"the week before", m_start - 7 * 86400, m_start - 1, true},
        {"refused: its end before its start", m_start - 1, m_start - 7 * 86400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trelvon::BADescriptionByEventType trend;
        trend.startTime = utcText(c.start);
        trend.endTime = utcText(c.end);
        m_mgr->clearResults();
        m_mgr->setTrendPeriod(trend);
        // The request counter keeps running from one row to the next, so each row measures the
        // difference to its own starting value.
        const long long typeRequests = served("countByEventType");
        m_mgr->searchData(s_guid, m_byTime, m_byType, m_byTask);
        // Two requests go to the same endpoint, one for the shown period and one for the trend.
        // The refused one counts too, because it is the device that refuses it.
        EXPECT_EQ(served("countByEventType"), typeRequests + 2);

        EXPECT_EQ(m_mgr->getTimeErrorCode().second, 0);
        EXPECT_EQ(m_mgr->getEventTypeErrorCode().second, 0);
        EXPECT_EQ(m_mgr->getTaskErrorCode().second, 0);
        Trelvon::BAResultByEventType byType;
        m_mgr->takeResultByEventType(byType);
        EXPECT_FALSE(byType.mapEventCount.empty()) << "the shown period's counts are untouched";

        Trelvon::BAResultByEventType previous;
        // The return value says whether an answer was there to hand over. It is false after a
        // refusal, and also for the second call below, after the first has taken the answer.
        EXPECT_EQ(m_mgr->takeTrendResult(previous), c.answered);
        EXPECT_EQ(!previous.mapEventCount.empty(), c.answered);
        EXPECT_EQ(m_mgr->getTrendErrorCode().second != 0, !c.answered);
        EXPECT_FALSE(m_mgr->takeTrendResult(previous)) << "handed over once";
    }
}

// ---- search() of a plan: one SearchResults value -----------------------------------------------

struct PlanCase
{
    const char* name;
    const char* fault;         // control/fault body; empty: none
    bool reversePrevious;      // the trend's period with its end before its start (refused)
    std::vector<EventDashboard::RequestOutcome::State> states; // per planned request, in order
    // The failure code next to this is compared only when a request is named here. A failure that
    // does not fail the whole search appears in the states and the log entry alone.
    const char* failedRequest; // the search's failure reason; empty: it succeeded
    ErrorCode failureCode;
    const char* logged;        // the one error entry; empty: none
};

class PlanCases : public SearchMgrSim, public ::testing::WithParamInterface<PlanCase>
{
};

TEST_P(PlanCases, HandsBackEveryRequestsOutcomeAndTheFirstFailure)
{
    using EventDashboard::RequestKind;
    using EventDashboard::RequestOutcome;
    using EventDashboard::RequestRole;
    const PlanCase& c = GetParam();
    if (*c.fault)
        ASSERT_TRUE(s_sim->setFault(c.fault));
    // The plan is built from settings and the current time, not written out by hand. For these
    // three kinds over seven days the rows expect five requests: the three asked for, then two
    // more for comparison.
    EventDashboard::PlanInput input;
    input.settings.ID = s_guid;
    input.settings.Is7days = true;
    input.now = QDateTime::currentDateTime();
    input.kinds = {RequestKind::CountByTime, RequestKind::CountByEventType,
                   RequestKind::CountByTask};
    EventDashboard::CSearchPlan plan = EventDashboard::CSearchPlan::make(input);
    // The times are swapped in a copy of the requests and a new plan is made from it. `plan`
    // itself has to be replaced, because the loop over the outcomes compares them with its
    // requests.
    if (c.reversePrevious) {
        std::vector<EventDashboard::PlannedRequest> requests = plan.requests();
        for (EventDashboard::PlannedRequest& r : requests)
            if (r.role == RequestRole::Previous)
                std::swap(r.startText, r.endText);
        plan = EventDashboard::CSearchPlan::ofRequests(std::move(requests));
    }

    Vorlek::details::CLogCapture log;
    m_mgr->search(s_guid, plan);
    ASSERT_FALSE(m_mgr->isSearching());
    const EventDashboard::SearchResults results = m_mgr->takeResults();

    // The sizes must agree before the loop, which uses one index for the outcomes, the expected
    // states and the planned requests.
    ASSERT_EQ(results.outcomes().size(), c.states.size());
    for (size_t i = 0; i < c.states.size(); ++i) {
        const RequestOutcome& o = results.outcomes()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(o.request.kind, plan.requests()[i].kind);
        EXPECT_EQ(o.request.role, plan.requests()[i].role);
        EXPECT_EQ(o.state, c.states[i]);
        // What the cache keeps is the answer as the device sent it: it reads as the record.
        EXPECT_EQ(o.answer.empty(), !o.answered());
        EXPECT_EQ(o.result.has_value(), o.answered());
    }
    if (const auto* byType = results.find<Trelvon::BAResultByEventType>(
            RequestKind::CountByEventType)) {
        // Builds a second record from the raw answer text and compares it with the one the search
        // produced, so a result restored from the stored text has the same counts.
        Trelvon::BAResultByEventType again(
            results.outcome(RequestKind::CountByEventType)->answer);
        EXPECT_EQ(again.mapEventCount, byType->mapEventCount);
    }
    // failure() is null exactly when the search succeeded, and otherwise gives the reason and the
    // pair of the request that ended it.
    if (*c.failedRequest) {
        ASSERT_NE(results.failure(), nullptr);
        EXPECT_FALSE(results.succeeded());
        EXPECT_EQ(results.failure()->reason, c.failedRequest);
        EXPECT_EQ(results.failure()->code, c.failureCode);
    } else {
        EXPECT_EQ(results.failure(), nullptr);
        EXPECT_TRUE(results.succeeded());
    }
    // The fetch time is set whether or not the search succeeded.
    EXPECT_TRUE(results.fetched().isValid());
    std::vector<std::string> errors;
    for (const auto& e : log.entries())
        if (e.level == "ERROR")
            errors.push_back(e.message);
    // One failure gives one error entry: requests that were not sent add none of their own.
    // Entries of other levels are left out of the count.
    if (*c.logged) {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors.front().find(c.logged), std::string::npos) << errors.front();
    } else {
        EXPECT_TRUE(errors.empty());
    }
    EXPECT_TRUE(m_mgr->takeResults().outcomes().empty()) << "handed over once";
}

using State = EventDashboard::RequestOutcome::State;
// The last two rows show two kinds of failure. A failed task request ends the search and leaves
// both comparison requests unsent. A refused request for the previous period is logged and marked
// failed, yet the one after it is still answered and the search counts as succeeded.
INSTANTIATE_TEST_SUITE_P(
    SearchMgr, PlanCases,
    ::testing::Values(
        PlanCase{"AllAnswered",
                 "",
                 false,
                 {State::Answered, State::Answered, State::Answered, State::Answered,
                  State::Answered},
                 "",
                 {},
                 ""},
        PlanCase{"TaskFailsAndNothingIsComparedAfterIt",
                 R"({"endpoint":"countByTask","status":500,"withStatusBody":false})",
                 false,
                 {State::Answered, State::Answered, State::Failed, State::NotSent, State::NotSent},
                 "SearchDataByTask",
                 httpStatusError(kInternalServerError),
                 "malvek, SearchDataByTask Failed in EventDashboardMgr,  Code[2-500]"},
        PlanCase{"PreviousPeriodFailsOnItsOwn",
                 "",
                 true,
                 {State::Answered, State::Answered, State::Answered, State::Failed,
                  State::Answered},
                 "",
                 {},
                 "malvek, SearchDataOfThePreviousPeriod Failed in EventDashboardMgr,  "
                 "Code[3-1610612737]"}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// cancelSearch ends the wait while the first request waits for the device: the search is marked
// cancelled, no request after it is sent, the pairs stay zero and the worker is free soon after.
TEST_F(SearchMgrSim, CancelSearchEndsTheWaitAndSkipsTheLaterRequests)
{
    // The device would answer only after 20 s. Every time limit in this test is far below that, so
    // none can be met by simply waiting for the answer.
    ASSERT_TRUE(s_sim->setFault(R"({"endpoint":"countByTime","delayMs":20000})"));
    QElapsedTimer sinceCancel;
    QTimer::singleShot(300, m_mgr, [this, &sinceCancel] {
        sinceCancel.start();
        m_mgr->cancelSearch();
    });
    m_mgr->searchData(s_guid, m_byTime, m_byType, m_byTask);
    // The timer is started only inside the callback, so an invalid one means that the search ended
    // before the cancel was called.
    ASSERT_TRUE(sinceCancel.isValid());
    EXPECT_LT(sinceCancel.elapsed(), 2000);
    EXPECT_TRUE(m_mgr->wasCancelled());
    EXPECT_FALSE(m_mgr->isSearching());
    EXPECT_EQ(m_mgr->getTimeErrorCode(), ErrorCode());
    // The worker may outlive searchData for a moment. Five seconds are too short for the delayed
    // answer, so the pool can only be idle in time if the request was aborted.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000)) << "the request was not aborted";
    EXPECT_EQ(served("countByTime"), 1);
    EXPECT_EQ(served("countByEventType"), 0);
    EXPECT_EQ(served("countByTask"), 0);

    // The next search runs normally.
    ASSERT_TRUE(s_sim->reset());
    // The reset removed the delay, so an ordinary search can finish. It also shows that the
    // cancelled state does not carry over into the next one.
    m_mgr->searchData(s_guid, m_byTime, m_byType, m_byTask);
    EXPECT_EQ(m_mgr->searchState(), CEventSearchMgr::SearchState::Idle);
    Trelvon::BAResultByTask byTask;
    m_mgr->getResultByTask(byTask);
    EXPECT_FALSE(byTask.vecTaskResult.empty());
}

// A search the user cancels is no device failure: whichever request it waited on, the log gets
// the one note that it was cancelled and no error entry, not even once the aborted request ends.
TEST_F(SearchMgrSim, CancelledSearchLogsNoFailure)
{
    for (const char* endpoint : {"countByTime", "countByEventType", "countByTask"}) {
        SCOPED_TRACE(endpoint);
        ASSERT_TRUE(s_sim->reset());
        ASSERT_TRUE(s_sim->setFault(std::string("{\"endpoint\":\"") + endpoint +
                                    "\",\"delayMs\":20000}"));
        Vorlek::details::CLogCapture log;
        // Cancelled once the slow request has reached the device (bounded: 10 s of 20 ms looks).
        const long long before = served(endpoint);
        // A fixed delay would not do here, because the second and third endpoints are reached only
        // after the earlier requests have been answered. Polling cancels at the right request
        // however long that takes.
        QTimer poll;
        int looks = 0;
        QObject::connect(&poll, &QTimer::timeout, m_mgr, [&] {
            // After 500 looks the search is cancelled even if the request never arrived, so the
            // test can't hang. The count check below then fails, as it expects one request more
            // than before.
            if (++looks > 500 || served(endpoint) > before) {
                poll.stop();
                m_mgr->cancelSearch();
            }
        });
        poll.start(20);
        m_mgr->searchData(s_guid, m_byTime, m_byType, m_byTask);
        ASSERT_TRUE(m_mgr->wasCancelled());
        // The worker logs, if at all, when its aborted request returns.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
        // Exactly one more request: it had arrived when the cancel came, and it was not sent
        // again.
        EXPECT_EQ(served(endpoint), before + 1) << "cancelled while this request waited";
        EXPECT_TRUE(log.contains("the search was cancelled"));
        for (const Vorlek::details::LogEntry& e : log.entries()) {
            EXPECT_NE(e.level, "ERROR") << e.message;
            EXPECT_EQ(e.message.find("Failed"), std::string::npos) << e.message;
        }
    }
}

// The owner deleted while a request waits 20 s for the device (the client closing): searchData
// returns at once, and the task stops talking to the device.
TEST_F(SearchMgrSim, DestroyingTheOwnerDuringASlowRequestReturnsAtOnce)
{
    // The delay is on the second endpoint. The first request is answered quickly, so after 500 ms
    // the search is waiting in the middle of its sequence.
    ASSERT_TRUE(s_sim->setFault(R"({"endpoint":"countByEventType","delayMs":20000})"));
    QElapsedTimer sinceDelete;
    QTimer::singleShot(500, [this, &sinceDelete] {
        sinceDelete.start();
        // This deletes the manager while its own searchData is still on the call stack. `m_mgr`
        // dangles from here on, and the checks below use only the static getInstance and the
        // simulator.
        m_view.reset();
    });
    m_mgr->searchData(s_guid, m_byTime, m_byType, m_byTask);
    ASSERT_TRUE(sinceDelete.isValid());
    EXPECT_LT(sinceDelete.elapsed(), 2000);
    EXPECT_EQ(CEventSearchMgr::getInstance(), nullptr);
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000)) << "the request was not aborted";
    EXPECT_EQ(served("countByTask"), 0);
}

// Without a view the manager waits in an event loop of its own, no window shown, and each way a
// wait ends does what it does behind the dialog.
TEST_F(SearchMgrSim, WithoutAViewTheSearchWaitsWithoutAWindow)
{
    enum class End { Finished, Cancelled, OwnerDeleted };
    const struct {
        const char* name;
        End end;
    } cases[] = {{"Finished", End::Finished},
                 {"CancelSearch", End::Cancelled},
                 {"OwnerDeleted", End::OwnerDeleted}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s_sim->reset());
        // A round that deletes the owner leaves no manager behind. Creating both again when needed
        // lets the rounds stand in any order.
        if (!m_view) {
            m_view = std::make_unique<QWidget>();
            m_mgr = CEventSearchMgr::createInstance(m_view.get());
        }
        // With no waiter set, searchData runs its own event loop, so the timer below can still
        // fire during the wait.
        m_mgr->setWaiter(nullptr);
        if (c.end != End::Finished)
            ASSERT_TRUE(s_sim->setFault(R"({"endpoint":"countByTime","delayMs":20000})"));
        const long long typeRequests = served("countByEventType");
        bool dialogShown = false;
        QElapsedTimer sinceEnd;
        // The callback refers to variables of this loop round, so it must have run, or its manager
        // must be gone, before the round ends.
        QTimer::singleShot(300, m_mgr, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                dialogShown = dialogShown || (qobject_cast<QDialog*>(w) && w->isVisible());
            sinceEnd.start();
            if (c.end == End::Cancelled)
                m_mgr->cancelSearch();
            else if (c.end == End::OwnerDeleted)
                m_view.reset();
        });
        m_mgr->searchData(s_guid, m_byTime, m_byType, m_byTask);
        EXPECT_FALSE(dialogShown);
        switch (c.end) {
        case End::Finished: {
            EXPECT_EQ(m_mgr->searchState(), CEventSearchMgr::SearchState::Idle);
            Trelvon::BAResultByTask byTask;
            m_mgr->getResultByTask(byTask);
            EXPECT_FALSE(byTask.vecTaskResult.empty());
            // The search ended before the timer: let it fire while the manager is alive.
            QElapsedTimer wait;
            wait.start();
            // The callback comes about 300 ms after the search began. Events are processed in
            // steps of up to 50 ms until it has run, and after 5 s the loop gives up.
            while (!sinceEnd.isValid() && wait.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            break;
        }
        case End::Cancelled:
            ASSERT_TRUE(sinceEnd.isValid());
            EXPECT_LT(sinceEnd.elapsed(), 2000);
            EXPECT_TRUE(m_mgr->wasCancelled());
            EXPECT_EQ(served("countByEventType"), typeRequests) << "a request after the cancel";
            break;
        case End::OwnerDeleted:
            ASSERT_TRUE(sinceEnd.isValid());
            EXPECT_LT(sinceEnd.elapsed(), 2000);
            EXPECT_EQ(CEventSearchMgr::getInstance(), nullptr);
            break;
        }
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000)) << "the request was not aborted";
    }
    m_view.reset();
}

// The lines of a source file, `file` relative to the source root (none when missing).
std::vector<std::string> sourceLines(const std::string& file)
{
    std::ifstream in(std::string(EVENTDASH_SOURCE_DIR) + "/" + file);
    std::vector<std::string> lines;
    for (std::string text; std::getline(in, text);)
        lines.push_back(text);
    return lines;
}

// The member function whose definition holds line `line` (1-based): the nearest definition line
// "... CEventSearchMgr::name(" at or above it.
std::string definitionAround(const std::vector<std::string>& lines, int line)
{
    const std::string scope = "CEventSearchMgr::";
    for (int i = std::min(line, static_cast<int>(lines.size())) - 1; i >= 0; --i) {
        const std::string& text = lines[static_cast<size_t>(i)];
        const size_t at = text.find(scope);
        // Indented lines are passed over, because a qualified name there is a use inside a body
        // and not a definition. The check for an empty line comes first, before its first
        // character is read.
        if (text.empty() || text[0] == ' ' || at == std::string::npos)
            continue;
        // For "bool CEventSearchMgr::search(" the scope is found at 5 and is 17 long, so the name
        // starts at 22. The bracket is at 28, and 28 - 5 - 17 gives the 6 letters of "search".
        const size_t open = text.find('(', at);
        if (open != std::string::npos)
            return text.substr(at + scope.size(), open - at - scope.size());
    }
    return std::string();
}

// Makes each of the four requests fail in turn and follows the logged file and line back into the
// source text, to check that the entry points at the failing call in the right function and not at
// shared code.
TEST_F(SearchMgrSim, EachFailureEntryNamesItsCallSite)
{
    struct Case
    {
        const char* endpoint;
        const char* operation; // the function the entry names
        std::function<bool()> run;
    };
    const std::vector<Case> cases = {
        {"capabilities", "getSupportEvents",
         [this] {
             QString events;
             return m_mgr->getSupportEvents(events, s_guid);
         }},
        {"countByTime", "waitForSearchDataByTime",
         [this] { return m_mgr->waitForSearchDataByTime(m_byTime); }},
        {"countByEventType", "waitForSearchDataByEventType",
         [this] { return m_mgr->waitForSearchDataByEventType(m_byType); }},
        {"countByTask", "waitForSearchDataByTask",
         [this] { return m_mgr->waitForSearchDataByTask(m_byTask); }},
    };
    m_mgr->searchData(s_guid, m_byTime, m_byType, m_byTask); // stores the device
    ASSERT_EQ(m_mgr->getTimeErrorCode(), ErrorCode());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        ASSERT_TRUE(s_sim->reset());
        ASSERT_TRUE(s_sim->setFault(std::string("{\"endpoint\":\"") + c.endpoint +
                                    "\",\"status\":500,\"withStatusBody\":false}"));
        Vorlek::details::CLogCapture log;
        EXPECT_FALSE(c.run());
        std::vector<Vorlek::details::LogEntry> errors;
        for (const auto& e : log.entries())
            if (e.level == "ERROR")
                errors.push_back(e);
        // Exactly one error entry is expected, so a helper that logged the same failure a second
        // time would be noticed.
        ASSERT_EQ(errors.size(), 1u);
        const Vorlek::details::LogEntry& e = errors.front();
        EXPECT_NE(e.message.find("Code[2-500]"), std::string::npos) << e.message;
        // Relative to the source root on every machine, and the line is the failing call's.
        EXPECT_EQ(e.file, "plugin/EventDashboard/logical/EventDashboardMgr.cpp");
        EXPECT_EQ(e.shortFile, "EventDashboardMgr.cpp");
        EXPECT_EQ(e.function, std::string("EventDashboard::CEventSearchMgr::") + c.operation);
        const std::vector<std::string> lines = sourceLines(e.file);
        // This and the next assertion keep the line number between 1 and the number of lines, so
        // the index used below is valid. They also fail when the source file can't be read, since
        // the list is then empty.
        ASSERT_GE(static_cast<int>(lines.size()), e.line);
        ASSERT_GT(e.line, 0);
        EXPECT_NE(lines[static_cast<size_t>(e.line - 1)].find("VORLEK_LOCATION"), std::string::npos)
            << e.file << ":" << e.line;
        EXPECT_EQ(definitionAround(lines, e.line), c.operation) << e.file << ":" << e.line;
    }
}

// Needs no simulator, as nothing is sent: it only follows the single instance from one owner to
// the next.
TEST(SearchMgrInstance, OneLiveManagerPerOwner)
{
    auto first = std::make_unique<QObject>();
    CEventSearchMgr* a = CEventSearchMgr::createInstance(first.get());
    auto other = std::make_unique<QObject>();
    // While a manager lives, creating one for another owner returns the existing one. Its parent
    // stays the first owner, so only deleting that owner ends it.
    EXPECT_EQ(CEventSearchMgr::createInstance(other.get()), a);
    EXPECT_EQ(a->parent(), first.get());
    first.reset();
    EXPECT_EQ(CEventSearchMgr::getInstance(), nullptr);
    // Once the first owner is gone, the same call makes a new manager, this time owned by `other`.
    // It starts with a zero error pair and empty results.
    CEventSearchMgr* b = CEventSearchMgr::createInstance(other.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTimeErrorCode(), ErrorCode());
    Trelvon::BAResultByTask r;
    b->getResultByTask(r);
    EXPECT_TRUE(r.vecTaskResult.empty());
}

} // namespace
