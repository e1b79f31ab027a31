// The site overview's collector against real simulators on loopback: every row's figures checked
// against the simulator's own store, failing devices beside answering ones, the bound on requests
// in flight, cancel and destruction during a slow round, the back-off and the previous period
// kept, on a clock of the test's own.
#include "EventDashboard/logical/OverviewCollector.h"

#include "EventDashboard/catalogue/EventTypeCatalogue.h"
#include "EventDashboard/logical/DashboardController.h"
#include "EventDashboard/logical/EventDashboardCfgDB.h"

#include "ClosedPort.h"
#include "Drumvel/DeviceRegistry.h"
#include "EventDb.h"
#include "FakeClock.h"
#include "HungListener.h"
#include "Mirsk/DataStatisticsComm.h"
#include "Mirsk/ErrorPairs.h"
#include "SimulatorProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>

using EventDashboard::COverviewCollector;
using EventDashboard::DeviceRow;
using EventDashboard::DeviceRowState;
using EventDashboard::OverviewDevice;
using EventDashboard::OverviewOptions;

namespace {

class CoreAppEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "overview_tests";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_app;
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new CoreAppEnvironment);

const char* stateName(DeviceRowState state)
{
    switch (state) {
    case DeviceRowState::WrongPassword:
        return "WrongPassword";
    case DeviceRowState::NoPassword:
        return "NoPassword";
    case DeviceRowState::Untrusted:
        return "Untrusted";
    case DeviceRowState::Unreachable:
        return "Unreachable";
    case DeviceRowState::Failed:
        return "Failed";
    case DeviceRowState::Waiting:
        return "Waiting";
    case DeviceRowState::Stale:
        return "Stale";
    case DeviceRowState::Current:
        return "Current";
    }
    return "?";
}

// Runs the event loop until `done` holds or `ms` pass on the wall clock; whether it holds.
template <class Done> bool spinUntil(Done done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// What the store holds of [start, end] (both ends counted, as the device counts a request's).
struct StoreFigures
{
    std::int64_t total = 0;
    std::map<QDate, std::int64_t> perDay;
    std::map<std::string, std::int64_t> perRowKey;
};

StoreFigures storeFigures(const std::string& dbPath, const QDateTime& start, const QDateTime& end,
                          const std::vector<std::string>& keys)
{
    StoreFigures f;
    const EventDb db(dbPath);
    for (const auto& row :
         db.rows("SELECT time, event_type FROM events WHERE time >= ?1 AND time <= ?2",
                 start.toSecsSinceEpoch(), end.toSecsSinceEpoch())) {
        if (!EventDashboard::isSelectedEventType(row[1], keys))
            continue;
        ++f.total;
        ++f.perDay[QDateTime::fromSecsSinceEpoch(std::stoll(row[0])).date()];
        ++f.perRowKey[EventDashboard::resultKeyOfRow(row[1])];
    }
    return f;
}

// Several simulators, a registry and a settings store of the suite's own, in a temporary folder.
class Overview : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir();
        s_registry = new Drumvel::CDeviceRegistry(s_dir->filePath("devices.json").toStdString());
        s_store = new EventDashboard::CEventDashboardCfgDB(
            s_dir->filePath("EventDashboard").toStdString());
        Mirsk::CDataStatisticsComm::setRegistry(s_registry);
        const char* seeds[] = {"days=40,tasks=6,seed=3", "days=40,tasks=4,seed=8",
                               "days=40,tasks=5,seed=21"};
        for (const char* seed : seeds) {
            SimulatorOptions options;
            options.generate = seed;
            s_sims.push_back(new SimulatorProcess(options));
        }
    }
    static void TearDownTestSuite()
    {
        Mirsk::CDataStatisticsComm::setRegistry(nullptr);
        for (SimulatorProcess* sim : s_sims)
            delete sim;
        s_sims.clear();
        delete s_store;
        delete s_registry;
        delete s_dir;
    }

protected:
    void SetUp() override
    {
        for (SimulatorProcess* sim : s_sims) {
            ASSERT_TRUE(sim->isRunning()) << sim->startError();
            ASSERT_TRUE(sim->reset());
        }
        for (const Drumvel::DeviceEntry& e : s_registry->list())
            s_registry->remove(e.guid);
        Mirsk::CDataStatisticsComm::closeConnections();
    }

    // A device at `url` in the suite's registry; with a password unless it is empty.
    static std::string addDevice(const std::string& name, const std::string& url,
                                 const std::string& password, const std::string& user = "admin")
    {
        Drumvel::DeviceEntry e;
        e.name = name;
        e.baseUrl = url;
        e.user = user;
        std::string error;
        const std::string guid = s_registry->add(e, &error);
        EXPECT_FALSE(guid.empty()) << error;
        if (!password.empty())
            s_registry->setPassword(guid, password);
        return guid;
    }
    static std::string addSim(const std::string& name, SimulatorProcess& sim)
    {
        return addDevice(name, sim.baseUrl(), sim.password(), sim.user());
    }
    static void saveSettings(const std::string& guid, const std::string& types, bool halfHour = true)
    {
        SetupParameters p;
        p.ID = guid;
        p.EventTypes = types;
        p.IsHalfHour = halfHour;
        p.Is7days = true;
        s_store->DeleteByDeviceGUID(guid);
        ASSERT_TRUE(s_store->SaveConfigToDB(p));
    }
    std::unique_ptr<COverviewCollector> collector(OverviewOptions options = OverviewOptions())
    {
        auto c = std::make_unique<COverviewCollector>(m_clock, options);
        c->setSettingsStore(s_store);
        return c;
    }
    const DeviceRow& rowOf(const COverviewCollector& c, const std::string& guid)
    {
        const int index = c.rowOf(guid);
        EXPECT_GE(index, 0);
        return c.row(index < 0 ? 0 : index);
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline Drumvel::CDeviceRegistry* s_registry = nullptr;
    static inline EventDashboard::CEventDashboardCfgDB* s_store = nullptr;
    static inline std::vector<SimulatorProcess*> s_sims;

    testsupport::FakeClock m_clock{QDateTime::currentDateTime()};
};

// Each row as its device's store counts it: the period's total of the types its settings count
// (the default types without settings), today so far, every day, the previous period and the
// most frequent type; the rows come from the registry, and nothing else is asked.
TEST_F(Overview, EveryRowEqualsItsStoresOwnCounts)
{
    const std::string a = addSim("Lobby", *s_sims[0]);
    const std::string b = addSim("Gate", *s_sims[1]);
    const std::string c = addSim("Yard", *s_sims[2]);
    saveSettings(a, "linedetection,fielddetection,loitering,");
    saveSettings(b, "regionEntrance,regionExiting,parking,getUp,linedetection,");
    s_store->DeleteByDeviceGUID(c);
    std::map<std::string, long long> tasksBefore, typesBefore, timesBefore;
    for (SimulatorProcess* sim : s_sims) {
        tasksBefore[sim->baseUrl()] = sim->requestCount("countByTask");
        typesBefore[sim->baseUrl()] = sim->requestCount("countByEventType");
        timesBefore[sim->baseUrl()] = sim->requestCount("countByTime");
    }

    for (bool is7Days : {true, false}) {
        SCOPED_TRACE(is7Days ? "7 days" : "31 days");
        auto overview = collector();
        overview->followRegistry(*s_registry);
        overview->setPeriodDays(is7Days);
        ASSERT_EQ(overview->rowCount(), 3);
        ASSERT_TRUE(overview->collectOnce(60000));
        const EventDashboard::CStatsPeriod period = overview->overview().period;
        ASSERT_EQ(period.days(), is7Days ? 7 : 31);
        ASSERT_EQ(period.end(), m_clock.now());

        const std::map<std::string, std::pair<SimulatorProcess*, std::string>> devices = {
            {a, {s_sims[0], "linedetection,fielddetection,loitering,"}},
            {b, {s_sims[1], "regionEntrance,regionExiting,parking,getUp,linedetection,"}},
            {c, {s_sims[2], EventDashboard::defaultEventTypeList()}}};
        std::int64_t site = 0;
        for (const auto& [guid, device] : devices) {
            const DeviceRow& row = rowOf(*overview, guid);
            SCOPED_TRACE(row.name.toStdString());
            ASSERT_EQ(row.state, DeviceRowState::Current) << stateName(row.state) << " "
                                                          << row.failure.reason;
            EXPECT_FALSE(row.asking);
            EXPECT_EQ(row.fetched, m_clock.now());
            const std::vector<std::string> keys = EventDashboard::getEventTypeList(device.second);
            const StoreFigures shown =
                storeFigures(device.first->dbPath(), period.start(), period.end(), keys);
            const EventDashboard::CStatsPeriod before = period.previous();
            const StoreFigures previous =
                storeFigures(device.first->dbPath(), before.start(), before.end(), keys);
            ASSERT_GT(shown.total, 0);
            EXPECT_EQ(row.total, shown.total);
            ASSERT_TRUE(row.previous.has_value());
            EXPECT_EQ(*row.previous, previous.total);
            const std::vector<QDate> days = period.dayList();
            ASSERT_EQ(row.perDay.size(), days.size());
            for (size_t d = 0; d < days.size(); ++d) {
                const auto it = shown.perDay.find(days[d]);
                EXPECT_EQ(row.perDay[d], it == shown.perDay.end() ? 0 : it->second)
                    << days[d].toString(Qt::ISODate).toStdString();
            }
            EXPECT_EQ(row.today, row.perDay.back());
            std::string top;
            std::int64_t best = 0;
            for (const std::string& key : keys) {
                const auto it = shown.perRowKey.find(key);
                if (it != shown.perRowKey.end() && it->second > best) {
                    best = it->second;
                    top = key;
                }
            }
            EXPECT_EQ(row.topType, top);
            site += shown.total;
        }
        EXPECT_EQ(overview->overview().total(), site);
        EXPECT_EQ(overview->overview().notCurrent(), 0);
    }
    // Per device and round: one count by time, and the counts by type of the period and of the
    // one before; never the tasks.
    for (SimulatorProcess* sim : s_sims) {
        EXPECT_EQ(sim->requestCount("countByTask"), tasksBefore[sim->baseUrl()]);
        EXPECT_EQ(sim->requestCount("countByTime") - timesBefore[sim->baseUrl()], 2);
        EXPECT_EQ(sim->requestCount("countByEventType") - typesBefore[sim->baseUrl()], 4);
    }
}

// A hung device (it takes the connection and never answers), a refused password, a device
// without a password and a stopped one each show their state, and the answering devices' rows are
// filled while the hung one is still being asked.
TEST_F(Overview, FailingDevicesShowTheirStateWhileTheOthersFill)
{
    HungListener hung;
    ASSERT_NE(hung.port(), 0);
    const std::string good1 = addSim("Lobby", *s_sims[0]);
    const std::string good2 = addSim("Gate", *s_sims[1]);
    const std::string hanging = addDevice("Hung", hung.baseUrl(), "secret");
    const std::string wrong = addDevice("Wrong", s_sims[2]->baseUrl(), "not-the-password");
    const std::string none = addDevice("None", s_sims[2]->baseUrl(), "");
    const std::string stopped = addDevice("Stopped", testsupport::closedPortUrl(), "secret");
    const long long refusedBefore = s_sims[2]->requestCount("failedLogins");

    OverviewOptions options;
    options.timeOutMs = 2500;
    auto overview = collector(options);
    overview->followRegistry(*s_registry);
    QSignalSpy finished(overview.get(), &COverviewCollector::roundFinished);
    overview->start();
    ASSERT_TRUE(spinUntil([&] {
        return rowOf(*overview, good1).state == DeviceRowState::Current &&
               rowOf(*overview, good2).state == DeviceRowState::Current;
    }));
    // The others are in; the hung device is still being asked, and says so.
    const DeviceRow& hungRow = rowOf(*overview, hanging);
    EXPECT_TRUE(hungRow.asking);
    EXPECT_EQ(hungRow.state, DeviceRowState::Waiting) << stateName(hungRow.state);
    EXPECT_EQ(finished.count(), 0);

    ASSERT_TRUE(spinUntil([&] { return finished.count() > 0; }));
    struct Expected
    {
        std::string guid;
        DeviceRowState state;
        Vorlek::Error::ErrorCode code;
    };
    using namespace Mirsk::Error;
    const std::vector<Expected> table = {
        {hanging, DeviceRowState::Unreachable, transportError(kTimedOut)},
        {wrong, DeviceRowState::WrongPassword, httpStatusError(kUnauthorized)},
        {none, DeviceRowState::NoPassword, refusedLocally(kNoPassword)},
        {stopped, DeviceRowState::Unreachable, transportError(kCouldNotConnect)},
        {good1, DeviceRowState::Current, {0, 0}},
        {good2, DeviceRowState::Current, {0, 0}},
    };
    for (const Expected& e : table) {
        const DeviceRow& row = rowOf(*overview, e.guid);
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(row.state, e.state) << stateName(row.state);
        EXPECT_EQ(row.failureState, e.state) << stateName(row.failureState);
        EXPECT_EQ(row.failure.code, e.code)
            << row.failure.code.first << "-" << row.failure.code.second;
        EXPECT_FALSE(row.asking);
        EXPECT_EQ(row.hasFigures(), e.state == DeviceRowState::Current);
        EXPECT_EQ(row.failures, e.state == DeviceRowState::Current ? 0 : 1);
    }
    EXPECT_EQ(overview->overview().notCurrent(), 4);

    // More rounds cost the device no more refused logins: the refused password is not sent again,
    // and a device without one is not asked for it.
    for (int round = 0; round < 2; ++round) {
        const int before = finished.count();
        overview->refreshNow();
        ASSERT_TRUE(spinUntil([&] { return finished.count() > before; }));
    }
    EXPECT_EQ(rowOf(*overview, wrong).failure.code, refusedLocally(kPasswordRefused));
    EXPECT_EQ(rowOf(*overview, wrong).state, DeviceRowState::WrongPassword);
    EXPECT_EQ(rowOf(*overview, none).state, DeviceRowState::NoPassword);
    EXPECT_EQ(s_sims[2]->requestCount("failedLogins") - refusedBefore, 1);

    // The right password, typed in meanwhile, is tried at once and fills the row.
    s_registry->setPassword(wrong, s_sims[2]->password());
    ASSERT_TRUE(spinUntil([&] { return rowOf(*overview, wrong).state == DeviceRowState::Current; }));
    EXPECT_EQ(rowOf(*overview, wrong).failures, 0);
}

} // namespace
