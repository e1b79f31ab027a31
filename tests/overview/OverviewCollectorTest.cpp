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
#include "TestCertificates.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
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

    // The settings' rolling 7 and 31 days, asked up to now; and a whole last week, asked up to
    // its last second, with the week before it for the trend.
    struct PeriodCase
    {
        const char* name;
        std::optional<EventDashboard::PeriodName> named;
        bool is7Days;
        int days;
    };
    const PeriodCase periods[] = {{"7 days", std::nullopt, true, 7},
                                  {"31 days", std::nullopt, false, 31},
                                  {"last week", EventDashboard::PeriodName::LastWeek, true, 7}};
    // The connections each device accepted; a stats request of the test's makes one of its own,
    // measured first and taken off.
    std::map<std::string, long long> connections, ownShare;
    for (SimulatorProcess* sim : s_sims) {
        const long long first = sim->requestCount("connections");
        ownShare[sim->baseUrl()] = sim->requestCount("connections") - first;
    }
    bool firstRound = true;
    for (const PeriodCase& p : periods) {
        SCOPED_TRACE(p.name);
        auto overview = collector();
        overview->followRegistry(*s_registry);
        if (p.named)
            overview->setPeriod(EventDashboard::PeriodChoice::named(*p.named));
        else
            overview->setPeriodDays(p.is7Days);
        ASSERT_EQ(overview->rowCount(), 3);
        ASSERT_TRUE(overview->collectOnce(60000));
        const EventDashboard::CStatsPeriod period = overview->overview().period;
        ASSERT_EQ(period.days(), p.days);
        // What the device is asked up to, both ends counted.
        QDateTime shownEnd = period.end();
        QDateTime previousStart = period.previous().start();
        QDateTime previousEnd = period.previous().end();
        if (p.named) {
            const EventDashboard::ResolvedPeriod resolved =
                EventDashboard::resolvePeriod(*overview->periodChoice(), m_clock.now(), QLocale());
            ASSERT_EQ(period.start(), resolved.current.start);
            ASSERT_EQ(period.end(), resolved.current.end);
            ASSERT_LT(period.end(), m_clock.now());
            shownEnd = period.end().addSecs(-1);
            previousStart = resolved.previous.start;
            previousEnd = resolved.previous.end.addSecs(-1);
        } else {
            ASSERT_EQ(period.end(), m_clock.now());
        }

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
                storeFigures(device.first->dbPath(), period.start(), shownEnd, keys);
            const StoreFigures previous =
                storeFigures(device.first->dbPath(), previousStart, previousEnd, keys);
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
        // Later rounds go on each device's kept connection: none is opened anew.
        for (SimulatorProcess* sim : s_sims) {
            const long long now = sim->requestCount("connections");
            if (!firstRound)
                EXPECT_EQ(now - connections[sim->baseUrl()], ownShare[sim->baseUrl()])
                    << sim->baseUrl();
            connections[sim->baseUrl()] = now;
        }
        firstRound = false;
    }
    // Per device and round: one count by time, and the counts by type of the period and of the
    // one before; never the tasks.
    for (SimulatorProcess* sim : s_sims) {
        EXPECT_EQ(sim->requestCount("countByTask"), tasksBefore[sim->baseUrl()]);
        EXPECT_EQ(sim->requestCount("countByTime") - timesBefore[sim->baseUrl()], 3);
        EXPECT_EQ(sim->requestCount("countByEventType") - typesBefore[sim->baseUrl()], 6);
    }
}

// A hung device (it takes the connection and never answers), a refused password, a device
// without a password and a stopped one each show their state, and the answering devices' rows are
// filled while the hung one is still being asked.
TEST_F(Overview, FailingDevicesShowTheirStateWhileTheOthersFill)
{
    HungListener hung;
    ASSERT_NE(hung.port(), 0);
    // A device whose certificate signs itself, which nobody trusted.
    TestCertificates certificates(s_dir->path().toStdString());
    ASSERT_TRUE(certificates.makeServer("self", "127.0.0.1", "IP:127.0.0.1", ""))
        << certificates.error();
    SimulatorOptions tls;
    tls.generate = "days=3,tasks=2,seed=4";
    tls.extraArgs = {"--tls-cert", certificates.certificatePath("self"), "--tls-key",
                     certificates.keyPath("self")};
    SimulatorProcess https(tls);
    ASSERT_TRUE(https.isRunning()) << https.startError();
    const std::string untrusted = addSim("Self-signed", https);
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
        {untrusted, DeviceRowState::Untrusted, transportError(kCertificateUntrusted)},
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
    EXPECT_EQ(overview->overview().notCurrent(), 5);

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

// Waits until the simulator serves no request (one left over from a slow test before has ended),
// then starts its count of requests at once anew.
bool quiet(SimulatorProcess& sim)
{
    return spinUntil([&] { return sim.requestCount("inService") == 0; }, 15000) && sim.reset();
}

struct BoundCase
{
    const char* name;
    int devices;
    int bound;
};

class OverviewBound : public Overview, public ::testing::WithParamInterface<BoundCase>
{
};

// The devices are asked side by side up to the bound and never more: counted where the requests
// arrive, at one simulator behind every device, each request held there for a while. With eight
// devices and a bound of eight all eight are in service at once, so nothing on the client's side
// (the login gate, the registry, the sessions) makes them wait for each other.
TEST_P(OverviewBound, RequestsInFlightReachTheBoundAndNeverPassIt)
{
    const BoundCase& c = GetParam();
    SimulatorProcess& sim = *s_sims[0];
    ASSERT_TRUE(quiet(sim));
    std::vector<std::string> guids;
    for (int i = 0; i < c.devices; ++i)
        guids.push_back(addSim("Device " + std::to_string(i), sim));
    ASSERT_TRUE(sim.setFault(R"({"endpoint":"countByTime","delayMs":1500})"));
    OverviewOptions options;
    options.maxInFlight = c.bound;
    auto overview = collector(options);
    overview->followRegistry(*s_registry);
    int most = 0;
    QObject::connect(overview.get(), &COverviewCollector::rowChanged, [&](int) {
        int asking = 0;
        for (const DeviceRow& row : overview->overview().rows)
            asking += row.asking ? 1 : 0;
        most = std::max(most, asking);
    });
    ASSERT_TRUE(overview->collectOnce(60000));
    EXPECT_EQ(sim.requestCount("peakInService"), c.bound);
    EXPECT_EQ(most, c.bound);
    for (const std::string& guid : guids)
        EXPECT_EQ(rowOf(*overview, guid).state, DeviceRowState::Current);
    sim.reset();
}

INSTANTIATE_TEST_SUITE_P(Bounds, OverviewBound,
                         ::testing::Values(BoundCase{"FourDevicesTwoAtATime", 4, 2},
                                           BoundCase{"EightDevicesAllAtOnce", 8, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// cancel() and the collector's end during a slow round return at once, every transfer is
// aborted, and nothing of the round reaches the rows afterwards.
TEST_F(Overview, CancelAndDestructionDuringASlowRoundReturnAtOnce)
{
    for (SimulatorProcess* sim : s_sims)
        addSim(sim->baseUrl(), *sim);
    const auto allInService = [&] {
        for (SimulatorProcess* sim : s_sims)
            if (sim->requestCount("inService") != 1)
                return false;
        return true;
    };
    for (const char* how : {"cancel", "destroy"}) {
        SCOPED_TRACE(how);
        // Each time on simulators that serve nothing else, so that what is in service is this
        // round's.
        for (SimulatorProcess* sim : s_sims) {
            ASSERT_TRUE(quiet(*sim));
            ASSERT_TRUE(sim->setFault(R"({"endpoint":"countByTime","delayMs":4000})"));
        }
        auto overview = collector();
        overview->followRegistry(*s_registry);
        QSignalSpy changed(overview.get(), &COverviewCollector::rowChanged);
        QSignalSpy finished(overview.get(), &COverviewCollector::roundFinished);
        overview->start();
        ASSERT_TRUE(spinUntil(allInService));
        ASSERT_TRUE(overview->isBusy());
        QElapsedTimer t;
        t.start();
        if (std::string(how) == "cancel") {
            overview->cancel();
            EXPECT_LT(t.elapsed(), 1000);
            EXPECT_FALSE(overview->isBusy());
            EXPECT_EQ(finished.count(), 1);
            for (const DeviceRow& row : overview->overview().rows) {
                EXPECT_FALSE(row.asking);
                EXPECT_EQ(row.state, DeviceRowState::Waiting);
                EXPECT_EQ(row.failures, 0);
            }
            const int changes = changed.count();
            // The aborted requests end within Mirsk's poll; their outcome must not come back.
            QElapsedTimer later;
            later.start();
            while (later.elapsed() < 600)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_EQ(changed.count(), changes);
            EXPECT_FALSE(overview->nextDue().isValid());
        } else {
            overview.reset();
            EXPECT_LT(t.elapsed(), 1000);
            // Whatever the workers still post finds no receiver.
            QElapsedTimer later;
            later.start();
            while (later.elapsed() < 600)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    for (SimulatorProcess* sim : s_sims)
        sim->reset();
}

// A device that keeps failing is asked again after 1, 2, 5, then every 10 minutes, the others
// not sooner than their interval; once it answers it is back on the interval. A failure after
// figures keeps them, with their fetch time, as Stale. All on the test's clock.
TEST_F(Overview, AFailingDeviceBacksOffOnItsOwnAndKeepsItsLastFigures)
{
    SimulatorProcess& failing = *s_sims[0];
    SimulatorProcess& fine = *s_sims[1];
    ASSERT_TRUE(quiet(failing));
    const std::string bad = addSim("Failing", failing);
    const std::string good = addSim("Fine", fine);
    ASSERT_TRUE(failing.setFault(R"({"endpoint":"*","status":500,"withStatusBody":false})"));
    auto overview = collector();
    overview->followRegistry(*s_registry);
    QSignalSpy finished(overview.get(), &COverviewCollector::roundFinished);
    ASSERT_TRUE(overview->collectOnce(30000));
    ASSERT_EQ(overview->refreshIntervalMs(), EventDashboard::CDashboardController::kHalfHourMs);
    EXPECT_EQ(rowOf(*overview, bad).state, DeviceRowState::Failed);
    EXPECT_EQ(rowOf(*overview, bad).failure.code, Mirsk::Error::httpStatusError(500));

    const long long fineAsked = fine.requestCount("countByTime");
    const int delaysS[] = {60, 120, 300, 600, 600, 600};
    for (size_t i = 0; i < std::size(delaysS); ++i) {
        SCOPED_TRACE(i);
        const DeviceRow& row = rowOf(*overview, bad);
        ASSERT_EQ(row.failures, int(i) + 1);
        ASSERT_EQ(m_clock.now().secsTo(row.nextTry), delaysS[i]);
        const long long asked = failing.requestCount("countByTime");
        m_clock.advance((delaysS[i] - 1) * 1000LL);
        EXPECT_FALSE(rowOf(*overview, bad).asking);
        m_clock.advance(1000);
        EXPECT_TRUE(rowOf(*overview, bad).asking);
        const int before = finished.count();
        ASSERT_TRUE(spinUntil([&] { return finished.count() > before; }));
        EXPECT_EQ(failing.requestCount("countByTime") - asked, 1);
    }
    // 38 minutes on: the answering device had its one refresh, at 30.
    EXPECT_EQ(fine.requestCount("countByTime") - fineAsked, 1);

    // Back: on the interval again.
    ASSERT_TRUE(failing.reset());
    m_clock.advance(600 * 1000);
    ASSERT_TRUE(spinUntil([&] { return !overview->isBusy(); }));
    const DeviceRow& back = rowOf(*overview, bad);
    ASSERT_EQ(back.state, DeviceRowState::Current);
    EXPECT_EQ(back.failures, 0);
    EXPECT_EQ(back.failureState, DeviceRowState::Current);
    EXPECT_EQ(m_clock.now().msecsTo(back.nextTry), overview->refreshIntervalMs());
    const QDateTime fetched = back.fetched;
    const std::int64_t total = back.total;
    ASSERT_GT(total, 0);

    // Failing again: the figures stay, dimmed, with when they were fetched and why they are old.
    ASSERT_TRUE(failing.setFault(R"({"endpoint":"*","status":500,"withStatusBody":false})"));
    m_clock.advance(60 * 1000);
    ASSERT_TRUE(overview->collectOnce(30000));
    const DeviceRow& stale = rowOf(*overview, bad);
    EXPECT_EQ(stale.state, DeviceRowState::Stale);
    EXPECT_EQ(stale.failureState, DeviceRowState::Failed);
    EXPECT_EQ(stale.fetched, fetched);
    EXPECT_EQ(stale.total, total);
    EXPECT_EQ(overview->overview().total(), total + rowOf(*overview, good).total);
    failing.reset();
}

// The previous period's counts are asked once while its stretch stays the same: a whole last week
// is not asked again, a rolling seven days is asked again when now has moved.
TEST_F(Overview, ThePreviousPeriodIsAskedOnlyWhenItsStretchMoved)
{
    SimulatorProcess& sim = *s_sims[2];
    const std::string guid = addSim("Yard", sim);
    auto overview = collector();
    overview->followRegistry(*s_registry);

    struct Step
    {
        const char* what;
        bool lastWeek;    // else the last 7 days
        qint64 advanceMs; // before the round; 0: refreshNow at the same moment
        long long typeRequests;
    };
    const Step steps[] = {
        {"last week, first round", true, 0, 2},
        {"last week, again", true, 0, 1},
        {"last week, an hour on", true, 3600 * 1000, 1},
        {"last 7 days, first round", false, 0, 2},
        {"last 7 days, same moment", false, 0, 1},
        {"last 7 days, an hour on", false, 3600 * 1000, 2},
    };
    std::optional<std::int64_t> lastWeekPrevious;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Whatever this step starts counts: a new period is asked at once, the timer's round
        // during the hour too.
        const long long before = sim.requestCount("countByEventType");
        if (step.lastWeek)
            overview->setPeriod(EventDashboard::PeriodChoice::named(EventDashboard::PeriodName::LastWeek));
        else
            overview->setPeriodDays(true);
        if (step.advanceMs)
            m_clock.advance(step.advanceMs);
        ASSERT_TRUE(overview->collectOnce(30000));
        EXPECT_EQ(sim.requestCount("countByEventType") - before, step.typeRequests);
        const DeviceRow& row = rowOf(*overview, guid);
        ASSERT_EQ(row.state, DeviceRowState::Current);
        ASSERT_TRUE(row.previous.has_value());
        const EventDashboard::CStatsPeriod period = overview->overview().period;
        const EventDashboard::ResolvedPeriod resolved =
            step.lastWeek ? EventDashboard::resolvePeriod(*overview->periodChoice(), m_clock.now(),
                                                          QLocale())
                          : EventDashboard::ResolvedPeriod{
                                {period.start(), period.end()},
                                {period.previous().start(), period.previous().end()}};
        // A whole period is asked up to its last second; a rolling one up to now.
        const QDateTime previousEnd =
            step.lastWeek ? resolved.previous.end.addSecs(-1) : resolved.previous.end;
        const StoreFigures previous =
            storeFigures(sim.dbPath(), resolved.previous.start, previousEnd,
                         EventDashboard::getEventTypeList(EventDashboard::defaultEventTypeList()));
        EXPECT_EQ(*row.previous, previous.total);
        if (step.lastWeek) {
            if (lastWeekPrevious)
                EXPECT_EQ(*row.previous, *lastWeekPrevious);
            lastWeekPrevious = row.previous;
        }
    }
}

// The rounds run on the shortest refresh interval of the devices' settings (half an hour for a
// device without any), or on the one given.
TEST_F(Overview, TheRoundsRunOnTheShortestIntervalOfTheDevices)
{
    struct Case
    {
        const char* name;
        std::vector<std::optional<bool>> halfHour; // per device; nullopt: no settings
        int optionMs;
        int expectedMs;
    };
    const int half = EventDashboard::CDashboardController::kHalfHourMs;
    const int hour = EventDashboard::CDashboardController::kOneHourMs;
    const std::vector<Case> cases = {
        {"no settings", {std::nullopt, std::nullopt}, 0, half},
        {"an hour and none", {false, std::nullopt}, 0, half},
        {"an hour and half an hour", {false, true}, 0, half},
        {"every one an hour", {false, false}, 0, hour},
        {"the option wins", {false, false}, 5 * 60 * 1000, 5 * 60 * 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OverviewDevice> devices;
        for (size_t i = 0; i < c.halfHour.size(); ++i) {
            // Not registered: each fails at once, without a request.
            const std::string id = std::string("unknown-") + c.name + std::to_string(i);
            devices.push_back(OverviewDevice{id, QString::fromStdString(id)});
            if (c.halfHour[i])
                saveSettings(id, "linedetection,", *c.halfHour[i]);
            else
                s_store->DeleteByDeviceGUID(id);
        }
        OverviewOptions options;
        options.refreshMs = c.optionMs;
        auto overview = collector(options);
        overview->setDevices(devices);
        ASSERT_TRUE(overview->collectOnce(30000));
        EXPECT_EQ(overview->refreshIntervalMs(), c.expectedMs);
        for (const DeviceRow& row : overview->overview().rows) {
            EXPECT_EQ(row.state, DeviceRowState::Unreachable);
            EXPECT_EQ(row.failure.code,
                      Mirsk::Error::refusedLocally(Mirsk::Error::kUnknownDevice));
        }
    }
}

// Devices added to the registry get a row and are asked at once; a renamed one keeps its row and
// figures; a removed one loses its row.
TEST_F(Overview, TheRowsFollowTheRegistry)
{
    const std::string first = addSim("Lobby", *s_sims[0]);
    auto overview = collector();
    overview->followRegistry(*s_registry);
    QSignalSpy reset(overview.get(), &COverviewCollector::rowsReset);
    ASSERT_TRUE(overview->collectOnce(30000));
    ASSERT_EQ(overview->rowCount(), 1);

    const std::string second = addSim("Gate", *s_sims[1]);
    ASSERT_TRUE(spinUntil([&] {
        return overview->rowCount() == 2 && overview->row(1).state == DeviceRowState::Current;
    }));
    EXPECT_EQ(overview->row(1).deviceId, second);
    EXPECT_EQ(overview->row(1).name, QStringLiteral("Gate"));
    EXPECT_GE(reset.count(), 1);

    const QDateTime fetched = rowOf(*overview, first).fetched;
    Drumvel::DeviceEntry renamed = *s_registry->find(first);
    renamed.name = "Front lobby";
    ASSERT_TRUE(s_registry->update(renamed));
    ASSERT_TRUE(spinUntil([&] { return rowOf(*overview, first).name == "Front lobby"; }));
    EXPECT_EQ(rowOf(*overview, first).state, DeviceRowState::Current);
    EXPECT_EQ(rowOf(*overview, first).fetched, fetched);

    ASSERT_TRUE(s_registry->remove(second));
    ASSERT_TRUE(spinUntil([&] { return overview->rowCount() == 1; }));
    EXPECT_EQ(overview->row(0).deviceId, first);
    EXPECT_EQ(overview->rowOf(second), -1);

    // A device removed while it is being asked: its request is dropped, and the round ends with
    // the others instead of waiting for it.
    ASSERT_TRUE(quiet(*s_sims[2]));
    ASSERT_TRUE(s_sims[2]->setFault(R"({"endpoint":"countByTime","delayMs":20000})"));
    const std::string slow = addSim("Slow", *s_sims[2]);
    ASSERT_TRUE(spinUntil([&] { return s_sims[2]->requestCount("inService") == 1; }));
    ASSERT_TRUE(overview->isBusy());
    QSignalSpy finished(overview.get(), &COverviewCollector::roundFinished);
    ASSERT_TRUE(s_registry->remove(slow));
    ASSERT_TRUE(spinUntil([&] { return overview->rowCount() == 1; }, 5000));
    EXPECT_FALSE(overview->isBusy());
    EXPECT_EQ(finished.count(), 1);
    // Its place is free again: a round asks the device that stays.
    const long long asked = s_sims[0]->requestCount("countByTime");
    ASSERT_TRUE(overview->collectOnce(30000));
    EXPECT_EQ(s_sims[0]->requestCount("countByTime") - asked, 1);
    s_sims[2]->reset();
}

// Each round counts the types stored for a device when the round starts: a change between rounds
// is in the next one, and a device added while a round runs (or between rounds) is asked with
// its own stored row, not with the defaults.
TEST_F(Overview, EachRowCountsTheTypesStoredWhenItIsAsked)
{
    const std::string lobby = addSim("Lobby", *s_sims[0]);
    const std::string first = "linedetection,";
    const std::string second = "fielddetection,loitering,regionEntrance,";
    saveSettings(lobby, first);
    auto overview = collector();
    overview->followRegistry(*s_registry);
    ASSERT_TRUE(overview->collectOnce(30000));
    const EventDashboard::CStatsPeriod period = overview->overview().period;
    const auto expected = [&](SimulatorProcess& sim, const std::string& types) {
        return storeFigures(sim.dbPath(), period.start(), period.end(),
                            EventDashboard::getEventTypeList(types))
            .total;
    };
    ASSERT_NE(expected(*s_sims[0], first), expected(*s_sims[0], second));
    EXPECT_EQ(rowOf(*overview, lobby).total, expected(*s_sims[0], first));

    saveSettings(lobby, second);
    ASSERT_TRUE(overview->collectOnce(30000));
    EXPECT_EQ(rowOf(*overview, lobby).total, expected(*s_sims[0], second));

    // Added between rounds: asked at once, with its row.
    struct Added
    {
        const char* name;
        SimulatorProcess* sim;
        std::string types;
        bool duringARound;
    };
    const Added added[] = {{"Gate", s_sims[1], "regionExiting,parking,", false},
                           {"Yard", s_sims[2], "getUp,linedetection,", true}};
    ASSERT_TRUE(quiet(*s_sims[0]));
    for (const Added& a : added) {
        SCOPED_TRACE(a.name);
        if (a.duringARound) {
            // The round of the others still runs: the lobby's answer is held.
            ASSERT_TRUE(s_sims[0]->setFault(R"({"endpoint":"countByTime","delayMs":20000})"));
            overview->refreshNow();
            ASSERT_TRUE(spinUntil([&] { return s_sims[0]->requestCount("inService") == 1; }));
        }
        Drumvel::DeviceEntry entry;
        entry.name = a.name;
        entry.baseUrl = a.sim->baseUrl();
        entry.user = a.sim->user();
        // Its settings row is there before the device is: the registry's id is known only once
        // it is added, so the row goes in while the registry's change is still on its way.
        std::string error;
        const std::string guid = s_registry->add(entry, &error);
        ASSERT_FALSE(guid.empty()) << error;
        saveSettings(guid, a.types);
        s_registry->setPassword(guid, a.sim->password());
        ASSERT_TRUE(spinUntil([&] {
            const int index = overview->rowOf(guid);
            return index >= 0 && overview->row(index).state == DeviceRowState::Current;
        }));
        EXPECT_EQ(rowOf(*overview, guid).total, expected(*a.sim, a.types));
        EXPECT_NE(expected(*a.sim, a.types),
                  expected(*a.sim, EventDashboard::defaultEventTypeList()));
        if (a.duringARound)
            EXPECT_TRUE(rowOf(*overview, lobby).asking);
    }
    overview->cancel();
    s_sims[0]->reset();
}

} // namespace
