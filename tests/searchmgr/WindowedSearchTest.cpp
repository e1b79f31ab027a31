// A picked period longer than the device's request limit, searched through the manager against the
// real simulator: its windows asked in order, merged into one answer per kind and role, and the
// dashboard model drawn from it, all checked against counts of the simulator's own store.
#include "EventDashboard/logical/EventDashboardMgr.h"
#include "EventDashboard/logical/PeriodRequests.h"
#include "EventDashboard/logical/RequestWindows.h"
#include "EventDashboard/logical/ResultCache.h"
#include "EventDashboard/ui/DashboardModel.h"
#include "EventDashboard/ui/SearchWaitDialog.h"

#include "Drumvel/DeviceRegistry.h"
#include "EventDb.h"
#include "Mirsk/DataStatisticsComm.h"
#include "RegisteredSimulator.h"
#include "SimulatorProcess.h"
#include "Trelvon/BARecords.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QWidget>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using EventDashboard::CEventSearchMgr;
using EventDashboard::RequestKind;
using EventDashboard::RequestOutcome;
using EventDashboard::RequestRole;

namespace {

const char* const kTypes = "linedetection,fielddetection,loitering,parking,";
const std::vector<std::string> kTypeList = {"linedetection", "fielddetection", "loitering",
                                            "parking"};

EventDashboard::PeriodPlanInput inputAt(const QDateTime& now)
{
    EventDashboard::PeriodPlanInput input;
    input.choice = EventDashboard::PeriodChoice::named(EventDashboard::PeriodName::Last90Days);
    input.now = now;
    input.locale = QLocale(QStringLiteral("en_GB"));
    input.device.known = true;
    input.device.maxTimeRangeDays = 31;
    input.device.timeSpanTypes = {"day"};
    input.kinds = {RequestKind::CountByTime, RequestKind::CountByEventType,
                   RequestKind::CountByTask};
    return input;
}

int64_t countOf(const Trelvon::EventCountMap& counts, const std::string& type)
{
    const auto it = counts.find(type);
    return it == counts.end() ? 0 : it->second;
}

// 95 generated days, plus three events of their own tasks on and beside each inner window edge
// of the last 90 days at the suite's "now", and two at the shown and the previous period's end:
// in the end's own second (before the end, which is half a second later) and in the next one.
class WindowedSearch : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        // Inside a second, as nearly every "now" is: the period then ends within the second its
        // last counted event was stored in.
        const QDateTime now = QDateTime::currentDateTime();
        s_now = new QDateTime(now.addMSecs(500 - now.time().msec()));
        s_dir = new QTemporaryDir();
        const EventDashboard::PeriodPlan plan = EventDashboard::planPeriod(inputAt(*s_now));
        const std::string csv = s_dir->filePath("edges.csv").toStdString();
        std::ofstream out(csv);
        out << "time,taskID,taskName,eventType\n";
        s_edges = new std::vector<QDateTime>();
        for (const EventDashboard::PlannedRequest& r : plan.requests)
            if (r.role == RequestRole::Shown && r.kind == RequestKind::CountByTime && r.window > 0)
                s_edges->push_back(r.start);
        for (size_t e = 0; e < s_edges->size(); ++e)
            for (int offset : {-1, 0, 1}) {
                const QDateTime t = s_edges->at(e).addSecs(offset);
                out << t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate).toStdString()
                    << ",edge-" << e << '-' << offset + 1 << ",edge,linedetection\n";
            }
        const std::pair<const char*, QDateTime> ends[] = {{"end", plan.period.current.end},
                                                          {"previous-end", plan.period.previous.end}};
        for (const auto& [name, end] : ends)
            for (int n = 0; n < 2; ++n) {
                const QDateTime t = QDateTime::fromSecsSinceEpoch(end.toSecsSinceEpoch() + n);
                out << t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate).toStdString()
                    << ',' << name << '-' << n << ",edge,linedetection\n";
            }
        out.close();

        SimulatorOptions options;
        options.generate = "days=95,tasks=9,seed=11";
        options.importCsv = csv;
        s_sim = new SimulatorProcess(options);
        s_registry = new Drumvel::CDeviceRegistry(s_dir->filePath("devices.json").toStdString());
        if (!s_sim->isRunning())
            return;
        s_guid = registerSimulator(*s_registry, *s_sim);
        Mirsk::CDataStatisticsComm::setRegistry(s_registry);
    }
    static void TearDownTestSuite()
    {
        Mirsk::CDataStatisticsComm::setRegistry(nullptr);
        delete s_registry;
        delete s_sim;
        delete s_edges;
        delete s_dir;
        delete s_now;
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_sim->isRunning()) << s_sim->startError();
        ASSERT_TRUE(s_sim->reset());
        m_view = std::make_unique<QWidget>();
        m_mgr = CEventSearchMgr::createInstance(m_view.get());
        m_mgr->setWaiter(EventDashboard::searchWaitDialog());
    }
    void TearDown() override { m_view.reset(); }

    EventDashboard::SearchResults search(const EventDashboard::CSearchPlan& plan)
    {
        m_mgr->search(s_guid, plan);
        EXPECT_FALSE(m_mgr->isSearching());
        return m_mgr->takeResults();
    }

    static inline QDateTime* s_now = nullptr;
    static inline QTemporaryDir* s_dir = nullptr;
    static inline std::vector<QDateTime>* s_edges = nullptr;
    static inline SimulatorProcess* s_sim = nullptr;
    static inline Drumvel::CDeviceRegistry* s_registry = nullptr;
    static inline std::string s_guid;

    std::unique_ptr<QWidget> m_view;
    CEventSearchMgr* m_mgr = nullptr;
};

// The store's own counts over [start, end): per type and per local day. The store keeps whole
// seconds; an event is in the range when its instant is, so the second an end falls inside of
// counts.
struct StoreCounts
{
    std::map<std::string, int64_t> perType;
    std::map<std::string, int64_t> perTask;
    std::map<QDate, int64_t> perDay; // the selected types only
};

StoreCounts storeCounts(const EventDb& db, const QDateTime& start, const QDateTime& end)
{
    StoreCounts c;
    const int64_t from = start.toMSecsSinceEpoch();
    const int64_t to = end.toMSecsSinceEpoch();
    for (const auto& row : db.rows("SELECT event_type, COUNT(*) FROM events WHERE time * 1000 >= ?1 "
                                   "AND time * 1000 < ?2 GROUP BY event_type",
                                   from, to))
        c.perType[row[0]] = std::stoll(row[1]);
    for (const auto& row : db.rows("SELECT task_id, COUNT(*) FROM events WHERE time * 1000 >= ?1 "
                                   "AND time * 1000 < ?2 GROUP BY task_id",
                                   from, to))
        c.perTask[row[0]] = std::stoll(row[1]);
    for (const auto& row : db.rows("SELECT time, event_type FROM events WHERE time * 1000 >= ?1 "
                                   "AND time * 1000 < ?2",
                                   from, to))
        if (std::find(kTypeList.begin(), kTypeList.end(), row[1]) != kTypeList.end())
            ++c.perDay[QDateTime::fromSecsSinceEpoch(std::stoll(row[0])).date()];
    return c;
}

TEST_F(WindowedSearch, NinetyDaysEqualTheStoresCountsWithEveryEdgeEventOnce)
{
    const EventDashboard::PeriodPlan period = EventDashboard::planPeriod(inputAt(*s_now));
    const EventDashboard::CSearchPlan plan = EventDashboard::searchPlanOf(period);
    ASSERT_EQ(plan.period().days(), 90);
    ASSERT_TRUE(plan.previousPeriod().isValid());
    ASSERT_EQ(s_edges->size(), 2u) << "90 days are asked in three windows";
    const long long timeBefore = s_sim->requestCount("countByTime");
    const long long typeBefore = s_sim->requestCount("countByEventType");
    const long long taskBefore = s_sim->requestCount("countByTask");

    EventDashboard::SearchResults results = search(plan);
    ASSERT_TRUE(results.succeeded()) << (results.failure() ? results.failure()->reason : "");
    // Three windows of the shown period per kind, three of the previous one for the trend.
    EXPECT_EQ(s_sim->requestCount("countByTime") - timeBefore, 3);
    EXPECT_EQ(s_sim->requestCount("countByEventType") - typeBefore, 6);
    EXPECT_EQ(s_sim->requestCount("countByTask") - taskBefore, 3);
    // One outcome per kind and role, covering the whole period.
    ASSERT_EQ(results.outcomes().size(), 4u);
    for (const RequestOutcome& o : results.outcomes()) {
        EXPECT_TRUE(o.answered());
        EXPECT_EQ(o.request.windowCount, 1);
    }
    EXPECT_EQ(results.outcome(RequestKind::CountByTask)->request.start, period.period.current.start);
    EXPECT_EQ(results.outcome(RequestKind::CountByTask)->request.end, period.period.current.end);

    const EventDb db(s_sim->dbPath());
    const StoreCounts shown = storeCounts(db, period.period.current.start, period.period.current.end);
    const StoreCounts before =
        storeCounts(db, period.period.previous.start, period.period.previous.end);
    ASSERT_GT(shown.perTask.size(), 1u);

    const auto* byType = results.find<Trelvon::BAResultByEventType>(RequestKind::CountByEventType);
    const auto* previous = results.find<Trelvon::BAResultByEventType>(RequestKind::CountByEventType,
                                                                       RequestRole::Previous);
    const auto* byTask = results.find<Trelvon::BAResultByTask>(RequestKind::CountByTask);
    const auto* byTime = results.find<Trelvon::BAResultByTime>(RequestKind::CountByTime);
    ASSERT_TRUE(byType && previous && byTask && byTime);
    for (const auto& [type, count] : shown.perType) {
        EXPECT_EQ(countOf(byType->mapEventCount, type), count) << type;
        EXPECT_EQ(countOf(previous->mapEventCount, type), before.perType.count(type) ? before.perType.at(type) : 0)
            << type;
    }
    // Every task once, with the events of every window.
    std::map<std::string, int64_t> tasks;
    for (const auto& task : byTask->vecTaskResult) {
        const std::string id(task.strTaskID);
        EXPECT_EQ(tasks.count(id), 0u) << id;
        int64_t sum = 0;
        for (const auto& [type, count] : task.mapEventCount)
            sum += count;
        tasks[id] = sum;
    }
    EXPECT_EQ(tasks, shown.perTask);
    for (size_t e = 0; e < s_edges->size(); ++e)
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(tasks["edge-" + std::to_string(e) + '-' + std::to_string(n)], 1) << e << n;
    // The end's own second is counted, the next one and the previous period's are not.
    EXPECT_EQ(tasks["end-0"], 1);
    EXPECT_EQ(tasks.count("end-1"), 0u);
    EXPECT_EQ(tasks.count("previous-end-0") + tasks.count("previous-end-1"), 0u);
    EXPECT_EQ(shown.perTask.count("end-0"), 1u) << "the store's count holds the end's second";
    EXPECT_EQ(before.perTask.count("previous-end-0"), 1u);
    EXPECT_EQ(before.perTask.count("previous-end-1"), 0u);
    EXPECT_EQ(byTime->vecTimeResult.size(), 90u);

    // The model draws the 90 days, each day as the store counts it, and the trend against the
    // previous 90 days.
    EventDashboard::SetupParameters settings;
    settings.ID = s_guid;
    settings.EventTypes = kTypes;
    const EventDashboard::CDashboardModel model =
        EventDashboard::CDashboardModel::build(results, settings, s_now->date(), *s_now);
    ASSERT_EQ(model.days().size(), 90u);
    EXPECT_EQ(model.days().front(), period.period.current.start.date());
    EXPECT_EQ(model.days().back(), s_now->date());
    EXPECT_EQ(model.previousPeriod().start(), period.period.previous.start)
        << model.previousPeriod().start().toString(Qt::ISODate).toStdString();
    EXPECT_EQ(model.previousPeriod().end(), period.period.previous.end)
        << model.previousPeriod().end().toString(Qt::ISODate).toStdString() << " "
        << period.period.previous.end.toString(Qt::ISODate).toStdString();
    int64_t total = 0;
    for (size_t d = 0; d < model.days().size(); ++d) {
        int64_t day = 0;
        for (const auto& row : model.dayGrid())
            day += row[d];
        const auto it = shown.perDay.find(model.days()[d]);
        EXPECT_EQ(day, it == shown.perDay.end() ? 0 : it->second) << model.days()[d].toString().toStdString();
        total += day;
    }
    EXPECT_EQ(model.total(), total);
}

// A picked period's windows that are over are asked once: the next search, from the same cache
// or from its file opened again (a restart), asks only the open window, and draws the same
// figures. A kept answer that no longer reads is asked again.
TEST_F(WindowedSearch, WindowsThatAreOverAreAskedOnceAndReadFromTheCacheAfter)
{
    using EventDashboard::CResultCache;
    enum class Next
    {
        Refresh,
        Restart,
        DamagedKeptTask
    };
    struct Case
    {
        const char* name;
        Next next;
        long long time, type, task; // the second search's requests
    };
    // The open window of each kind; the previous period (for the trend) is over, whole.
    const Case cases[] = {
        {"a refresh", Next::Refresh, 1, 1, 1},
        {"a restart", Next::Restart, 1, 1, 1},
        {"a kept task answer that does not read", Next::DamagedKeptTask, 1, 1, 2},
    };
    const EventDashboard::CSearchPlan plan =
        EventDashboard::searchPlanOf(EventDashboard::planPeriod(inputAt(*s_now)));
    const auto requests = [] {
        return std::vector<long long>{s_sim->requestCount("countByTime"),
                                      s_sim->requestCount("countByEventType"),
                                      s_sim->requestCount("countByTask")};
    };
    const auto asked = [&](const std::vector<long long>& before) {
        const std::vector<long long> now = requests();
        return std::vector<long long>{now[0] - before[0], now[1] - before[1], now[2] - before[2]};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string path = dir.filePath("EventDashboardCache").toStdString();
        auto cache = std::make_unique<CResultCache>(path);
        m_mgr->setWindowCache(cache.get());

        std::vector<long long> before = requests();
        EventDashboard::SearchResults first = search(plan);
        ASSERT_TRUE(first.succeeded());
        EXPECT_EQ(asked(before), (std::vector<long long>{3, 6, 3})) << "nothing kept yet";

        if (c.next == Next::Restart) {
            cache = std::make_unique<CResultCache>(path);
            m_mgr->setWindowCache(cache.get());
        } else if (c.next == Next::DamagedKeptTask) {
            const EventDashboard::PlannedRequest& firstTask = *plan.find(RequestKind::CountByTask);
            ASSERT_EQ(firstTask.window, 0);
            ASSERT_TRUE(cache->keepWindows(
                s_guid,
                {{RequestKind::CountByTask,
                  EventDashboard::requestKind(RequestKind::CountByTask).makeBody(firstTask),
                  "{\"CountByTaskResult\":{\"res"}},
                QDateTime::currentDateTime()));
        }
        before = requests();
        EventDashboard::SearchResults second = search(plan);
        ASSERT_TRUE(second.succeeded()) << (second.failure() ? second.failure()->reason : "");
        EXPECT_EQ(asked(before), (std::vector<long long>{c.time, c.type, c.task}));
        // The merged answers, in the device's answer form, are those of the first search.
        ASSERT_EQ(second.outcomes().size(), first.outcomes().size());
        for (size_t i = 0; i < first.outcomes().size(); ++i) {
            EXPECT_TRUE(second.outcomes()[i].answered());
            EXPECT_FALSE(first.outcomes()[i].answer.empty());
            EXPECT_EQ(second.outcomes()[i].answer, first.outcomes()[i].answer)
                << EventDashboard::requestKind(first.outcomes()[i].request.kind).logName;
        }
        m_mgr->setWindowCache(nullptr);
    }
    // Without a cache every window is asked again.
    const std::vector<long long> before = requests();
    ASSERT_TRUE(search(plan).succeeded());
    EXPECT_EQ(asked(before), (std::vector<long long>{3, 6, 3}));
}

// A window failing names the request; nothing after it is sent and the merged outcome is that
// failure, not the windows answered before it.
TEST_F(WindowedSearch, AFailingWindowEndsTheSearchAndIsNamed)
{
    ASSERT_TRUE(s_sim->setFault(R"({"endpoint":"countByTask","status":500,"withStatusBody":false})"));
    const long long timeBefore = s_sim->requestCount("countByTime");
    EventDashboard::SearchResults results =
        search(EventDashboard::searchPlanOf(EventDashboard::planPeriod(inputAt(*s_now))));
    ASSERT_NE(results.failure(), nullptr);
    EXPECT_EQ(results.failure()->reason, "SearchDataByTask");
    // The first window's count by time and by type were asked, then its task request failed.
    EXPECT_EQ(s_sim->requestCount("countByTime") - timeBefore, 1);
    ASSERT_EQ(results.outcomes().size(), 4u);
    EXPECT_EQ(results.outcome(RequestKind::CountByTask)->state, RequestOutcome::State::Failed);
    EXPECT_EQ(results.outcomes()[0].request.end, results.plan().period().end())
        << "the merged request covers every window";
    EXPECT_EQ(results.outcome(RequestKind::CountByTime)->state, RequestOutcome::State::NotSent)
        << "a total of some windows only is no answer";
}

} // namespace
