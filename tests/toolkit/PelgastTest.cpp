// Widget tests of Pelgast: the device tree model, the lower-right notices and the error texts.
#include "Pelgast/Pelgast.h"

#include "Drumvel/DeviceManagerDelegate.h"
#include "Drumvel/DeviceRegistry.h"
#include "Mirsk/DataStatisticsComm.h"
#include "HungListener.h"
#include "SimulatorProcess.h"
#include "TarnelGUIToolkit/UiSingleton.h"
#include "Vorlek/Error.h"
#include "Vorlek/Singleton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QThreadPool>
#include <QTranslator>

#include <gtest/gtest.h>

#include <atomic>
#include <map>

using namespace Pelgast;

namespace {

// Stands in for the registry-backed manager, so the model tests need no network. Tests fill the
// list and the online map directly, and the model reads them back through the interface. A probe
// only counts itself and changes no answer.
class CFakeDeviceManager : public tarnel::IAbstractDeviceManager
{
public:
    std::vector<Drumvel::DeviceEntry> list;
    // A guid without an entry counts as online, so a test names only the devices that are to be
    // offline.
    std::map<std::string, bool> online;
    // Atomic because the model probes from a worker while the test reads the count on its own
    // thread.
    std::atomic<int> probes{0};

    std::vector<Drumvel::DeviceEntry> devices() const override { return list; }
    bool isOnline(const std::string& guid) const override
    {
        // The lookup uses find() because the method is const and must not add entries. Unknown
        // guids take the first half of the condition and come out as online.
        auto it = online.find(guid);
        return it == online.end() || it->second;
    }
    void probe(const std::atomic<bool>*) override { ++probes; }
};

// The guid is set by hand here instead of coming from a registry's add(), so a registry in use by
// a test does not know these devices. An empty site puts the device under "All devices".
Drumvel::DeviceEntry device(const char* guid, const char* name, const char* site)
{
    Drumvel::DeviceEntry e;
    e.guid = guid;
    e.name = name;
    e.baseUrl = "http://127.0.0.1:9";
    e.user = "admin";
    e.site = site;
    return e;
}

// The usual shape for these tests: a group per site, groups without devices left out, and one
// ability to ask for. Tests that need another shape change a copy.
VideoDeviceNodeParam analysisParam()
{
    VideoDeviceNodeParam p;
    p.showSiteGroups = true;
    p.abilities = {kAbilityAnalysisResult};
    p.hideEmptyGroups = true;
    return p;
}

// "group: child, child | group: ..." with each device as name=guid.
std::string describe(const QAbstractItemModel& m)
{
    std::string out;
    // Only two levels are walked, which is as deep as the tree goes: groups with devices, or
    // devices alone at the top.
    for (int g = 0; g < m.rowCount(); ++g) {
        const QModelIndex group = m.index(g, 0);
        if (!out.empty())
            out += " | ";
        // The display text is taken as the view would show it, so a state such as " (unreachable)"
        // ends up in front of the "=" and can be compared along with the name.
        out += group.data().toString().toStdString();
        // Having no children is not enough to tell a device from an empty group, so the node type
        // decides. In a flat tree "Lobby" of type 1 gives "Lobby=g1", while an empty group falls
        // through and gives "All devices:".
        if (m.rowCount(group) == 0 && group.data(kNodeTypeRole).toInt() == 1) {
            out += "=" + group.data(kGuidRole).toString().toStdString();
            continue;
        }
        out += ":";
        for (int c = 0; c < m.rowCount(group); ++c) {
            const QModelIndex child = m.index(c, 0, group);
            out += (c ? ", " : " ") + child.data().toString().toStdString() + "=" +
                   child.data(kGuidRole).toString().toStdString();
        }
    }
    return out;
}

// One device without a site, two in one site and one in another. The pointer is shared with the
// model, so a test can change the online map or read the probe count while the model is using the
// manager.
std::shared_ptr<CFakeDeviceManager> fourDevices()
{
    auto manager = std::make_shared<CFakeDeviceManager>();
    manager->list = {device("g1", "Lobby", ""), device("g2", "Gate A", "North"),
                     device("g3", "Gate B", "North"), device("g4", "Dock", "South")};
    return manager;
}

TEST(DeviceModelTest, GroupsPerSiteWithDevicesBeneath)
{
    // No filter is switched on, so no check runs and the names carry no state behind them.
    BAAbilityFilterDeviceManagerModel model(analysisParam(), fourDevices(), nullptr);
    EXPECT_EQ(describe(model),
              "All devices: Lobby=g1 | North: Gate A=g2, Gate B=g3 | South: Dock=g4");
    // Row 0 is the group of devices without a site, so the first site is row 1.
    const QModelIndex north = model.index(1, 0);
    EXPECT_TRUE(model.isGroup(north));
    EXPECT_EQ(north.data(kNodeTypeRole).toInt(), 0);
    EXPECT_FALSE(north.data(kGuidRole).isValid()) << "a group is not a device";
    const QModelIndex gateB = model.index(1, 0, north);
    EXPECT_EQ(gateB.data(kGuidRole).toString(), QStringLiteral("g3"));
    EXPECT_EQ(gateB.data(kNodeTypeRole).toInt(), 1);
    EXPECT_EQ(gateB.parent(), north);
    // Only devices can be chosen; a group is there to be opened, and selecting one would give a
    // guid that does not exist.
    EXPECT_TRUE(model.flags(gateB) & Qt::ItemIsSelectable);
    EXPECT_FALSE(model.flags(north) & Qt::ItemIsSelectable);
    // Index equality covers row, column, internal id and model, so this also proves that a lookup
    // by guid builds the same index as walking down from the South group.
    EXPECT_EQ(model.indexOfGuid("g4"), model.index(0, 0, model.index(2, 0)));
    EXPECT_FALSE(model.indexOfGuid("nope").isValid());
    EXPECT_EQ(model.deviceCount(), 4);
}

TEST(DeviceModelTest, ParamShapesTheTree)
{
    struct Case
    {
        const char* name;
        VideoDeviceNodeParam param;
        std::vector<Drumvel::DeviceEntry> devices;
        std::string expected;
    };
    // Left at its defaults, which gives a plain list without site groups even for devices that
    // have a site.
    VideoDeviceNodeParam flat;
    VideoDeviceNodeParam keepEmpty = analysisParam();
    keepEmpty.hideEmptyGroups = false;
    VideoDeviceNodeParam two = analysisParam();
    // The limit counts devices in list order across all groups. Of g1 to g4 only g1 and g2 remain,
    // so North loses Gate B, and South, now empty, is hidden.
    two.maxDevices = 2;
    const std::vector<Case> cases = {
        {"no device", analysisParam(), {}, ""},
        {"no device, empty group kept", keepEmpty, {}, "All devices:"},
        {"only sited devices hide All devices",
         analysisParam(),
         {device("g2", "Gate A", "North")},
         "North: Gate A=g2"},
        {"flat list",
         flat,
         {device("g1", "Lobby", ""), device("g2", "Gate A", "North")},
         "Lobby=g1 | Gate A=g2"},
        {"at most two", two, fourDevices()->list, "All devices: Lobby=g1 | North: Gate A=g2"},
        {"site order follows the list",
         analysisParam(),
         {device("a", "A", "West"), device("b", "B", "East"), device("c", "C", "West")},
         "West: A=a, C=c | East: B=b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own manager and model, so no state is carried from one row of the
        // table to the next. In the last row West comes first because device A does, and C joins
        // it although B of East stands between them.
        auto manager = std::make_shared<CFakeDeviceManager>();
        manager->list = c.devices;
        BAAbilityFilterDeviceManagerModel model(c.param, manager, nullptr);
        EXPECT_EQ(describe(model), c.expected);
    }
}

// Waits (bounded) for the model's running check to be applied.
bool waitForCheck(BAAbilityFilterDeviceManagerModel& model, int timeoutMs = 15000)
{
    // A check that has already ended sends no further signal, so waiting for one here would use up
    // the whole time-out and report a failure.
    if (!model.isChecking())
        return true;
    QSignalSpy spy(&model, &BAAbilityFilterDeviceManagerModel::devicesChecked);
    // The signal alone is not enough: if another check is running by then, the states are still
    // open and the caller must not compare them.
    return spy.wait(timeoutMs) && !model.isChecking();
}

TEST(DeviceModelTest, OnlineFilterProbesOnAWorkerAndKeepsOfflineDevicesListedWithTheirReason)
{
    auto manager = fourDevices();
    // The answers are in place before the model exists, so the worker never reads the map while
    // the test writes it.
    manager->online["g4"] = false;
    manager->online["g1"] = false;
    BAAbilityFilterDeviceManagerModel model(analysisParam(), manager, nullptr);
    // Building the model must not touch the network; only a filter starts a probe.
    EXPECT_EQ(manager->probes, 0);
    model.setFilterOnline(true);
    // The event loop has not run since the filter was set, so the model must still be checking,
    // whatever the worker has done meanwhile.
    EXPECT_TRUE(model.isChecking());
    // Reachable devices also show "checking…" here, because no answer of this check has been
    // applied to any of them.
    EXPECT_EQ(describe(model), "All devices: Lobby (checking…)=g1 | North: Gate A (checking…)=g2, "
                               "Gate B (checking…)=g3 | South: Dock (checking…)=g4");
    EXPECT_FALSE(model.firstUsableIndex().isValid()) << "nothing can be chosen before the answer";
    ASSERT_TRUE(waitForCheck(model));
    // One probe serves the whole list, not one for each of the four devices.
    EXPECT_EQ(manager->probes, 1);
    EXPECT_EQ(describe(model),
              "All devices: Lobby (unreachable)=g1 | North: Gate A=g2, Gate B=g3 | "
              "South: Dock (unreachable)=g4");
    const QModelIndex dock = model.indexOfGuid("g4");
    // An offline device stays in the tree so that the user sees why it is missing from the choice,
    // but it can neither be selected nor count as usable.
    EXPECT_FALSE(model.flags(dock) & Qt::ItemIsSelectable);
    EXPECT_FALSE(dock.data(kUsableRole).toBool());
    EXPECT_EQ(dock.data(kStateRole).toInt(), static_cast<int>(kDeviceUnreachable));
    EXPECT_TRUE(model.flags(model.indexOfGuid("g2")) & Qt::ItemIsSelectable);
    // g1 comes first in the tree but is offline, so the search has to pass over it and go on into
    // the next group.
    EXPECT_EQ(model.firstUsableIndex(), model.indexOfGuid("g2"));

    // A device that comes back is usable after the next check.
    manager->online["g4"] = true;
    // The model does not watch the manager; a changed answer shows only after a new check, which
    // is why the probe count goes up to 2.
    model.refresh();
    ASSERT_TRUE(waitForCheck(model));
    EXPECT_TRUE(model.isUsable("g4"));
    EXPECT_EQ(manager->probes, 2);

    // Without the filter the online answers no longer matter: g1 is usable again although its
    // entry in the map is still false, and no new check is started.
    model.setFilterOnline(false);
    EXPECT_FALSE(model.isChecking());
    EXPECT_EQ(model.deviceCount(), 4);
    EXPECT_TRUE(model.isUsable("g1"));
}

// A registry in a temporary folder that Mirsk looks devices up in.
class RegistryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test works with a
        // missing registry.
        ASSERT_TRUE(dir.isValid());
        registry = std::make_unique<Drumvel::CDeviceRegistry>(
            QDir(dir.path()).filePath("devices.json").toStdString());
        // The registry is handed over as a plain pointer and stays owned by the fixture, so it has
        // to be taken back before the fixture goes.
        Mirsk::CDataStatisticsComm::setRegistry(registry.get());
    }
    // Runs before the members are destroyed, so the shared pointer is cleared while the registry
    // still exists.
    void TearDown() override { Mirsk::CDataStatisticsComm::setRegistry(nullptr); }

    // Declared before the registry so that it is destroyed after it; the folder outlives the
    // object whose file lies in it.
    QTemporaryDir dir;
    std::unique_ptr<Drumvel::CDeviceRegistry> registry;
};

TEST_F(RegistryFixture, AbilityFilterMarksDevicesThatCannotBeAskedAndKeepsTheLastError)
{
    // A pair that no check would set by itself. The check fails for all four devices, and finding
    // 7-7 afterwards shows that those failures did not overwrite the error the caller may still
    // want to read.
    Vorlek::Error::SetLastError(7, 7);
    BAAbilityFilterDeviceManagerModel model(analysisParam(), fourDevices(), nullptr);
    model.filterByAbility(); // none of them is in the registry
    ASSERT_TRUE(waitForCheck(model));
    EXPECT_EQ(model.deviceCount(), 4);
    EXPECT_FALSE(model.firstUsableIndex().isValid());
    EXPECT_EQ(model.indexOfGuid("g3").data().toString(), QStringLiteral("Gate B (unreachable)"));
    EXPECT_TRUE(model.abilityFiltered());
    EXPECT_EQ(Vorlek::Error::GetLastError(), Vorlek::Error::ErrorCode(7, 7));
    // Takes the marker away again so that later tests do not start with it.
    Vorlek::Error::ClearLastError();
}

TEST_F(RegistryFixture, AbilityFilterWithoutAbilitiesKeepsEveryDevice)
{
    VideoDeviceNodeParam p = analysisParam();
    // With no ability to ask for there is nothing a device could fail. These four are as unknown
    // to the registry as in the test before, yet they stay usable instead of turning unreachable.
    p.abilities.clear();
    BAAbilityFilterDeviceManagerModel model(p, fourDevices(), nullptr);
    model.filterByAbility();
    ASSERT_TRUE(waitForCheck(model));
    EXPECT_EQ(model.deviceCount(), 4);
    for (const char* guid : {"g1", "g2", "g3", "g4"})
        EXPECT_TRUE(model.isUsable(guid)) << guid;
}

// A device that takes the connection and never answers: nothing the model does waits for it, the
// device shows "checking…" meanwhile, and deleting the model mid-check returns at once.
TEST_F(RegistryFixture, HungDeviceNeverHoldsTheGuiThread)
{
    HungListener hung;
    ASSERT_NE(hung.port(), 0);
    Drumvel::DeviceEntry entry;
    entry.name = "Hung";
    entry.baseUrl = hung.baseUrl();
    entry.user = "admin";
    std::string error;
    const std::string guid = registry->add(entry, &error);
    ASSERT_FALSE(guid.empty()) << error;
    // Without a password the request would be refused locally and never reach the listener. Its
    // value does not matter, because no answer comes back to judge it.
    registry->setPassword(guid, "unused");
    auto manager = std::make_shared<Drumvel::CDeviceManagerDelegate>(*registry, false);
    VideoDeviceNodeParam p = analysisParam();
    // Much longer than the waits below. If the worker simply sat out this time-out, the 5 seconds
    // allowed at the end would not be enough, so passing means the check was really abandoned.
    p.abilityTimeOutMs = 20000;

    QElapsedTimer clock;
    // Started before the model is built, so the constructor counts towards the limit together with
    // both filter calls.
    clock.start();
    auto model = std::make_unique<BAAbilityFilterDeviceManagerModel>(p, manager, nullptr);
    model->setFilterOnline(true);
    model->filterByAbility();
    EXPECT_LT(clock.elapsed(), 1000);
    QSignalSpy spy(model.get(), &BAAbilityFilterDeviceManagerModel::devicesChecked);
    // The wait keeps the event loop turning for 1.5 seconds, so a result would be delivered if
    // there were one; running into the time-out is the expected outcome.
    EXPECT_FALSE(spy.wait(1500)) << "a device that never answers was given a state";
    EXPECT_EQ(model->deviceState(guid), kDeviceChecking);
    EXPECT_EQ(model->indexOfGuid(QString::fromStdString(guid)).data().toString(),
              QStringLiteral("Hung (checking…)"));
    clock.restart();
    // Destroys the model while its worker still hangs on the connection. The destructor must not
    // wait for that worker, or the GUI would freeze when a dialog is closed.
    model.reset();
    EXPECT_LT(clock.elapsed(), 1000);
    // The abandoned check ends soon after, not with the device's time-out.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
}

// One fault of the simulator and what the device tree must make of it.
struct SimCase
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must differ from the other cases.
    const char* name;
    const char* fault; // control/fault body, "" for none
    bool simKept;
    // Starts with its own space, because it is put straight behind "Simulator" in the expected
    // text; empty for a usable device.
    const char* simSuffix; // the reason beside its name
};

class SimulatorAbilityTest : public RegistryFixture, public ::testing::WithParamInterface<SimCase>
{
};

TEST_P(SimulatorAbilityTest, FilterByAbilityAsksTheRealDevice)
{
    const SimCase& c = GetParam();
    SimulatorProcess sim;
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    // An empty text means the simulator answers normally. The fault has to be set before the model
    // asks.
    if (*c.fault) {
        ASSERT_TRUE(sim.setFault(c.fault));
    }
    // The registry entry holds only the variable's name, so the password has to be in the
    // environment before the first request is made.
    qputenv("EVENTDASH_TEST_TOOLKIT_SIM_PW", QByteArray::fromStdString(sim.password()));

    Drumvel::DeviceEntry simEntry;
    simEntry.name = "Simulator";
    simEntry.baseUrl = sim.baseUrl();
    simEntry.user = sim.user();
    simEntry.passwordEnv = "EVENTDASH_TEST_TOOLKIT_SIM_PW";
    simEntry.site = "Lab";
    std::string error;
    const std::string simGuid = registry->add(simEntry, &error);
    ASSERT_FALSE(simGuid.empty()) << error;

    // Nothing listens on port 9 of the loopback.
    Drumvel::DeviceEntry dead = simEntry;
    // Copied from the simulator's entry, so both share the site "Lab" and appear in one group, in
    // the order they were added.
    dead.name = "Unplugged";
    dead.baseUrl = "http://127.0.0.1:9";
    const std::string deadGuid = registry->add(dead, &error);
    ASSERT_FALSE(deadGuid.empty()) << error;

    auto manager = std::make_shared<Drumvel::CDeviceManagerDelegate>(*registry, false);
    VideoDeviceNodeParam p = analysisParam();
    // Shorter than the 4000 ms by which the "TooSlow" case delays its answer, so that case has to
    // end in a time-out.
    p.abilityTimeOutMs = 1500;
    BAAbilityFilterDeviceManagerModel model(p, manager, nullptr);
    EXPECT_EQ(model.deviceCount(), 2);

    // Counted from here, so that requests made earlier cannot pass for the filter's own.
    const long long before = sim.requestCount("capabilities");
    model.filterByAbility();
    ASSERT_TRUE(waitForCheck(model));
    EXPECT_GT(sim.requestCount("capabilities"), before) << "the device was not asked";
    // The second device is unreachable in every case, which shows that one device's failure does
    // not change the state of its neighbour.
    EXPECT_EQ(describe(model), "Lab: Simulator" + std::string(c.simSuffix) + "=" + simGuid +
                                   ", Unplugged (unreachable)=" + deadGuid);
    EXPECT_EQ(model.isUsable(simGuid), c.simKept);

    // The online filter marks the unreachable device before anybody asks it.
    BAAbilityFilterDeviceManagerModel online(p, manager, nullptr);
    // Only the online filter is set on this model, so a fault on the capabilities endpoint has no
    // effect: the simulator appears without a suffix even in the cases where the first model
    // marked it.
    online.setFilterOnline(true);
    ASSERT_TRUE(waitForCheck(online));
    EXPECT_FALSE(manager->isOnline(deadGuid));
    EXPECT_TRUE(manager->isOnline(simGuid));
    EXPECT_EQ(describe(online),
              "Lab: Simulator=" + simGuid + ", Unplugged (unreachable)=" + deadGuid);
    qunsetenv("EVENTDASH_TEST_TOOLKIT_SIM_PW");
}

// A missing ability (404, or 400 with a status body), a refused password (401) and no answer at
// all (late or dropped) must stay apart, since each asks something else of the user. The lambda
// turns the case name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Faults, SimulatorAbilityTest,
    ::testing::Values(
        SimCase{"Answers", "", true, ""},
        SimCase{"NotFound", R"({"endpoint":"capabilities","status":404})", false,
                " (no analysis ability)"},
        SimCase{"DeviceStatus", R"({"endpoint":"capabilities","status":400,"withStatusBody":true})",
                false, " (no analysis ability)"},
        SimCase{"WrongPassword",
                R"({"endpoint":"capabilities","status":401,"withStatusBody":false})", false,
                " (wrong password)"},
        SimCase{"TooSlow", R"({"endpoint":"capabilities","delayMs":4000})", false,
                " (unreachable)"},
        SimCase{"Dropped", R"({"endpoint":"capabilities","drop":true})", false, " (unreachable)"}),
    [](const ::testing::TestParamInfo<SimCase>& info) { return std::string(info.param.name); });

// The notice manager is one object shared by all tests, so each test starts and ends with no
// notices, and the default times are put back in case the test before shortened them.
class NoticeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mgr().clearAll();
        mgr().setTimings(CInformationMgr::kDefaultShowMs, CInformationMgr::kDefaultFadeMs);
        // The anchor is shown so that it lies on a real screen, whose corner the notices are then
        // measured against.
        anchor.resize(300, 200);
        anchor.show();
    }
    void TearDown() override { mgr().clearAll(); }
    static CInformationMgr& mgr()
    {
        return TarnelGUIToolkit::CUiSingleton<CInformationMgr>::Instance();
    }
    QWidget anchor;
};

TEST_F(NoticeTest, StackUpwardsAtTheLowerRightWithoutTakingTheFocus)
{
    anchor.activateWindow();
    // The anchor must be active first; otherwise the last check, that it still has the focus,
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&anchor));
    mgr().ShowInformationAtScreenRightBottom("SaveSuccessful", &anchor, false, false, false);
    mgr().ShowInformationAtScreenRightBottom("Second notice", &anchor, false, false, false);
    EXPECT_EQ(mgr().visibleTexts(), QStringList({"SaveSuccessful", "Second notice"}));

    const QList<QWidget*> notices = mgr().notices();
    ASSERT_EQ(notices.size(), 2);
    // The available area leaves out panels and docks, so a notice behind a task bar would fail the
    // test.
    const QRect avail = anchor.screen()->availableGeometry();
    for (QWidget* n : notices) {
        EXPECT_EQ(n->objectName(), QStringLiteral("PelgastInformationNotice"));
        EXPECT_TRUE(avail.contains(n->geometry())) << "notice off the screen";
        EXPECT_GT(n->geometry().center().x(), avail.center().x());
        EXPECT_GT(n->geometry().center().y(), avail.center().y());
        EXPECT_TRUE(n->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(n->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        EXPECT_FALSE(n->isModal());
        EXPECT_NE(QApplication::activeWindow(), n);
    }
    // Screen coordinates grow downwards, so the newer notice ending above the top of the older one
    // means that they are stacked without overlapping.
    EXPECT_LT(notices[1]->geometry().bottom(), notices[0]->geometry().top())
        << "a newer notice goes above the older one";
    // Only the oldest notice is held to the corner, within 40 pixels both ways; newer ones lie
    // higher by design.
    EXPECT_LE(avail.bottom() - notices[0]->geometry().bottom(), 40);
    EXPECT_LE(avail.right() - notices[0]->geometry().right(), 40);
    // A change of focus arrives as an event, so pending events are handled before the active
    // window is looked at.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &anchor) << "a notice took the focus";
}

TEST_F(NoticeTest, FadesOutAndTheRestMoveDown)
{
    mgr().setTimings(300, 300);
    mgr().ShowInformationAtScreenRightBottom("first", &anchor, false, false, false);
    // value(0) gives null for an empty list instead of stopping the program, so the next line can
    // fail the test properly.
    QWidget* first = mgr().notices().value(0);
    ASSERT_NE(first, nullptr);
    // Copied now, because the widget is gone by the time its place is compared.
    const QRect firstPlace = first->geometry();
    // The second comes while the first is still shown, so that the first goes first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->windowOpacity() < 1.0; }, 10000));
    // No anchor is given this time, and the notice must still join the same stack.
    mgr().ShowInformationAtScreenRightBottom("second", nullptr, false, false, false);
    EXPECT_EQ(mgr().visibleTexts().size(), 2);

    double lowestOpacity = 1.0;
    // Becomes null when the widget is deleted, so the timer below cannot touch a notice that has
    // already gone.
    QPointer<QWidget> watched(first);
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (watched)
            lowestOpacity = qMin(lowestOpacity, watched->windowOpacity());
    });
    // With a fade of 300 ms this takes about 15 samples, enough to catch values well below 1.0
    // before the notice disappears.
    sampler.start(20);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return mgr().visibleTexts() == QStringList{"second"}; }, 10000));
    EXPECT_LT(lowestOpacity, 0.9) << "the notice went without fading";
    ASSERT_EQ(mgr().notices().size(), 1);
    // Only the bottom edge is compared, since the size of a notice may depend on its text.
    EXPECT_EQ(mgr().notices()[0]->geometry().bottom(), firstPlace.bottom())
        << "the remaining notice moves down into the free place";
    EXPECT_TRUE(QTest::qWaitFor([&] { return mgr().visibleTexts().isEmpty(); }, 10000));
}

TEST_F(NoticeTest, DefaultTimingKeepsANoticeForSomeSecondsThenFades)
{
    QElapsedTimer shown;
    // Started before the notice is shown. The two limits, at least 1.5 and at most 15 seconds, are
    // wide on purpose, so the test survives a change of the defaults and a slow machine.
    shown.start();
    mgr().ShowInformationAtScreenRightBottom("four seconds", &anchor, false, false, false);
    EXPECT_EQ(mgr().visibleTexts(), QStringList{"four seconds"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return mgr().visibleTexts().isEmpty(); }, 15000));
    EXPECT_GE(shown.elapsed(), 1500) << "the notice went before a user could read it";
}

TEST_F(NoticeTest, FlagsStickyReplaceAndTheLimit)
{
    // Together 300 ms, so a notice that may fade is gone quickly and the sticky one has outlived
    // its time when it is checked.
    mgr().setTimings(200, 100);
    mgr().ShowInformationAtScreenRightBottom("stays", &anchor, true, true, false);
    // A notice shown with it fades and goes; the sticky one must not.
    mgr().ShowInformationAtScreenRightBottom("goes", &anchor, false, false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mgr().visibleTexts().contains("goes"); }, 10000));
    EXPECT_EQ(mgr().visibleTexts(), QStringList{"stays"}) << "a sticky notice must not fade";
    EXPECT_TRUE(mgr().notices()[0]->property("warning").toBool());
    // A sticky notice leaves only when it is clicked; the wait allows for a closing that takes a
    // moment.
    QTest::mouseClick(mgr().notices()[0], Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mgr().visibleTexts().isEmpty(); }, 5000));

    // A minute is far longer than the loop takes, so a notice that disappears now was pushed out
    // by the limit and did not expire.
    mgr().setTimings(60000, 100);
    // Shows two more than fit, numbered from 0. Notices 0 and 1 are dropped, which leaves "2" as
    // the oldest and kMaxNotices + 1 as the newest.
    for (int i = 0; i < CInformationMgr::kMaxNotices + 2; ++i)
        mgr().ShowInformationAtScreenRightBottom(QString::number(i), &anchor, false, false, false);
    const QStringList texts = mgr().visibleTexts();
    ASSERT_EQ(texts.size(), CInformationMgr::kMaxNotices);
    EXPECT_EQ(texts.first(), QStringLiteral("2")) << "the oldest notices make room";
    EXPECT_EQ(texts.last(), QString::number(CInformationMgr::kMaxNotices + 1));

    // The last flag clears away everything already shown, so a full stack shrinks to this one
    // notice.
    mgr().ShowInformationAtScreenRightBottom("alone", &anchor, false, false, true);
    EXPECT_EQ(mgr().visibleTexts(), QStringList{"alone"});
}

TEST_F(NoticeTest, MarkupIsShownAsText)
{
    mgr().ShowInformationAtScreenRightBottom("<b>bold</b> & <img src=x>", &anchor, false, false,
                                             false);
    auto* label = mgr().notices().value(0)->findChild<QLabel*>("PelgastInformationText");
    ASSERT_NE(label, nullptr);
    // A QLabel left to its default guesses the format and would render such a text as rich text.
    // Notices can carry text from elsewhere, such as names, so the format has to be fixed.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(mgr().visibleTexts(), QStringList{"<b>bold</b> & <img src=x>"});
}

struct ErrorCase
{
    const char* name;
    // The first number picks the layer the failure came from and the second is the code within it,
    // so the same code means different things: 1-7 is a refused connection, 3-7 a device that must
    // be restarted.
    int32_t first;
    int32_t second;
    const char* text;
};

class ErrorTextTest : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(ErrorTextTest, GivesTheTextOfThePair)
{
    const ErrorCase& c = GetParam();
    // No translator is installed at this point, so the English source text comes back and can be
    // compared word for word.
    EXPECT_EQ(Vorlek::CSingleton<CErrorInfoMgr>::Instance()
                  .GetErrorInfoByCode(c.first, c.second)
                  .toStdString(),
              c.text);
}

// Codes without a text of their own must still show their numbers, in the wording of their layer:
// 1-3, 2-418, 3-1610612737 and 4-99. Layer 9 is unknown and gets the general text, where "9--5" is
// the separator followed by the minus sign of -5. Only 0-0 gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ErrorTextTest,
    ::testing::Values(
        ErrorCase{"NoError", 0, 0, ""},
        ErrorCase{"NotResolved", 1, 6, "The device address cannot be resolved."},
        ErrorCase{"Refused", 1, 7, "The device cannot be reached."},
        ErrorCase{"TimedOut", 1, 28, "The device did not answer in time."},
        ErrorCase{"TlsHandshake", 1, 35,
                  "The secure connection to the device could not be set up."},
        ErrorCase{"Certificate", 1, 60, "The device's certificate cannot be trusted."},
        ErrorCase{"PeerCertificate", 1, 51, "The device's certificate cannot be trusted."},
        ErrorCase{"ClientCertificate", 1, 58,
                  "The secure connection to the device could not be set up."},
        ErrorCase{"CaFileUnreadable", 1, 77, "The certificate file for the device cannot be read."},
        ErrorCase{"EmptyAnswer", 1, 52, "The device closed the connection without an answer."},
        ErrorCase{"Broken", 1, 56, "The connection to the device was broken."},
        ErrorCase{"SendFailed", 1, 55, "The connection to the device was broken."},
        ErrorCase{"AnswerOverLimit", 1, 63, "The device's answer is too large."},
        ErrorCase{"OtherTransport", 1, 3, "The device cannot be reached (network error 1-3)."},
        ErrorCase{"BadRequest", 2, 400, "The device refused the request as invalid."},
        ErrorCase{"WrongPassword", 2, 401, "The user name or password is wrong."},
        ErrorCase{"Forbidden", 2, 403, "The user is not allowed to make this request."},
        ErrorCase{"NotSupported", 2, 404, "The device does not support this request."},
        ErrorCase{"MethodNotAllowed", 2, 405, "The device does not support this request."},
        ErrorCase{"NotImplemented", 2, 501, "The device does not support this request."},
        ErrorCase{"RequestTimeout", 2, 408, "The device did not answer in time."},
        ErrorCase{"GatewayTimeout", 2, 504, "The device did not answer in time."},
        ErrorCase{"BadGateway", 2, 502, "The device is busy or unavailable. Try again later."},
        ErrorCase{"TooLarge", 2, 413, "The request is too large for the device."},
        ErrorCase{"ServerError", 2, 500, "The device reported an internal error."},
        ErrorCase{"Unavailable", 2, 503, "The device is busy or unavailable. Try again later."},
        ErrorCase{"OtherStatus", 2, 418, "The device refused the request (HTTP status 418)."},
        ErrorCase{"DeviceBusy", 3, 2, "The device is busy. Try again later."},
        ErrorCase{"DeviceInternal", 3, 3, "The device reported an internal error."},
        ErrorCase{"InvalidJson", 3, 5, "The device could not read the request."},
        ErrorCase{"InvalidContent", 3, 6, "The device could not read the request."},
        ErrorCase{"RebootRequired", 3, 7, "The device must be restarted first."},
        ErrorCase{"BadParameters", 3, 4,
                  "The device refused the request: a parameter is not valid."},
        ErrorCase{"DeviceErrorCode", 3, 1610612737,
                  "The device refused the request (error 3-1610612737)."},
        ErrorCase{"UnknownGuid", 4, 1, "The device is not in the device list."},
        ErrorCase{"MalformedLine", 4, 2, "The request is not valid and was not sent."},
        ErrorCase{"AnswerTooLarge", 4, 3, "The device's answer is too large."},
        ErrorCase{"Offline", 4, 4, "The device is offline."},
        ErrorCase{"UnreadableAnswer", 4, 5, "The device's answer cannot be read."},
        ErrorCase{"UnknownLocal", 4, 99, "The request failed (error 4-99)."},
        ErrorCase{"UnknownLayer", 9, -5, "The request failed (error 9--5)."}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Answers every text of one context with a marker, to see which context is asked.
class CMarkTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Wrapped in a QByteArray so that the characters are compared; two plain char pointers
        // would be compared by address.
        if (QByteArray(context) == "Pelgast::CErrorInfoMgr")
            return QStringLiteral("T:") + QString::fromUtf8(source);
        if (QByteArray(context) == "Pelgast::CIDeviceManagerModel")
            return QStringLiteral("T:") + QString::fromUtf8(source);
        // A null string means "no translation here", so texts of other contexts keep their source
        // wording.
        return QString();
    }
    // A QTranslator with no file loaded counts as empty, and installing an empty one is reported
    // as a failure, so this one has to say that it has content.
    bool isEmpty() const override { return false; }
};

TEST(TranslationTest, TextsAreLookedUpInTheirContextsWhenAsked)
{
    CMarkTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The manager may already have given out English texts in earlier tests. Getting the marker
    // now shows that texts are looked up on each call and not kept from the first one.
    EXPECT_EQ(Vorlek::CSingleton<CErrorInfoMgr>::Instance().GetErrorInfoByCode(4, 4),
              QStringLiteral("T:The device is offline."));
    EXPECT_EQ(Vorlek::CSingleton<CErrorInfoMgr>::Instance().GetErrorInfoByCode(8, 1),
              QStringLiteral("T:The request failed (error 8-1)."));
    auto manager = std::make_shared<CFakeDeviceManager>();
    manager->list = {device("g1", "Lobby", "")};
    // Built after the translator is installed, with a device that has no site, so that the only
    // top-level row is the group whose name the model itself supplies.
    BAAbilityFilterDeviceManagerModel model(analysisParam(), manager, nullptr);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("T:All devices"));
    // Taken out again so that tests which run later in the same process see the plain texts.
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
